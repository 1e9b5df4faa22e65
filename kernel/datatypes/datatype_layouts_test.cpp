#include "kernel/datatypes/datatype_layouts.h"

#include <gtest/gtest.h>

#include "kernel/datatypes/test_support.h"

namespace Qev {
namespace datatype_layouts_test {

using testing::Held;
using testing::TextOf;
using testing::ThrownText;

class DatatypeLayouts : public ::testing::Test {
protected:
    template <class T>
    auto Make()
    {
        return Held<T>(services.MakeObject<T>());
    }

    testing::FakeDatatypeServices services;
};

TEST_F(DatatypeLayouts, ComboItemsAndText)
{
    auto combo = Make<CComboDatatypeLayoutImpl>();
    EXPECT_EQ(TextOf(*combo), "<null>");
    combo->SetItemCount(3);
    combo->SetItem(0, "Off");
    combo->SetItem(1, "Low");
    combo->SetItem(2, "High");
    EXPECT_EQ(TextOf(*combo), "Off;Low;High");
    EXPECT_EQ(testing::PayloadOf(*combo).bytes, "Off;Low;High");

    const struct {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {";", {""}}, {"", {}}, {nullptr, {}}, {"a\\;b", {"a;b"}}, {"x;y\\\\", {"x", "y\\"}},
    };
    for (const auto& c : cases) {
        auto read = Make<CComboDatatypeLayoutImpl>();
        read->SetItemCount(5);
        EXPECT_TRUE(read->UnserializeFromText(c.text));
        ASSERT_EQ(read->GetItemCount(), static_cast<std::int32_t>(c.items.size()));
        for (std::size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(read->GetItem(static_cast<std::int32_t>(i)), c.items[i]);
        if (!c.items.empty()) {
            EXPECT_EQ(TextOf(*read), c.text);
        }
    }
}

TEST_F(DatatypeLayouts, ComboRefusesBadCountsAndIndexes)
{
    auto combo = Make<CComboDatatypeLayoutImpl>();
    combo->SetItemCount(2);
    combo->SetItem(1, "b");
    EXPECT_EQ(ThrownText([&] { combo->SetItemCount(-1); }), "The specified number of combo items is not valid.\n");
    EXPECT_EQ(ThrownText([&] { combo->SetItem(2, "x"); }), "The specified combo item index is not valid.\n");
    EXPECT_EQ(ThrownText([&] { combo->GetItem(-1); }), "The specified combo item index is not valid.\n");
    EXPECT_EQ(combo->GetItemCount(), 2);
    combo->SetItem(0, nullptr);
    EXPECT_STREQ(combo->GetItem(0), "");
    combo->SetItemCount(0);
    EXPECT_EQ(combo->GetItemCount(), 0);

    auto copy = Make<CComboDatatypeLayoutImpl>();
    combo->SetItemCount(1);
    combo->SetItem(0, "only");
    copy->CopyFrom(combo.get());
    EXPECT_EQ(TextOf(*copy), "only");
    auto folder = Make<CFoldernameDatatypeLayoutImpl>();
    EXPECT_EQ(ThrownText([&] { copy->CopyFrom(folder.get()); }), "Invalid type cast.\n");
}

TEST_F(DatatypeLayouts, CombosReadAlikeShareTheirItemsAndChangeAlone)
{
    // The combos of the blocks of one class, read from a patch file.
    const char* text = "Sum;Subtract;Subtract inverse;Multiply;Divide;Divide inverse;Max;Min;Set value";
    auto first = Make<CComboDatatypeLayoutImpl>();
    auto second = Make<CComboDatatypeLayoutImpl>();
    ASSERT_TRUE(first->UnserializeFromText(text));
    ASSERT_TRUE(second->UnserializeFromText(text));
    auto copy = Make<CComboDatatypeLayoutImpl>();
    copy->CopyFrom(first.get());
    ASSERT_EQ(second->GetItemCount(), 9);
    for (std::int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(first->GetItem(i), second->GetItem(i)) << i;
        EXPECT_EQ(first->GetItem(i), copy->GetItem(i)) << i;
    }
    // A change of one leaves the others as they were; a text read before the
    // change stays readable.
    const char* kept = second->GetItem(8);
    second->SetItem(0, "Plus");
    second->SetItemCount(10);
    second->SetItem(9, "Extra");
    EXPECT_STREQ(kept, "Set value");
    EXPECT_EQ(TextOf(*second), "Plus;Subtract;Subtract inverse;Multiply;Divide;Divide inverse;Max;Min;Set value;Extra");
    EXPECT_EQ(TextOf(*first), text);
    EXPECT_EQ(TextOf(*copy), text);
    copy->SetItemCount(2);
    EXPECT_EQ(TextOf(*copy), "Sum;Subtract");
    EXPECT_EQ(TextOf(*first), text);
    // A combo read after the others went away reads the same.
    first = {};
    auto later = Make<CComboDatatypeLayoutImpl>();
    ASSERT_TRUE(later->UnserializeFromText(text));
    EXPECT_EQ(TextOf(*later), text);
    EXPECT_STREQ(later->GetItem(8), "Set value");
}

// A text read again gives the items it gave, escapes and all, whichever
// texts were read between; an empty text gives none.
TEST_F(DatatypeLayouts, ATextReadAgainGivesTheSameItems)
{
    const char* texts[] = {"One\\;Two;Three", "Sum;Subtract", "", "One\\;Two;Three", "", "Sum;Subtract"};
    for (const char* text : texts) {
        auto combo = Make<CComboDatatypeLayoutImpl>();
        combo->SetItemCount(1);  // items held before the read
        ASSERT_TRUE(combo->UnserializeFromText(text)) << text;
        EXPECT_EQ(TextOf(*combo), text[0] ? text : "<null>");  // no items, no text
        if (text[0] == 'O') {
            ASSERT_EQ(combo->GetItemCount(), 2);
            EXPECT_STREQ(combo->GetItem(0), "One;Two");
        } else {
            EXPECT_EQ(combo->GetItemCount(), text[0] ? 2 : 0) << text;
        }
    }
}

TEST_F(DatatypeLayouts, SelectorAppendsPairs)
{
    auto selector = Make<CDatatypeSelectorComboLayoutImpl>();
    selector->AddInterface("kernel", "arith_op");
    selector->AddInterface("kernel", "comparison_op");
    EXPECT_EQ(TextOf(*selector), "kernel;arith_op;kernel;comparison_op");
    EXPECT_TRUE(selector->UnserializeFromText("kernel;int;odd"));
    ASSERT_EQ(selector->GetInterfaceCount(), 3);
    EXPECT_STREQ(selector->GetInterfaceID(2), "int");
    EXPECT_EQ(ThrownText([&] { selector->GetInterfaceCatalogID(3); }), "The specified combo item index is not valid.\n");
    selector->AddInterface(nullptr, nullptr);
    EXPECT_STREQ(selector->GetInterfaceCatalogID(3), "");
    EXPECT_EQ(TextOf(*Make<CDatatypeSelectorComboLayoutImpl>()), "<null>");
}

TEST_F(DatatypeLayouts, FilenameText)
{
    const struct {
        const char* filter;
        bool saveMode;
        const char* text;
    } written[] = {
        {"Text files (*.txt)|*.txt||", true, "Text files (*.txt)|*.txt||saveMode"},
        {"", true, "||saveMode"},
        {"Text files (*.txt)|*.txt||", false, "Text files (*.txt)|*.txt||"},
        {"", false, "<null>"},
    };
    for (const auto& c : written) {
        auto layout = Make<CFilenameDatatypeLayoutImpl>();
        layout->SetFilter(c.filter);
        layout->SetSaveMode(c.saveMode);
        EXPECT_EQ(TextOf(*layout), c.text);
    }
    const struct {
        const char* text;
        bool saveModeBefore;
        const char* filter;
        bool saveMode;
    } read[] = {
        {"A (*.a)|*.a||saveMode", false, "A (*.a)|*.a||", true},
        {"A (*.a)|*.a||", true, "A (*.a)|*.a||", true},
        {"A (*.a)|*.a||xyz", true, "A (*.a)|*.a||", false},
        {"||saveMode", false, "||", true},
        {"plain", true, "plain", true},
        {nullptr, false, "", false},
    };
    for (const auto& c : read) {
        auto layout = Make<CFilenameDatatypeLayoutImpl>();
        layout->SetSaveMode(c.saveModeBefore);
        EXPECT_TRUE(layout->UnserializeFromText(c.text));
        EXPECT_STREQ(layout->GetFilter(), c.filter);
        EXPECT_EQ(layout->GetSaveMode(), c.saveMode);
    }
    auto layout = Make<CFilenameDatatypeLayoutImpl>();
    EXPECT_TRUE(layout->UnserializeFromText("||saveMode"));
    EXPECT_EQ(TextOf(*layout), "||saveMode");
    EXPECT_TRUE(layout->GetFileMustExist());
    EXPECT_TRUE(layout->GetOverwritePrompt());

    auto source = Make<CFilenameDatatypeLayoutImpl>();
    source->SetFilter("B|*.b||");
    source->SetFileMustExist(false);
    layout->SetOverwritePrompt(false);
    layout->CopyFrom(source.get());
    EXPECT_STREQ(layout->GetFilter(), "B|*.b||");
    EXPECT_FALSE(layout->GetSaveMode());
    EXPECT_TRUE(layout->GetFileMustExist());
    EXPECT_FALSE(layout->GetOverwritePrompt());
}

TEST_F(DatatypeLayouts, FoldernameText)
{
    auto layout = Make<CFoldernameDatatypeLayoutImpl>();
    EXPECT_EQ(TextOf(*layout), "<null>");
    EXPECT_TRUE(layout->UnserializeFromText("newFolderBotton"));
    EXPECT_TRUE(layout->GetNewFolderButton());
    EXPECT_EQ(TextOf(*layout), "newFolderBotton");
    for (const char* text : {"newFolderButton", "NEWFOLDERBOTTON", "", static_cast<const char*>(nullptr)}) {
        layout->SetNewFolderButton(true);
        EXPECT_TRUE(layout->UnserializeFromText(text));
        EXPECT_FALSE(layout->GetNewFolderButton());
    }
}

}  // namespace datatype_layouts_test
}  // namespace Qev
