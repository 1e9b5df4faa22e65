// The generator views' controls over the canvas window on the real kernel: a
// running patch whose slider is moved with the mouse and whose bang button is
// pressed, the blocks seeing the value and the bang; the controls follow the
// zoom and are disabled again when the run stops. With QEV_SCREENSHOT_DIR set
// the pictures are written there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QtTest/QTest>

#include <chrono>
#include <string>
#include <thread>

#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/views/generator_control_widgets.h"
#include "hosts/editor/views/patch_view.h"
#include "hosts/editor/views/testing_views.h"
#include "hosts/editor/widgets/draw_view_widget.h"
#include "qev/IBlockOperations.h"
#include "qev/IScalarDatatypes.h"

namespace qev::editor {
namespace generator_views_widget_test {

using namespace testing;

void Keep(QWidget& widget, const std::string& name)
{
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(widget, name);
}

// Waits for the kernel's thread to take what the view sent.
template <class Test>
bool Seen(Test&& test)
{
    for (int i = 0; i < 200 && !test(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return test();
}

class GeneratorViewsWidgetTest : public DocumentKernelTest {
 protected:
    void SetUp() override
    {
        ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
        settings.autoSaveOnLock = 0;
        path = s_folder->folder / "generators.qevx";
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        const struct {
            const char* id;
            int x, y;
        } blocks[] = {{"bang_generator", 20, 20},  {"bool_generator", 130, 20},        {"int_generator", 20, 110},
                      {"double_generator", 20, 160}, {"int_const_generator", 240, 20}, {"double_const_generator", 240, 100}};
        for (const auto& b : blocks) {
            Qev::counted_ref<Qev::IBlock> block(kernel.GetServices()->CreateBlock("kernel", b.id));
            dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
            patch->AddBlock(block.get(), b.id);
            auto* state = dynamic_cast<Qev::IPropertyContainer*>(block.get());
            state->AddPropertySet("gui-mdi");
            state->SetPropertyValueFromText("gui-mdi", "Appearance.Pos",
                                            (std::to_string(b.x) + ";" + std::to_string(b.y)).c_str());
        }
        patch->SavePatch(path.c_str(), "", "");
    }
    void TearDown() override { kernel.Shutdown(); }

    struct Shown {
        Shown(GeneratorViewsWidgetTest& test, const std::string& file)
            : controls(widget.viewport()), document(test.services), canvas(document, test.kernel, test.console)
        {
            widget.resize(420, 260);
            widget.SetView(&canvas);
            widget.show();
            canvas.SetGeneratorControls(&controls);
            opened = document.Open(file);
            if (opened)
                canvas.OnInitialUpdate();
            canvas.ShowGrid(false);
        }
        ~Shown() { widget.SetView(nullptr); }
        CGeneratorView* Generator(const char* label)
        {
            return dynamic_cast<CGeneratorView*>(canvas.FindObjectView(document.GetPatch()->GetBlock(label)));
        }
        QWidget* Control(const char* label) { return GeneratorControlWidget(Generator(label)->GetControl()); }
        CTQDrawViewWidget widget;
        CQtGeneratorControls controls;
        CPatchDocument document;
        CPatchView canvas;
        bool opened = false;
    };
};

TEST_F(GeneratorViewsWidgetTest, InARunningPatchTheSliderAndTheBangReachTheBlocks)
{
    Shown shown(*this, path);
    ASSERT_TRUE(shown.opened) << view.text;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.widget));
    QWidget* slider = shown.Control("double_generator");
    QWidget* bang = shown.Control("bang_generator");
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(bang, nullptr);
    EXPECT_EQ(slider->parentWidget(), shown.widget.viewport());
    const CTQRectReal body = shown.Generator("double_generator")->GetBodyRect();
    // The slider beside the class's picture, at the body's start.
    const CTQRectReal picture = shown.Generator("double_generator")->GetBitmapArea();
    const int start = int(picture.right) + 3;
    EXPECT_EQ(slider->geometry(), QRect(start, int(body.top) + 3, int(body.right) - 3 - start, int(body.bottom - body.top) - 6));
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(bang->isEnabled());
    // The value 0 puts the handle at the left end.
    EXPECT_EQ(static_cast<QScrollBar*>(slider)->sliderPosition(), static_cast<QScrollBar*>(slider)->minimum());
    Keep(shown.widget, "generator_views_stopped.png");

    shown.document.OnSystemStart();
    ASSERT_TRUE(shown.document.IsRunning()) << view.text;
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_TRUE(bang->isEnabled());

    // A click right of the handle pages the slider up; the block takes the value.
    const auto value = [&] {
        const Qev::IDatatype* datatype =
            Signature(shown.Generator("double_generator")->GetBlock()).GetParameter("value")->GetDatatype();
        return dynamic_cast<const Qev::IDouble&>(*datatype).GetValue();
    };
    const double before = value();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 20, slider->height() / 2));
    EXPECT_TRUE(Seen([&] { return value() > before; })) << value();
    EXPECT_DOUBLE_EQ(value(), 0.1);
    EXPECT_DOUBLE_EQ(shown.Generator("double_generator")->FindProperty("Settings.value")->GetValue().GetDouble(), 0.1);

    const auto bangTime = [&] {
        return Signature(shown.Generator("bang_generator")->GetBlock())
            .GetOutputs()
            ->GetItem("bang")
            ->GetDatatype()
            ->GetCreationTime();
    };
    const Qev::TIME idle = bangTime();
    QTest::mouseClick(bang, Qt::LeftButton);
    EXPECT_TRUE(Seen([&] { return bangTime() != idle; }));

    QWidget* toggle = shown.Control("bool_generator");
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(Seen([&] {
        const Qev::IDatatype* datatype =
            Signature(shown.Generator("bool_generator")->GetBlock()).GetParameter("value")->GetDatatype();
        return dynamic_cast<const Qev::IBool&>(*datatype).GetValue();
    }));
    Keep(shown.widget, "generator_views_running.png");

    // At zoom 2 the controls are twice as large and follow the scrolled canvas.
    shown.canvas.SetZoomFactor(2.0);
    shown.canvas.ScrollTo({0, 0});
    const CTQPoint scroll = shown.widget.GetScrollPosition();
    EXPECT_EQ(slider->geometry().left(), std::lround((picture.right + 3) * 2) - scroll.x);
    EXPECT_EQ(slider->geometry().width(), std::lround((body.right - 3 - picture.right - 3) * 2));
    Keep(shown.widget, "generator_views_zoom_200.png");

    shown.document.OnSystemStop();
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(bang->isEnabled());
    EXPECT_EQ(view.text.find("ERR> "), std::string::npos) << view.text;
}

// A selected slider view: a press on its output pin starts a link, a press on
// the inner half of the sizing handle at the same place resizes the view.
TEST_F(GeneratorViewsWidgetTest, ASelectedSliderViewsOutputPinStartsALinkAndItsSizingHandleStillResizes)
{
    for (const bool onPin : {true, false}) {
        SCOPED_TRACE(onPin ? "pin" : "handle");
        Shown shown(*this, path);
        ASSERT_TRUE(shown.opened) << view.text;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.widget));
        CBlockView* generator = shown.Generator("double_generator");
        shown.canvas.SelectOnly(generator);
        const CTQRectReal pin = generator->GetLinkPin(generator->FindOutputRecord("output").linkPinIndex)->GetRect();
        const double width = generator->GetSize().cx;
        const QPoint at(int(std::lround(onPin ? pin.left + 2 : generator->GetBodyRect().right - 2)),
                        int(std::lround((pin.top + pin.bottom) / 2)));
        QWidget* viewport = shown.widget.viewport();
        tqc::testing::MoveTo(viewport, at);
        tqc::testing::PressAt(viewport, at);
        EXPECT_EQ(shown.canvas.IsTrackingLink(), onPin);
        for (int dx = 10; dx <= 40; dx += 10)
            tqc::testing::MoveTo(viewport, at + QPoint(dx, 0));
        tqc::testing::ReleaseAt(viewport, at + QPoint(40, 0));
        if (!onPin) {
            EXPECT_GT(generator->GetSize().cx, width + 20);
        }
        shown.canvas.Close();
    }
}

}  // namespace generator_views_widget_test
}  // namespace qev::editor
