#include "hosts/controls/proptree/prop_tree_rows.h"

#include <gtest/gtest.h>

#include <cstring>

#include "hosts/controls/proptree/prop_tree_model.h"

namespace tqc {
namespace prop_tree_rows_test {

// Counts the value changes the rows report to their tree.
class ChangeCounter : public CTQPropTreeHost {
 public:
    LRESULT Notify(int code, CTQPropTreeItem*) override
    {
        changes += code == NotifyValueChanged;
        return 0;
    }
    int changes = 0;
};

class RowsFixture : public ::testing::Test {
 protected:
    template <class Row, class... Args>
    Row* Add(Args&&... args)
    {
        auto* row = new Row(std::forward<Args>(args)...);
        tree.AppendItem(row, nullptr);
        return row;
    }
    ChangeCounter host;
    CTQPropTreeModel tree{&host};
};

TEST_F(RowsFixture, EscapeRestoresATextButAppliesWhatAFontAccelColourOrMatrixEditorHolds)
{
    auto* text = Add<CTQPropTreeItemEditBase>();
    text->SetValueData("kept");
    text->StartEditing();
    text->m_editorText = "typed";
    text->CancelEditing();
    EXPECT_STREQ(text->GetStoredText(), "kept");
    EXPECT_EQ(host.changes, 0);

    auto* font = Add<CTQPropTreeItemFontBase>();
    LOGFONTA record{};
    record.lfHeight = -13;
    std::strcpy(record.lfFaceName, "Arial");
    font->SetValueData(&record);
    font->StartEditing();
    font->m_font.lfWeight = 700;
    font->CancelEditing();
    EXPECT_EQ(host.changes, 1);
    EXPECT_EQ(static_cast<const LOGFONTA*>(font->GetValueData())->lfWeight, 700);

    auto* accel = Add<CTQPropTreeItemAcceleratorBase>();
    const ACCEL key{FVIRTKEY, 'S', 0};
    accel->SetValueData(&key);
    accel->StartEditing();
    accel->m_accel.key = 'T';
    accel->CancelEditing();
    EXPECT_EQ(host.changes, 2);

    auto* color = Add<CTQPropTreeItemColorBase>();
    const COLORREF red = 0x0000FF;
    color->SetValueData(&red);
    color->StartEditing();
    color->m_color = 0x00FF00;
    color->CancelEditing();
    EXPECT_EQ(host.changes, 3);
    // The same colour again is no change.
    color->StartEditing();
    color->CancelEditing();
    EXPECT_EQ(host.changes, 3);

    auto* matrix = Add<CTQPropTreeItemMatrixBase>(false);
    CTQMatrixT<int> m(1, 2);
    matrix->SetValueData(&m);
    matrix->StartEditing();
    matrix->m_editorText = "1 2";
    matrix->CancelEditing();
    EXPECT_EQ(host.changes, 4);
    EXPECT_STREQ(matrix->GetValueText(), "1 2");
}

TEST_F(RowsFixture, AMatrixRowWithARequiredRowCountRefusesAnotherShape)
{
    auto* row = Add<CTQPropTreeItemMatrixBase>(true);
    row->m_requiredRows = 2;
    CTQMatrix two(2, 2);
    row->SetValueData(&two);
    ASSERT_NE(row->GetValueData(), nullptr);
    struct Case {
        const char* typed;
        bool changed;
    } cases[] = {{"1 2 3", false}, {"1; 2; 3", false}, {"not a matrix", false}, {"0 0; 0 0", false}, {"1 2; 3 4", true}};
    for (const Case& k : cases) {
        row->StartEditing();
        row->m_editorText = k.typed;
        EXPECT_EQ(row->ApplyEdit(), k.changed) << k.typed;
    }
    EXPECT_STREQ(row->GetValueText(), "1 2; 3 4");
    // A matrix of another shape given to the row clears it.
    CTQMatrix three(3, 1);
    row->SetValueData(&three);
    EXPECT_EQ(row->GetValueData(), nullptr);
    EXPECT_STREQ(row->GetValueText(), "");
}

TEST_F(RowsFixture, ACommandButtonReleasedOutsideSendsNothing)
{
    auto* row = Add<CTQPropTreeItemCommandBase>();
    row->StartEditing();
    row->TrackPointer(false);
    EXPECT_FALSE(row->EndTracking());
    row->StartEditing();
    row->TrackPointer(false);
    row->TrackPointer(true);
    EXPECT_TRUE(row->EndTracking());
    EXPECT_FALSE(row->m_pressed);
}

TEST_F(RowsFixture, ComboRowsAndPasswords)
{
    auto* combo = Add<CTQPropTreeItemComboBase>();
    combo->AddEntry("True", 1);
    combo->AddEntry("False", 0);
    combo->SetValueData(reinterpret_cast<const void*>(std::intptr_t{0}));
    EXPECT_STREQ(combo->GetValueText(), "False");
    combo->ClearValue();
    EXPECT_STREQ(combo->GetValueText(), "");
    auto* secret = Add<CTQPropTreeItemEditBase>();
    secret->SetEditStyle(CTQPropTreeItemEditBase::StylePassword);
    secret->SetValueData("pa\xc3\xa9ss");  // five characters, six bytes
    EXPECT_STREQ(secret->GetValueText(), "*****");
    secret->SetValueData(nullptr);
    EXPECT_STREQ(secret->GetStoredText(), "pa\xc3\xa9ss");
}

}  // namespace prop_tree_rows_test
}  // namespace tqc
