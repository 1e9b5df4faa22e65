#include "catalogs/system/network/sockets/socket_window.h"

#include <utility>

namespace Qev::system::sockets {

namespace {

// Where the window opens, and how large.
constexpr tqc::windows::RectI kDefaultRect{80, 80, 80 + 560, 80 + 320};
constexpr double kFontPixels = 12;

tqc::windows::TextLinesOptions Options(const std::string& title, bool shown)
{
    tqc::windows::TextLinesOptions options;
    options.window.kind = tqc::windows::WindowKind::Floating;
    options.window.rect = kDefaultRect;
    options.window.title = title;
    options.font.family = "Liberation Mono";
    options.font.pixelSize = kFontPixels;
    options.followLatest = true;
    options.hideOnClose = true;
    options.shown = shown;
    return options;
}

}  // namespace

CSocketWindow::CSocketWindow(tqc::windows::IWindowBackend& backend, const std::string& title, bool shown,
                             Lines lines)
    : CTQTextLinesWindow(backend, Options(title, shown), std::move(lines))
{
}

}  // namespace Qev::system::sockets
