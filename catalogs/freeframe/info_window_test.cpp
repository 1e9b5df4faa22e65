// The hosts' information and custom windows on the Qt backend the test
// process runs (Qt's off-screen platform, or a screen of its own under
// Xvfb): docked on the window given, made once, showing the plug-in's lines
// (the OpenGL host's with its warning), a new one after a destroy. The
// pictures go to QEV_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <string>

#include "hosts/window_qt/testing/block_windows.h"
#include "qev/IBlockOperations.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::freeframe {
namespace info_window_test {

using namespace Qev::testing;
using tqc::windows::testing::InkedRows;

using FreeFrameHostWindows = tqc::windows::testing::BlockWindowTest;

TEST_F(FreeFrameHostWindows, EachIsMadeOnceUntilItsDestroy)
{
    const HWND parent = Parent();
    // The plug-in's lines: 11 for the invert effect, 14 for the OpenGL one.
    for (const auto& [id, lines] : {std::pair{"FreeFrame10Effect_invert", 11}, {"FreeFrameGPUEffect_gl_effect", 14}}) {
        SCOPED_TRACE(id);
        DrivenBlock block(id, "FreeFrame");
        IBlockOperations& operations = block.Operations();
        EXPECT_TRUE(operations.HasInfoWindow());
        EXPECT_TRUE(operations.GetInfoWindowFlag());
        EXPECT_FALSE(operations.HasCustomWindow());
        EXPECT_TRUE(operations.GetCustomWindowFlag());
        HWND info = nullptr, again = nullptr, custom = nullptr;
        backend->Invoke([&] {
            info = operations.CreateInfoWindow(parent);
            again = operations.CreateInfoWindow(parent);
            custom = operations.CreateCustomWindow(parent);
        });
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(again, info);
        ASSERT_NE(custom, nullptr);
        EXPECT_NE(custom, info);
        // A line of text is about 9 rows of dark pixels.
        const int rows = InkedRows(*backend, info, std::string(id) + "_info_window.png");
        EXPECT_GE(rows, lines * 6);
        EXPECT_LE(rows, lines * 14);
        EXPECT_EQ(InkedRows(*backend, custom, std::string(id) + "_custom_window.png"), rows);
        backend->Invoke([&] {
            operations.DestroyInfoWindow();
            operations.DestroyCustomWindow();
            again = operations.CreateInfoWindow(parent);
        });
        EXPECT_NE(again, nullptr);
        backend->Invoke([&] { operations.DestroyInfoWindow(); });
        block.Finish();
    }
}

}  // namespace info_window_test
}  // namespace Qev::freeframe
