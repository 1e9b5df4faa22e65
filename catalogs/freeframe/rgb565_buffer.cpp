#include "catalogs/freeframe/rgb565_buffer.h"

#include <cstddef>
#include <cstring>

#include "common/primitives/bgr565.h"
#include "qev/IImageInitInfo.h"

namespace Qev::freeframe {

namespace {

bool IsBgr8(const IImage& image)
{
    return image.GetColorModel() == COLOR_MODEL_BGR && image.GetPixelModel() == PIXEL_MODEL_8U;
}

}  // namespace

bool Rgb565Buffer::Load(const IImage& image)
{
    if (!IsBgr8(image) || !image.GetBuffer())
        return false;
    const std::int32_t width = image.GetWidth();
    const std::int32_t height = image.GetHeight();
    if (width <= 0 || height <= 0)
        return false;
    m_width = width;
    m_height = height;
    m_step = width * 2;
    // Room for a 24-bit frame of the size: the plug-in's instance is told 24-bit
    // frames in 16-bit mode too, and one that trusts it must not write past the copy.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    m_pixels.assign((pixels * 3 + 1) / 2, 0);
    const auto* rows = static_cast<const std::uint8_t*>(image.GetBuffer());
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* from = rows + static_cast<std::ptrdiff_t>(y) * image.GetStep();
        std::uint16_t* to = m_pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (std::int32_t x = 0; x < width; ++x)
            to[x] = prim::pack_bgr565(from + 3 * x);
    }
    return true;
}

void Rgb565Buffer::Store(IImage& image) const
{
    if (!IsBgr8(image) || image.GetWidth() != m_width || image.GetHeight() != m_height || m_pixels.empty() ||
        !image.GetBuffer())
        return;
    auto* rows = static_cast<std::uint8_t*>(image.GetBuffer());
    for (std::int32_t y = 0; y < m_height; ++y) {
        const std::uint16_t* from = m_pixels.data() + static_cast<std::ptrdiff_t>(y) * m_width;
        std::uint8_t* to = rows + static_cast<std::ptrdiff_t>(y) * image.GetStep();
        for (std::int32_t x = 0; x < m_width; ++x)
            prim::unpack_bgr565(from[x], to + 3 * x);
    }
}

void Rgb565Buffer::Clear()
{
    m_width = m_height = m_step = 0;
    m_pixels.clear();
}

namespace {

std::size_t RowBytes(const IImage& image)
{
    return static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetChannelCount()) *
           static_cast<std::size_t>(image.GetBitsPerChannel() / 8);
}

}  // namespace

void* PackedFrame::Load(IImage& image, bool copyPixels)
{
    auto* pixels = static_cast<std::uint8_t*>(image.GetBuffer());
    const std::size_t row = RowBytes(image);
    const auto step = static_cast<std::size_t>(image.GetStep());
    m_packed = pixels && step != row;
    if (!m_packed)
        return pixels;
    const auto height = static_cast<std::size_t>(image.GetHeight());
    m_bytes.resize(row * height);
    if (copyPixels)
        for (std::size_t y = 0; y < height; ++y)
            std::memcpy(m_bytes.data() + y * row, pixels + y * step, row);
    return m_bytes.data();
}

void PackedFrame::Store(IImage& image) const
{
    auto* pixels = static_cast<std::uint8_t*>(image.GetBuffer());
    const std::size_t row = RowBytes(image);
    const auto height = static_cast<std::size_t>(image.GetHeight());
    if (!m_packed || !pixels || m_bytes.size() != row * height)
        return;
    const auto step = static_cast<std::size_t>(image.GetStep());
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(pixels + y * step, m_bytes.data() + y * row, row);
}

}  // namespace Qev::freeframe
