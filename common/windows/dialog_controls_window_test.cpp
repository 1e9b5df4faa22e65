// A dialog of the platform's controls shown in a window of the Qt backend
// (Qt's off-screen platform, and a screen of its own under Xvfb): what the
// window shows is the dialog's picture, pixel for pixel, its button included.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/drawing/bitmap.h"
#include "common/files/screenshot_path.h"
#include "common/threads/platform/win32_api.h"
#include "common/windows/dialog_controls.h"
#include "common/windows/testing/dialog_picture.h"
#include "common/windows/testing/quiet_events.h"
#include "common/windows/testing/test_backend.h"
#include "common/windows/window_backend.h"

namespace tqc::windows {
namespace {

TEST(DialogControlsWindow, AWindowShowsTheDialogWithItsButton)
{
    std::string why;
    IWindowBackend* backend = testing::TestBackend(why);
    if (!backend)
        GTEST_SKIP() << why;
    testing::QuietEvents events;
    std::unique_ptr<INativeWindow> window;
    tqc::draw::CTQBitmap expected;
    std::vector<std::uint8_t> shown;
    SizeI size;
    // The dialog, as the window showing it, lives on the user-interface thread.
    backend->Invoke([&] {
        WindowSpec spec;
        spec.rect = {60, 60, 60 + 240, 60 + 100};
        spec.title = "Settings";
        window = backend->CreateNativeWindow(spec, events);
        const SizeI client = window->ClientSize();
        HWND dialog = QevCreateWindow(nullptr, nullptr, nullptr);
        SetWindowPos(dialog, nullptr, 0, 0, client.width, client.height, SWP_NOMOVE | SWP_NOZORDER);
        const SizeI extent = TextExtent("Apply", DefaultGuiFont());
        const int width = extent.width + 20, height = extent.height + 10;
        HWND apply = CreateWindowExQ(0, "BUTTON", "Apply", WS_CHILD | WS_VISIBLE, client.width - width - 5,
                                     client.height - height - 3, width, height, dialog, 1);
        SendMessage(apply, WM_SETFONT, FontParam(DefaultGuiFont()), TRUE);
        window->Draw([&](tqc::draw::CTQCanvas& canvas) { PaintDialog(canvas, dialog); });
        shown = window->Grab(size);
        expected = testing::DialogPicture(dialog, "dialog_window_expected.png");
        DestroyWindow(dialog);
        window.reset();
    });
    ASSERT_EQ(size.width, expected.width());
    ASSERT_EQ(size.height, expected.height());
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(size.width) * size.height * 4);
    tqc::draw::CTQBitmap grabbed(size.width, size.height);
    int differing = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const std::uint8_t* p = &shown[(static_cast<std::size_t>(y) * size.width + x) * 4];
            const tqc::draw::Rgba8 pixel{p[2], p[1], p[0], 0xFF};
            grabbed.setPixel(x, y, pixel);
            if (pixel != expected.pixel(x, y))
                ++differing;
        }
    if (const std::string path = tqc::testing::ScreenshotPath("dialog_window.png"); !path.empty())
        grabbed.savePng(path);
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace tqc::windows
