// The parameter and description pages over a real kernel block's items: the
// block's parameters in the bar's property control, its class's texts and
// credits on the description page. Off-screen and under Xvfb; screenshots go
// to the folder QEV_SCREENSHOT_DIR names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include "hosts/controls/button.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/bars/property_bar.h"
#include "hosts/editor/properties/testing_block_view.h"

namespace qev::editor {
namespace {

using namespace testing;

class BlockHost final : public IPropertyBarHost {
 public:
    bool GetSelectedBlock(SelectedBlock& selected) override
    {
        if (!block)
            return false;
        selected = *block;
        return true;
    }
    void ShowText(QWidget*, const std::string& title, const std::string& text) override
    {
        texts.push_back(title + "|" + text);
    }
    std::optional<SelectedBlock> block;
    std::vector<std::string> texts;
};

using ParameterPageTest = BlockParametersTest;

TEST_F(ParameterPageTest, AKernelBlocksItemsAndItsClassTextsFillTheParameterAndDescriptionPages)
{
    TestBlockView& generator = Add("kernel", "double_generator", "generator");
    BlockHost host;
    CPropertyBar bar(host, nullptr, false);
    bar.resize(380, 520);
    bar.GetPropertyCtrl()->LinkPropertySet(&generator.GetProperties());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    for (const char* id : {"kernel::active_status", "kernel::run_level", "value", "continuous_output"})
        EXPECT_NE(bar.GetPropertyCtrl()->GetItemFromProperty(generator.Item(id)), nullptr) << id;
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(bar, "property_bar_block_params.png");

    // The class's own texts and credits.
    auto* blockClass = dynamic_cast<Qev::ISignedObjectClass*>(generator.GetBlock()->GetClass());
    ASSERT_NE(blockClass, nullptr);
    SelectedBlock selected;
    FillBlockClassCredits(*blockClass, selected);
    host.block = selected;
    const std::string description = blockClass->GetDescription() ? blockClass->GetDescription() : "";
    bar.SetSelectionDescription("Block: " + selected.className, description, description);
    bar.GetTabs()->setCurrentIndex(1);
    bar.UpdateCmdUI();
    EXPECT_EQ(bar.GetDescrPage().GetTitleBox()->text().toStdString(), "Block: " + selected.className);
    const bool credited = selected.company.has_value() || !selected.authors.empty();
    EXPECT_EQ(bar.GetDescrPage().GetButton(1163)->isEnabled(), credited);
    if (credited) {
        QTest::mouseClick(bar.GetDescrPage().GetButton(1163), Qt::LeftButton);
        ASSERT_EQ(host.texts.size(), 1u);
        EXPECT_EQ(host.texts[0].rfind("Credits for " + selected.className + "|", 0), 0u) << host.texts[0];
    }
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(bar, "property_bar_block_description.png");
    bar.GetPropertyCtrl()->UnlinkPropertySet();
}

}  // namespace
}  // namespace qev::editor
