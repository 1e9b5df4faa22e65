#pragma once
// A 16-bit copy of an 8-bit BGR image in the FreeFrame 16-bit frame layout
// (RGB565, blue in the low five bits, rows of width x 2 bytes), for the
// plug-ins that take no 24-bit frames. The storage holds a 24-bit frame of
// the same size, so that a plug-in writing one stays inside it.
#include <cstdint>
#include <vector>

#include "qev/IImage.h"

namespace Qev::freeframe {

class Rgb565Buffer {
public:
    // Takes the image's size and converts it, when it is 8-bit unsigned BGR;
    // false, the buffer as it was, for any other image.
    bool Load(const IImage& image);
    // Converts back into the image when it is 8-bit unsigned BGR of the
    // buffer's size; nothing otherwise.
    void Store(IImage& image) const;
    // The first byte, or null when the buffer is empty.
    void* Frame() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    void Clear();

    std::int32_t GetWidth() const { return m_width; }
    std::int32_t GetHeight() const { return m_height; }
    std::int32_t GetStep() const { return m_step; }

private:
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_step = 0;
    std::vector<std::uint16_t> m_pixels;  // step / 2 a row
};

// The frame of an 8-bit image for a plug-in, whose frames are rows without
// padding: the image's own buffer when its rows have none, else a packed copy
// of its rows (copied back with Store).
class PackedFrame {
public:
    void* Load(IImage& image, bool copyPixels = true);
    void Store(IImage& image) const;
    void Clear() { m_bytes.clear(); m_packed = false; }

private:
    std::vector<std::uint8_t> m_bytes;
    bool m_packed = false;
};

}  // namespace Qev::freeframe
