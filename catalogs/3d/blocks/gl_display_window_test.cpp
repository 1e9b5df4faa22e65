// Display3D's custom window on the Qt backend the test process runs (Qt's
// off-screen platform, or a screen of its own under Xvfb): the report on
// the process's OpenGL, a line each, docked on the window given, as large as
// the canvas, made once until its destroy. The picture goes to
// QEV_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QWidget>

#include "hosts/window_qt/testing/block_windows.h"
#include "qev/IBlockOperations.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev {
namespace gl_display_window_test {

using namespace Qev::testing;
using tqc::windows::testing::InkedRows;

using GlDisplayReportWindow = tqc::windows::testing::BlockWindowTest;

TEST_F(GlDisplayReportWindow, ShowsTheOpenGLReportOnceUntilItsDestroy)
{
    const HWND parent = Parent();
    DrivenBlock display("GlDisplay", "3D");
    ASSERT_TRUE(display.SetInt("CanvasWidth", 360));
    ASSERT_TRUE(display.SetInt("CanvasHeight", 200));
    IBlockOperations& operations = display.Operations();
    EXPECT_TRUE(operations.HasCustomWindow());
    HWND report = nullptr, again = nullptr;
    QSize size;
    backend->Invoke([&] {
        report = operations.CreateCustomWindow(parent);
        again = operations.CreateCustomWindow(parent);
        if (report)
            size = reinterpret_cast<QWidget*>(report)->size();
    });
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(again, report);
    EXPECT_EQ(size, QSize(360, 200));
    // The window is full of lines (vendor, renderer, version, extensions...).
    EXPECT_GT(InkedRows(*backend, report, "display3d_report_window.png"), 200 / 3);
    backend->Invoke([&] {
        operations.DestroyCustomWindow();
        again = operations.CreateCustomWindow(parent);
    });
    EXPECT_NE(again, nullptr);
    backend->Invoke([&] { operations.DestroyCustomWindow(); });
}

}  // namespace gl_display_window_test
}  // namespace Qev
