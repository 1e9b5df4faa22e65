#include "catalogs/base_datatypes/testing/reference_images.h"

#include <cstring>
#include <sstream>

namespace Qev::testing {

Samples Read(const CImageImpl& image)
{
    const CImageInitInfoImpl& layout = image.GetLayoutInitInfo();
    Samples samples{layout.GetWidth(), layout.GetHeight(), image.GetElementChannels(), {}};
    const std::size_t row = static_cast<std::size_t>(samples.width) * samples.channels;
    samples.values.resize(row * samples.height);
    const auto* buffer = static_cast<const std::uint8_t*>(image.GetBuffer());
    for (std::int32_t y = 0; y < samples.height; ++y)
        std::memcpy(samples.values.data() + y * row, buffer + static_cast<std::size_t>(y) * image.GetStep(), row);
    return samples;
}

void Write(CImageImpl& image, const Samples& samples)
{
    const std::size_t row = static_cast<std::size_t>(samples.width) * samples.channels;
    auto* buffer = static_cast<std::uint8_t*>(image.GetBuffer());
    for (std::int32_t y = 0; y < samples.height; ++y)
        std::memcpy(buffer + static_cast<std::size_t>(y) * image.GetStep(), samples.values.data() + y * row, row);
}

void Randomise(CImageImpl& image, std::mt19937& random)
{
    Samples samples = Read(image);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, 9);
    constexpr std::uint8_t kEnds[] = {0, 1, 254, 255};
    for (std::uint8_t& value : samples.values) {
        const int p = pick(random);
        value = p < 4 ? kEnds[p] : static_cast<std::uint8_t>(byte(random));
    }
    Write(image, samples);
}

const std::vector<Shape>& ReferenceShapes()
{
    static const std::vector<Shape> shapes = {
        {1, 1, {0, 0, 1, 1}},
        {7, 5, {0, 0, 7, 5}},
        {7, 5, {2, 1, 3, 3}},
        {13, 6, {1, 2, 11, 4}},
        {13, 6, {4, 0, 9, 6}},
    };
    return shapes;
}

std::string Difference(const Samples& expected, const Samples& actual)
{
    if (expected.width != actual.width || expected.height != actual.height || expected.channels != actual.channels)
        return "layouts differ";
    std::ostringstream text;
    int shown = 0;
    for (std::int32_t y = 0; y < expected.height; ++y)
        for (std::int32_t x = 0; x < expected.width; ++x)
            for (std::int32_t c = 0; c < expected.channels; ++c)
                if (expected.At(x, y, c) != actual.At(x, y, c) && shown++ < 6)
                    text << "(" << x << "," << y << "," << c << ") expected " << int{expected.At(x, y, c)}
                         << " got " << int{actual.At(x, y, c)} << "; ";
    if (shown > 6)
        text << shown << " samples differ";
    return text.str();
}

}  // namespace Qev::testing
