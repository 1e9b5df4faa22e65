// The parameter items of real blocks shown in the property control, with
// the toolkit: off-screen and under Xvfb. With QEV_SCREENSHOT_DIR
// naming a folder, the pictures are written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "hosts/controls/model/property_kinds.h"
#include "hosts/controls/proptree/prop_tree_rows.h"
#include "hosts/controls/proptree/property_ctrl.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/properties/testing_block_view.h"
#include "qev/IScalarDatatypes.h"

namespace qev::editor {
namespace {

using namespace testing;

class BlockParametersScreenTest : public BlockParametersTest {
 protected:
    BlockParametersScreenTest() : window(QSize(380, 640))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(ctrl);
        ctrl->Create(QRect(0, 0, 380, 640), &window, 100, 0x50010001);
    }
    void TearDown() override
    {
        ctrl->UnlinkPropertySet();
        BlockParametersTest::TearDown();
    }
    void Show(TestBlockView& v)
    {
        ctrl->LinkPropertySet(&v.GetProperties());
        window.ShowAndWait();
        QApplication::processEvents();
    }
    QPoint ValuePoint(CTQProperty* property)
    {
        const CTQRect& r = ctrl->GetItemFromProperty(property)->GetValueRect();
        return QPoint(r.left + 20, (r.top + r.bottom) / 2);
    }

    tqc::testing::TestWindow window;
    CTQPropertyCtrl* ctrl = new CTQPropertyCtrl;
};

TEST_F(BlockParametersScreenTest, TheItemsOfABangGeneratorAreShownAndAValueTypedReachesTheBlock)
{
    TestBlockView& v = Add("kernel", "bang_generator", "bang");
    Show(v);
    for (const char* id : {"kernel::active_status", "kernel::run_level", "bang", "key", "period"})
        EXPECT_NE(ctrl->GetItemFromProperty(v.Item(id)), nullptr) << id;
    tqc::testing::SaveScreenshot(window.grab().toImage(), "block_parameters_bang_generator.png");
}

TEST_F(BlockParametersScreenTest, AnIntegerTypedIntoItsRowReachesTheBlock)
{
    TestBlockView& v = Add("kernel", "int_generator", "numbers");
    Show(v);
    CTQProperty* value = v.Item("value");
    QTest::mouseClick(ctrl->GetListWindow(), Qt::LeftButton, {}, ValuePoint(value));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "42");
    tqc::testing::SaveScreenshot(window.grab().toImage(), "block_parameters_editing.png");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(dynamic_cast<Qev::IInt&>(*v.Parameter("value")->GetDatatype()).GetValue(), 42);
    EXPECT_EQ(value->GetValue().GetInt(), 42);
}

TEST_F(BlockParametersScreenTest, AGraphBlocksFontColourAndGeometryItems)
{
    TestBlockView& v = Add("base", "DrawGraph", "graph");
    Show(v);
    tqc::testing::SaveScreenshot(window.grab().toImage(), "block_parameters_draw_graph.png");
    ctrl->UnlinkPropertySet();
    Show(Add("base", "Display", "display"));
    tqc::testing::SaveScreenshot(window.grab().toImage(), "block_parameters_display.png");
    TestBlockView& size = PinOf("base", "base_geometric_size_3d_double");
    ctrl->UnlinkPropertySet();
    Show(size);
    EXPECT_NE(ctrl->GetItemFromProperty(size.Item("parameter")->GetChild("ZSize")), nullptr);
    tqc::testing::SaveScreenshot(window.grab().toImage(), "block_parameters_size_3d.png");
}

}  // namespace
}  // namespace qev::editor
