#pragma once
// The screen as the screen capture block reads it, over the X server of
// DISPLAY: either the whole root window (the virtual screen, every monitor)
// read with XGetImage, or one monitor of the RandR monitor list read with
// XShmGetImage into a shared-memory image made once (XGetImage of the same
// rectangle where the server offers no shared memory). Pixels come out as
// BGRA, 8 bits a channel, alpha 255.
//
// A screen source belongs to one block and is used by one thread at a time;
// it has its own connection to the server. Errors the server sends back for
// its requests are caught and turn into a failed capture: they never end the
// process, as Xlib's default handler would.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Qev::directx {

// A rectangle of the source, in its own coordinates.
struct ScreenArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class IScreenSource {
public:
    virtual ~IScreenSource() = default;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // Copies the area into rows of BGRA pixels `stride` bytes apart; false
    // (the rows untouched) when the area does not lie wholly on the source or
    // the server does not answer with the pixels.
    virtual bool Capture(const ScreenArea& area, std::uint8_t* rows, std::size_t stride) = 0;
};

// The whole root window; null with the reason when there is no X display or
// its visual is not a true-colour one.
std::unique_ptr<IScreenSource> OpenVirtualScreen(std::string* reason);
// The monitor of that index in the order of the RandR monitor list; null with
// the reason when there is no display or no such monitor.
std::unique_ptr<IScreenSource> OpenMonitor(std::int32_t index, std::string* reason);

// Whether the area lies wholly on a source of that size (a rectangle without
// pixels does not).
bool AreaOnSource(const ScreenArea& area, std::int32_t width, std::int32_t height);

// The pixel layout of an image the server returns: bits a pixel, the masks of
// the three components, and whether the bytes of a pixel come most
// significant first.
struct ServerPixelLayout {
    std::int32_t bitsPerPixel = 32;
    std::uint32_t redMask = 0xFF0000;
    std::uint32_t greenMask = 0x00FF00;
    std::uint32_t blueMask = 0x0000FF;
    bool mostSignificantFirst = false;
};
// Whether rows in that layout can be turned into BGRA (a pixel of 16, 24 or
// 32 bits, every mask non-empty).
bool ConvertibleLayout(const ServerPixelLayout& layout);
// Converts `height` rows of `width` pixels in that layout (the source rows
// `sourceStride` apart) into BGRA rows with alpha 255. Pixels of 32 bits with
// the masks of BGRX in memory take a copy of their bytes with alpha set.
void ConvertToBgra(const ServerPixelLayout& layout, const std::uint8_t* source, std::size_t sourceStride,
                   std::int32_t width, std::int32_t height, std::uint8_t* rows, std::size_t stride);

}  // namespace Qev::directx
