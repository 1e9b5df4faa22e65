#include "catalogs/base_datatypes/testing/reference_images.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace Qev::testing {

template <class T>
SamplesOf<T> ReadAs(const CImageImpl& image)
{
    const CImageInitInfoImpl& layout = image.GetLayoutInitInfo();
    SamplesOf<T> samples{layout.GetWidth(), layout.GetHeight(), image.GetElementChannels(), {}};
    const std::size_t row = static_cast<std::size_t>(samples.width) * samples.channels;
    samples.values.resize(row * samples.height);
    const auto* buffer = static_cast<const std::uint8_t*>(image.GetBuffer());
    for (std::int32_t y = 0; y < samples.height; ++y)
        std::memcpy(samples.values.data() + y * row, buffer + static_cast<std::size_t>(y) * image.GetStep(),
                    row * sizeof(T));
    return samples;
}

template <class T>
void WriteAs(CImageImpl& image, const SamplesOf<T>& samples)
{
    const std::size_t row = static_cast<std::size_t>(samples.width) * samples.channels;
    auto* buffer = static_cast<std::uint8_t*>(image.GetBuffer());
    for (std::int32_t y = 0; y < samples.height; ++y)
        std::memcpy(buffer + static_cast<std::size_t>(y) * image.GetStep(), samples.values.data() + y * row,
                    row * sizeof(T));
}

template <class T>
void RandomiseAs(CImageImpl& image, std::mt19937& random)
{
    SamplesOf<T> samples = ReadAs<T>(image);
    std::uniform_int_distribution<int> pick(0, 9);
    if constexpr (std::is_floating_point_v<T>) {
        std::uniform_real_distribution<T> value(T(0), T(1));
        constexpr T kEnds[] = {T(0), T(1), T(0.5), T(-0.25), T(1.25)};
        for (T& v : samples.values) {
            const int p = pick(random);
            v = p < 5 ? kEnds[p] : value(random);
        }
    } else {
        using L = std::numeric_limits<T>;
        std::uniform_int_distribution<int> value(L::min(), L::max());
        constexpr T kEnds[] = {T(0), T(1), L::max(), T(L::max() - 1), L::min(), T(-1)};
        const int ends = std::is_signed_v<T> ? 6 : 4;
        for (T& v : samples.values) {
            const int p = pick(random);
            v = p < ends ? kEnds[p] : static_cast<T>(value(random));
        }
    }
    WriteAs(image, samples);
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

template <class T>
std::string Difference(const SamplesOf<T>& expected, const SamplesOf<T>& actual, double tolerance)
{
    if (expected.width != actual.width || expected.height != actual.height || expected.channels != actual.channels)
        return "layouts differ";
    const auto same = [&](T a, T b) {  // the tolerance, for floating-point samples only
        if constexpr (std::is_floating_point_v<T>)
            return a == b || (std::isnan(a) && std::isnan(b)) || std::abs(double(a) - double(b)) <= tolerance;
        else
            return a == b;
    };
    std::ostringstream text;
    int shown = 0;
    for (std::int32_t y = 0; y < expected.height; ++y)
        for (std::int32_t x = 0; x < expected.width; ++x)
            for (std::int32_t c = 0; c < expected.channels; ++c)
                if (!same(expected.At(x, y, c), actual.At(x, y, c)) && shown++ < 6)
                    text << "(" << x << "," << y << "," << c << ") expected " << +expected.At(x, y, c) << " got "
                         << +actual.At(x, y, c) << "; ";
    if (shown > 6)
        text << shown << " samples differ";
    return text.str();
}

#define QEV_REFERENCE_IMAGES(T)                                                   \
    template SamplesOf<T> ReadAs<T>(const CImageImpl&);                           \
    template void WriteAs<T>(CImageImpl&, const SamplesOf<T>&);                   \
    template void RandomiseAs<T>(CImageImpl&, std::mt19937&);                     \
    template std::string Difference<T>(const SamplesOf<T>&, const SamplesOf<T>&, double);
QEV_REFERENCE_IMAGES(std::uint8_t)
QEV_REFERENCE_IMAGES(std::uint16_t)
QEV_REFERENCE_IMAGES(std::int16_t)
QEV_REFERENCE_IMAGES(float)
#undef QEV_REFERENCE_IMAGES

}  // namespace Qev::testing
