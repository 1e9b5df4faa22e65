#pragma once
// For tests: what a dialog of the platform's controls shows, as a picture of
// its client area (kept under the name when pictures are asked for,
// QEV_SCREENSHOT_DIR), and the darkest pixel of a part of a picture.
#include <algorithm>
#include <string>

#include "common/drawing/bitmap.h"
#include "common/drawing/image_canvas.h"
#include "common/files/screenshot_path.h"
#include "common/threads/platform/win32_api.h"
#include "common/windows/dialog_controls.h"

namespace tqc::windows::testing {

inline tqc::draw::CTQBitmap DialogPicture(HWND dialog, const std::string& name)
{
    RECT client{};
    GetClientRect(dialog, &client);
    tqc::draw::CTQBitmap picture(client.right, client.bottom, {0, 0, 0, 0xFF});
    {
        tqc::draw::CTQImageCanvas canvas(picture.view());
        PaintDialog(canvas, dialog);
        canvas.detach();
    }
    if (const std::string path = tqc::testing::ScreenshotPath(name); !path.empty())
        picture.savePng(path);
    return picture;
}

// The lowest of the red, green and blue of the pixels in the rectangle.
inline int DarkestIn(const tqc::draw::CTQBitmap& picture, const RECT& part)
{
    int darkest = 255;
    for (int y = std::max(0L + part.top, 0L); y < std::min<long>(part.bottom, picture.height()); ++y)
        for (int x = std::max(0L + part.left, 0L); x < std::min<long>(part.right, picture.width()); ++x) {
            const tqc::draw::Rgba8 p = picture.pixel(x, y);
            darkest = std::min({darkest, int{p.r}, int{p.g}, int{p.b}});
        }
    return darkest;
}

}  // namespace tqc::windows::testing
