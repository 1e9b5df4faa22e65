#include "catalogs/base_datatypes/geometry_2d/blob2d_runs.h"

#include <algorithm>
#include <cstring>

namespace Qev::blob_runs {

namespace {

std::uint32_t LargestNumber(int numberWidth)
{
    return numberWidth == 1 ? 0xFFu : numberWidth == 2 ? 0xFFFFu : 0xFFFFFFFFu;
}

void PutNumber(std::uint32_t value, int numberWidth, std::vector<std::uint8_t>& out)
{
    for (int i = 0; i < numberWidth; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

class NumberReader {
public:
    NumberReader(const std::uint8_t* data, std::size_t size, int numberWidth)
        : m_data(data), m_left(size), m_width(static_cast<std::size_t>(numberWidth))
    {
    }
    bool Get(std::uint32_t& value)
    {
        if (m_left < m_width)
            return false;
        value = 0;
        for (std::size_t i = 0; i < m_width; ++i)
            value |= std::uint32_t{m_data[i]} << (8 * i);
        m_data += m_width;
        m_left -= m_width;
        return true;
    }
    std::size_t Left() const { return m_left; }

private:
    const std::uint8_t* m_data;
    std::size_t m_left;
    std::size_t m_width;
};

}  // namespace

int NumberWidth(std::int32_t originWidth, std::int32_t originHeight, std::int32_t maskWidth)
{
    int width = originWidth < 256 && originHeight < 256 ? 1 : originWidth <= 65535 && originHeight <= 65535 ? 2 : 4;
    while (width < 4 && maskWidth > 0 && static_cast<std::uint32_t>(maskWidth) > LargestNumber(width))
        width *= 2;
    return width;
}

void WriteRuns(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::ptrdiff_t step,
               int numberWidth, std::vector<std::uint8_t>& out)
{
    std::vector<std::uint32_t> pairs;
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint8_t* bytes = mask + row * step;
        pairs.clear();
        std::int32_t column = 0;
        while (column < width) {
            const auto* start = std::find_if(bytes + column, bytes + width, [](std::uint8_t b) { return b != 0; });
            if (start == bytes + width)
                break;
            const auto* end = std::find(start, bytes + width, std::uint8_t{0});
            pairs.push_back(static_cast<std::uint32_t>(start - bytes));
            pairs.push_back(static_cast<std::uint32_t>(end - start));
            column = static_cast<std::int32_t>(end - bytes);
        }
        PutNumber(static_cast<std::uint32_t>(pairs.size() / 2), numberWidth, out);
        for (const std::uint32_t number : pairs)
            PutNumber(number, numberWidth, out);
    }
}

bool ReadRuns(const std::uint8_t* data, std::size_t size, std::int32_t width, std::int32_t height,
              int numberWidth, std::uint8_t* mask, std::ptrdiff_t step)
{
    NumberReader reader(data, size, numberWidth);
    const auto rowWidth = static_cast<std::uint32_t>(width);
    for (std::int32_t row = 0; row < height; ++row) {
        std::uint32_t count = 0;
        if (!reader.Get(count))
            return false;
        std::uint8_t* bytes = mask + row * step;
        for (std::uint32_t run = 0; run < count; ++run) {
            std::uint32_t start = 0, length = 0;
            if (!reader.Get(start) || !reader.Get(length))
                return false;
            if (start > rowWidth || length > rowWidth - start)
                return false;
            if (length > 0)
                std::memset(bytes + start, 255, length);
        }
    }
    return reader.Left() == 0;
}

}  // namespace Qev::blob_runs
