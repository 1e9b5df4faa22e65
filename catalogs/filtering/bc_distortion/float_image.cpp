#include "catalogs/filtering/bc_distortion/float_image.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Qev::filtering {

FloatImage::FloatImage(int width, int height, int channels)
{
    m_pixels = prim::malloc_image<float>(width, height, channels, &m_step);
    if (!m_pixels)
        throw std::bad_alloc();
    m_width = width;
    m_height = height;
    m_channels = channels;
}

FloatImage::FloatImage(const FloatImage& other)
{
    if (other.Empty())
        return;
    FloatImage copy(other.m_width, other.m_height, other.m_channels);
    std::memcpy(copy.m_pixels, other.m_pixels, static_cast<std::size_t>(other.m_step) * other.m_height);
    Swap(copy);
}

FloatImage& FloatImage::operator=(const FloatImage& other)
{
    if (this != &other) {
        FloatImage copy(other);
        Swap(copy);
    }
    return *this;
}

void FloatImage::Fill(float value) noexcept
{
    const std::size_t samples = static_cast<std::size_t>(m_width) * m_channels;
    for (int y = 0; y < m_height; ++y)
        std::fill_n(Row(y), samples, value);
}

}  // namespace Qev::filtering
