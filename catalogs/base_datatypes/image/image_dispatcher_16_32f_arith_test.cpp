// The 16-bit and float scalar, threshold, image-with-image, monadic, logic
// and comparison operations: each against a plain loop on random images of
// one, three and four channels (1 × 1, odd widths, ROIs off the origin), and
// the worked values of the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/base_datatypes/testing/reference_images.h"

namespace Qev::testing {
namespace image_dispatcher_16_32f_arith_test {

struct Context {
    std::int32_t channels;
    ROI_2D_INT roi;  // this image's ROI (after the narrowing to the other's)
};

template <class T>
using Reference = std::function<void(SamplesOf<T>& self, const SamplesOf<T>& other, const Context& context)>;

template <class T>
struct Case {
    std::string name;
    std::function<void(CImageImpl& self, CImageImpl& other)> operation;
    Reference<T> reference;
};

std::int32_t ColourChannels(std::int32_t channels) { return channels == 4 ? 3 : channels; }

template <class T>
constexpr std::int64_t kF = std::is_floating_point_v<T> ? 1 : std::numeric_limits<T>::max();

template <class T>
T Saturate(double v)
{
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(v);
    else
        return static_cast<T>(std::clamp<double>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// n / d rounded to nearest, ties to even.
double RoundEven(double n, double d) { return std::nearbyint(n / d); }

// The region's samples through f: the ROI or the whole layout, the colour
// channels or all.
template <class T>
Reference<T> Map(std::function<T(T)> f, bool whole, bool allChannels = false)
{
    return [=](SamplesOf<T>& self, const SamplesOf<T>&, const Context& context) {
        const ROI_2D_INT r = whole ? ROI_2D_INT{0, 0, self.width, self.height} : context.roi;
        const std::int32_t channels = allChannels ? context.channels : ColourChannels(context.channels);
        for (std::int32_t y = r.y; y < r.y + r.height; ++y)
            for (std::int32_t x = r.x; x < r.x + r.width; ++x)
                for (std::int32_t c = 0; c < channels; ++c)
                    self.At(x, y, c) = f(self.At(x, y, c));
    };
}

// The region with the other image's samples at the same place.
template <class T>
Reference<T> Pair(std::function<T(T, T)> f, bool whole, bool allChannels)
{
    return [=](SamplesOf<T>& self, const SamplesOf<T>& other, const Context& context) {
        const ROI_2D_INT r = whole ? ROI_2D_INT{0, 0, self.width, self.height} : context.roi;
        const std::int32_t channels = allChannels ? context.channels : ColourChannels(context.channels);
        for (std::int32_t y = r.y; y < r.y + r.height; ++y)
            for (std::int32_t x = r.x; x < r.x + r.width; ++x)
                for (std::int32_t c = 0; c < channels; ++c)
                    self.At(x, y, c) = f(self.At(x, y, c), other.At(x, y, c));
    };
}

// The ROI on one channel, the whole layout on three and four.
template <class T>
Reference<T> OnLogicRegion(std::function<Reference<T>(bool whole)> make)
{
    return [=](SamplesOf<T>& self, const SamplesOf<T>& other, const Context& context) {
        make(context.channels != 1)(self, other, context);
    };
}

template <class T>
Reference<T> Mask(std::function<bool(T, T)> holds)
{
    return Pair<T>([=](T a, T b) { return holds(a, b) ? static_cast<T>(kF<T>) : T(0); }, false, false);
}

template <class T>
T Bits(std::uint16_t bits)
{
    return static_cast<T>(bits);
}

// The operations that integer (16u, 16s) and float images share in form.
template <class T>
std::vector<Case<T>> Comparisons()
{
    return {
        {"CompareGreater", [](CImageImpl& a, CImageImpl& b) { a.CompareGreater(&b); }, Mask<T>(std::greater<T>())},
        {"CompareGreaterEqual", [](CImageImpl& a, CImageImpl& b) { a.CompareGreaterEqual(&b); },
         Mask<T>(std::greater_equal<T>())},
        {"CompareEqual", [](CImageImpl& a, CImageImpl& b) { a.CompareEqual(&b); }, Mask<T>(std::equal_to<T>())},
        {"CompareNotEqual", [](CImageImpl& a, CImageImpl& b) { a.CompareNotEqual(&b); },
         Mask<T>(std::not_equal_to<T>())},
        {"CompareLess", [](CImageImpl& a, CImageImpl& b) { a.CompareLess(&b); }, Mask<T>(std::less<T>())},
        {"CompareLessEqual", [](CImageImpl& a, CImageImpl& b) { a.CompareLessEqual(&b); },
         Mask<T>(std::less_equal<T>())},
        {"Max", [](CImageImpl& a, CImageImpl& b) { a.Max(&b); },
         Pair<T>([](T s, T o) { return std::max(s, o); }, false, true)},
        {"Min", [](CImageImpl& a, CImageImpl& b) { a.Min(&b); },
         Pair<T>([](T s, T o) { return std::min(s, o); }, false, true)},
    };
}

template <class T>
std::vector<Case<T>> IntegerCases(std::int32_t channels)
{
    using I = std::int64_t;
    constexpr I F = kF<T>;
    const bool multi = channels != 1;
    // Set values and threshold arguments of three and four channels are
    // their low 16 bits.
    const auto argument = [multi](I v) { return multi ? Bits<T>(static_cast<std::uint16_t>(v)) : Saturate<T>(std::clamp<I>(v, 0, kF<T>)); };
    const auto mulScale = [](T s, I k) { return Saturate<T>(RoundEven(double(s) * double(k), double(F))); };
    const auto mul32 = [](T s, I k) { return Saturate<T>(RoundEven(double(s) * double(k), 32.0)); };
    const auto invert = [](T s) { return static_cast<T>(~s); };
    std::vector<Case<T>> cases = {
        {"SetInt 70000", [](CImageImpl& a, CImageImpl&) { a.SetInt(70000); },
         Map<T>([=](T) { return argument(70000); }, false)},
        {"SetInt -7", [](CImageImpl& a, CImageImpl&) { a.SetInt(-7); }, Map<T>([=](T) { return argument(-7); }, false)},
        {"SetDouble 0.25", [](CImageImpl& a, CImageImpl&) { a.SetDouble(0.25); },
         Map<T>([=](T) { return argument(F / 4); }, false)},
        {"AddInt 70000", [](CImageImpl& a, CImageImpl&) { a.AddInt(70000); },
         Map<T>([](T s) { return Saturate<T>(double(s) + F); }, false)},
        {"AddInt 1234", [](CImageImpl& a, CImageImpl&) { a.AddInt(1234); },
         Map<T>([](T s) { return Saturate<T>(double(s) + 1234); }, false)},
        {"AddInt -5", [](CImageImpl& a, CImageImpl&) { a.AddInt(-5); },
         Map<T>([](T s) { return Saturate<T>(double(s) - 5); }, false)},
        {"AddInt 0", [](CImageImpl& a, CImageImpl&) { a.AddInt(0); }, Map<T>([](T s) { return s; }, false)},
        {"AddInt most negative", [](CImageImpl& a, CImageImpl&) { a.AddInt(-2147483647 - 1); },
         Map<T>([](T s) { return Saturate<T>(double(s) - F); }, false)},
        {"AddDouble 0.5", [](CImageImpl& a, CImageImpl&) { a.AddDouble(0.5); },
         Map<T>([](T s) { return Saturate<T>(double(s) + F / 2); }, false)},
        {"SubtractInt 3000", [](CImageImpl& a, CImageImpl&) { a.SubtractInt(3000); },
         Map<T>([](T s) { return Saturate<T>(double(s) - 3000); }, false)},
        {"SubtractDouble -0.1", [](CImageImpl& a, CImageImpl&) { a.SubtractDouble(-0.1); },
         Map<T>([](T s) { return Saturate<T>(double(s) + I(0.1 * F)); }, false)},
        {"MultiplyInt F", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(F); }, Map<T>([](T s) { return s; }, false)},
        {"MultiplyInt 2F", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(2 * F); },
         Map<T>([=](T s) { return mul32(s, 35); }, false)},
        {"MultiplyInt 30F", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(30 * F); },
         Map<T>([=](T s) { return mul32(s, 32 + 32 * 29 / 10); }, false)},
        {"MultiplyInt F/3", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(F / 3); },
         Map<T>([=](T s) { return mulScale(s, F / 3); }, false)},
        {"MultiplyInt -F", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(-F); }, Map<T>(invert, false)},
        {"MultiplyInt -100", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(-100); },
         Map<T>([=](T s) { return mulScale(invert(s), 100); }, false)},
        {"MultiplyDouble 0.5", [](CImageImpl& a, CImageImpl&) { a.MultiplyDouble(0.5); },
         Map<T>([=](T s) { return mulScale(s, F / 2); }, false)},
        {"DivideInt 0", [](CImageImpl& a, CImageImpl&) { a.DivideInt(0); },
         Map<T>([](T) { return static_cast<T>(F); }, false)},
        {"DivideInt F", [](CImageImpl& a, CImageImpl&) { a.DivideInt(F); }, Map<T>([](T s) { return s; }, false)},
        {"DivideInt 1", [](CImageImpl& a, CImageImpl&) { a.DivideInt(1); },
         Map<T>([=](T s) { return mul32(s, (F - 1) * (F - 32) / (10 * F) + 32); }, false)},
        {"DivideInt 2F", [](CImageImpl& a, CImageImpl&) { a.DivideInt(2 * F); },
         Map<T>([=](T s) { return mulScale(s, F * F / (2 * F)); }, false)},
        {"DivideInt -3F", [](CImageImpl& a, CImageImpl&) { a.DivideInt(-3 * F); },
         Map<T>([=](T s) { return mulScale(invert(s), F / 3); }, false)},
        {"MaxInt 1000", [](CImageImpl& a, CImageImpl&) { a.MaxInt(1000); },
         Map<T>([](T s) { return std::max<T>(s, 1000); }, false)},
        {"MinInt -9", [](CImageImpl& a, CImageImpl&) { a.MinInt(-9); },
         Map<T>([](T s) { return std::min<T>(s, 0); }, false)},
        {"MaxDouble 0.5", [](CImageImpl& a, CImageImpl&) { a.MaxDouble(0.5); },
         Map<T>([](T s) { return std::max<T>(s, F / 2); }, false)},
        {"ThresholdAboveInt 1000 -3", [](CImageImpl& a, CImageImpl&) { a.ThresholdAboveInt(1000, -3); },
         Map<T>([=](T s) { return s > 1000 ? argument(-3) : s; }, false)},
        {"ThresholdBelowInt 100 0", [](CImageImpl& a, CImageImpl&) { a.ThresholdBelowInt(100, 0); },
         Map<T>([](T s) { return s <= 100 ? T(0) : s; }, false)},
        {"ThresholdBelowInt F 9", [](CImageImpl& a, CImageImpl&) { a.ThresholdBelowInt(F, 9); },
         Map<T>([](T s) { return s < F ? T(9) : s; }, false)},
        {"ThresholdAboveDouble 0.5 0.1", [](CImageImpl& a, CImageImpl&) { a.ThresholdAboveDouble(0.5, 0.1); },
         Map<T>([](T s) { return s > F / 2 ? T(I(0.1 * F)) : s; }, false)},
        {"ThresholdBelowDouble -1 2", [](CImageImpl& a, CImageImpl&) { a.ThresholdBelowDouble(-1.0, 2.0); },
         Map<T>([](T s) { return s <= 0 ? T(F) : s; }, false)},
        {"SubtractInverseInt 200", [](CImageImpl& a, CImageImpl&) { a.SubtractInverseInt(200); },
         Map<T>([](T s) { return Saturate<T>(200.0 - s); }, false)},
        {"Add", [](CImageImpl& a, CImageImpl& b) { a.Add(&b); },
         Pair<T>([](T s, T o) { return Saturate<T>(double(s) + o); }, false, false)},
        {"Subtract", [](CImageImpl& a, CImageImpl& b) { a.Subtract(&b); },
         Pair<T>([](T s, T o) { return Saturate<T>(double(s) - o); }, false, false)},
        {"Multiply", [](CImageImpl& a, CImageImpl& b) { a.Multiply(&b); },
         Pair<T>([](T s, T o) { return Saturate<T>(RoundEven(double(s) * o, double(F))); }, false, false)},
        {"And", [](CImageImpl& a, CImageImpl& b) { a.And(&b); },
         OnLogicRegion<T>([](bool w) { return Pair<T>([](T s, T o) { return T(s & o); }, w, true); })},
        {"Or", [](CImageImpl& a, CImageImpl& b) { a.Or(&b); },
         OnLogicRegion<T>([](bool w) { return Pair<T>([](T s, T o) { return T(s | o); }, w, true); })},
        {"Xor", [](CImageImpl& a, CImageImpl& b) { a.Xor(&b); },
         OnLogicRegion<T>([](bool w) { return Pair<T>([](T s, T o) { return T(s ^ o); }, w, true); })},
        {"Nand", [](CImageImpl& a, CImageImpl& b) { a.Nand(&b); },
         OnLogicRegion<T>([](bool w) { return Pair<T>([](T s, T o) { return T(~(s & o)); }, w, true); })},
        {"Nor", [](CImageImpl& a, CImageImpl& b) { a.Nor(&b); },
         OnLogicRegion<T>([](bool w) { return Pair<T>([](T s, T o) { return T(~(s | o)); }, w, true); })},
        {"Xnor", [](CImageImpl& a, CImageImpl& b) { a.Xnor(&b); },
         OnLogicRegion<T>([](bool w) { return Pair<T>([](T s, T o) { return T(~(s ^ o)); }, w, true); })},
        {"Not", [](CImageImpl& a, CImageImpl&) { a.Not(); }, Map<T>(invert, true, true)},
        {"Sqr", [](CImageImpl& a, CImageImpl&) { a.Sqr(); },
         OnLogicRegion<T>([](bool w) {
             return Map<T>([](T s) { return Saturate<T>(RoundEven(double(s) * s, 65536.0)); }, w);
         })},
        {"Abs", [](CImageImpl& a, CImageImpl&) { a.Abs(); },
         OnLogicRegion<T>([](bool w) { return Map<T>([](T s) { return Saturate<T>(std::abs(double(s))); }, w, true); })},
    };
    if constexpr (std::is_signed_v<T>) {
        cases.push_back({"SubtractAbsolute", [](CImageImpl& a, CImageImpl& b) { a.SubtractAbsolute(&b); },
                         Pair<T>([](T s, T o) { return Saturate<T>(std::abs(double(Saturate<T>(double(s) - o)))); },
                                 false, false)});
        // One pass below the low bound (not up to it) on one and three
        // channels; four channels go through the two thresholds.
        cases.push_back({"ThresholdOutsideInt", [](CImageImpl& a, CImageImpl&) { a.ThresholdOutsideInt(50, 1, 200, 250); },
                         Map<T>([=](T s) {
                             if (channels == 4)
                                 s = s <= 50 ? T(1) : s;
                             else if (s < 50)
                                 return T(1);
                             return s > 200 ? T(250) : s;
                         }, false)});
    } else {
        cases.push_back({"SubtractAbsolute", [](CImageImpl& a, CImageImpl& b) { a.SubtractAbsolute(&b); },
                         Pair<T>([](T s, T o) { return T(std::abs(double(s) - o)); }, false, true)});
        cases.push_back({"Sqrt", [](CImageImpl& a, CImageImpl&) { a.Sqrt(); },
                         OnLogicRegion<T>([](bool w) {
                             return Map<T>([](T s) { return Saturate<T>(std::nearbyint(std::sqrt(double(s)) * 256.0)); }, w);
                         })});
        cases.push_back({"ThresholdOutsideInt", [](CImageImpl& a, CImageImpl&) { a.ThresholdOutsideInt(50, 1, 200, 250); },
                         Map<T>([](T s) {
                             s = s <= 50 ? T(1) : s;
                             return s > 200 ? T(250) : s;
                         }, false)});
    }
    for (Case<T>& c : Comparisons<T>())
        cases.push_back(c);
    return cases;
}

// Float: the scalar and monadic operations on the whole image.
std::vector<Case<float>> FloatCases()
{
    using T = float;
    const auto whole = [](std::function<T(T)> f) { return Map<T>(f, true); };
    constexpr T kMargin = std::numeric_limits<T>::min();
    std::vector<Case<T>> cases = {
        {"SetDouble 0.25", [](CImageImpl& a, CImageImpl&) { a.SetDouble(0.25); }, whole([](T) { return T(0.25); })},
        {"SetInt 3", [](CImageImpl& a, CImageImpl&) { a.SetInt(3); }, whole([](T) { return T(3); })},
        {"AddDouble 0.3", [](CImageImpl& a, CImageImpl&) { a.AddDouble(0.3); }, whole([](T s) { return s + T(0.3); })},
        {"AddDouble -0.25", [](CImageImpl& a, CImageImpl&) { a.AddDouble(-0.25); },
         whole([](T s) { return s - T(0.25); })},
        {"AddInt 2", [](CImageImpl& a, CImageImpl&) { a.AddInt(2); }, whole([](T s) { return s + T(2); })},
        {"SubtractDouble 0.5", [](CImageImpl& a, CImageImpl&) { a.SubtractDouble(0.5); },
         whole([](T s) { return s - T(0.5); })},
        {"MultiplyDouble 3", [](CImageImpl& a, CImageImpl&) { a.MultiplyDouble(3.0); }, whole([](T s) { return s * T(3); })},
        {"MultiplyDouble -1", [](CImageImpl& a, CImageImpl&) { a.MultiplyDouble(-1.0); },
         whole([](T s) { return -s + T(1); })},
        {"MultiplyDouble -0.5", [](CImageImpl& a, CImageImpl&) { a.MultiplyDouble(-0.5); },
         whole([](T s) { return s * T(-0.5) + T(0.5); })},
        {"DivideDouble 4", [](CImageImpl& a, CImageImpl&) { a.DivideDouble(4.0); }, whole([](T s) { return s * T(0.25); })},
        {"MaxDouble 0.5", [](CImageImpl& a, CImageImpl&) { a.MaxDouble(0.5); },
         whole([](T s) { return std::max(s, T(0.5)); })},
        {"MinDouble 2", [](CImageImpl& a, CImageImpl&) { a.MinDouble(2.0); }, whole([](T s) { return std::min(s, T(1)); })},
        {"ThresholdAboveDouble 0.5 -1", [](CImageImpl& a, CImageImpl&) { a.ThresholdAboveDouble(0.5, -1.0); },
         whole([](T s) { return s > T(0.5) ? T(-1) : s; })},
        {"ThresholdBelowDouble 0 7", [](CImageImpl& a, CImageImpl&) { a.ThresholdBelowDouble(0.0, 7.0); },
         whole([=](T s) { return s < kMargin ? T(7) : s; })},
        {"ThresholdOutsideDouble", [](CImageImpl& a, CImageImpl&) { a.ThresholdOutsideDouble(0.25, 0.0, 0.75, 1.0); },
         whole([](T s) { return s < T(0.25) ? T(0) : s > T(0.75) ? T(1) : s; })},
        {"ThresholdBelowInt 1 0", [](CImageImpl& a, CImageImpl&) { a.ThresholdBelowInt(1, 0); },
         whole([](T s) { return s < T(1) ? T(0) : s; })},
        {"Add", [](CImageImpl& a, CImageImpl& b) { a.Add(&b); }, Pair<T>([](T s, T o) { return s + o; }, false, false)},
        {"Subtract", [](CImageImpl& a, CImageImpl& b) { a.Subtract(&b); },
         Pair<T>([](T s, T o) { return s - o; }, false, false)},
        {"SubtractAbsolute", [](CImageImpl& a, CImageImpl& b) { a.SubtractAbsolute(&b); },
         Pair<T>([](T s, T o) { return std::abs(s - o); }, false, false)},
        {"Multiply", [](CImageImpl& a, CImageImpl& b) { a.Multiply(&b); },
         Pair<T>([](T s, T o) { return s * o; }, false, false)},
        {"Square", [](CImageImpl& a, CImageImpl&) { a.Sqr(); }, whole([](T s) { return s * s; })},
        {"Abs", [](CImageImpl& a, CImageImpl&) { a.Abs(); }, Map<T>([](T s) { return std::abs(s); }, true, true)},
        {"Not", [](CImageImpl& a, CImageImpl&) { a.Not(); }, Map<T>([](T s) { return T(1) - s; }, false)},
        {"And does nothing", [](CImageImpl& a, CImageImpl& b) { a.And(&b); }, Map<T>([](T s) { return s; }, true)},
        {"Xnor does nothing", [](CImageImpl& a, CImageImpl& b) { a.Xnor(&b); }, Map<T>([](T s) { return s; }, true)},
    };
    for (Case<T>& c : Comparisons<T>())
        cases.push_back(c);
    return cases;
}

class WideArithmetic : public ::testing::Test {
protected:
    ImageServices services;

    template <class T>
    void CheckEveryCase(std::int32_t pixelModel, std::uint32_t seed)
    {
        std::mt19937 random(seed);
        for (const std::int32_t colorModel : {COLOR_MODEL_BW, COLOR_MODEL_BGR, COLOR_MODEL_RGBA}) {
            const std::int32_t channels = colorModel == COLOR_MODEL_BW ? 1 : colorModel == COLOR_MODEL_BGR ? 3 : 4;
            std::vector<Case<T>> cases;
            if constexpr (std::is_floating_point_v<T>)
                cases = FloatCases();
            else
                cases = IntegerCases<T>(channels);
            for (const Shape& shape : ReferenceShapes())
                for (const bool otherOwnRoi : {false, true})
                    for (const Case<T>& c : cases) {
                        counted<CImageImpl> a = services.NewImage(colorModel, pixelModel, shape.width, shape.height);
                        counted<CImageImpl> b = services.NewImage(colorModel, pixelModel, shape.width, shape.height);
                        RandomiseAs<T>(*a, random);
                        RandomiseAs<T>(*b, random);
                        a->SetRoi(shape.roi);
                        if (otherOwnRoi)
                            b->SetRoi({0, 0, shape.roi.width, shape.roi.height});
                        const SamplesOf<T> other = ReadAs<T>(*b);
                        SamplesOf<T> expected = ReadAs<T>(*a);
                        c.operation(*a, *b);
                        c.reference(expected, other, {channels, RoiOf(*a)});
                        EXPECT_EQ(Difference(expected, ReadAs<T>(*a), 1e-6), "")
                            << c.name << " pixel model " << pixelModel << " colour model " << colorModel << " "
                            << shape.width << "x" << shape.height << " roi " << shape.roi.x << "," << shape.roi.y
                            << " other roi " << otherOwnRoi;
                        EXPECT_EQ(ReadAs<T>(*b), other) << c.name;
                    }
        }
    }
};

TEST_F(WideArithmetic, UnsignedOperationsMatchTheirReferenceLoops)
{
    CheckEveryCase<std::uint16_t>(PIXEL_MODEL_16U, 310);
}

TEST_F(WideArithmetic, SignedOperationsMatchTheirReferenceLoops)
{
    CheckEveryCase<std::int16_t>(PIXEL_MODEL_16S, 311);
}

TEST_F(WideArithmetic, FloatOperationsMatchTheirReferenceLoops) { CheckEveryCase<float>(PIXEL_MODEL_32F, 312); }

// The worked values of the rules, on one-channel pixels (three-channel where
// the row says so); samples as the type's integers, or float values.
TEST_F(WideArithmetic, WorkedValues)
{
    struct Row {
        const char* name;
        std::int32_t pixelModel, colorModel;
        std::function<void(CImageImpl&)> operation;
        std::vector<double> before, after;
    };
    const std::int32_t u = PIXEL_MODEL_16U, s = PIXEL_MODEL_16S, f = PIXEL_MODEL_32F, bw = COLOR_MODEL_BW,
                       rgb = COLOR_MODEL_RGB;
    const Row rows[] = {
        {"AddInt 0 leaves it", u, bw, [](CImageImpl& i) { i.AddInt(0); }, {0, 7, 65535}, {0, 7, 65535}},
        {"AddInt -5 subtracts 5", u, bw, [](CImageImpl& i) { i.AddInt(-5); }, {0, 7, 65535}, {0, 2, 65530}},
        {"AddInt 70000 adds 65535", u, bw, [](CImageImpl& i) { i.AddInt(70000); }, {0, 1, 9}, {65535, 65535, 65535}},
        {"SetInt -7 on one channel sets 0", s, bw, [](CImageImpl& i) { i.SetInt(-7); }, {5, 5, 5}, {0, 0, 0}},
        {"SetInt -7 on three channels sets -7", s, rgb, [](CImageImpl& i) { i.SetInt(-7); }, {5, 5, 5}, {-7, -7, -7}},
        {"AddDouble 0.5 adds 16383 (16s)", s, bw, [](CImageImpl& i) { i.AddDouble(0.5); }, {0, -100, 20000},
         {16383, 16283, 32767}},
        {"AddDouble 0.5 adds 32767 (16u)", u, bw, [](CImageImpl& i) { i.AddDouble(0.5); }, {0, 1, 40000},
         {32767, 32768, 65535}},
        {"MultiplyInt F leaves it", u, bw, [](CImageImpl& i) { i.MultiplyInt(65535); }, {1, 2, 3}, {1, 2, 3}},
        {"MultiplyInt 2F is x35/32", u, bw, [](CImageImpl& i) { i.MultiplyInt(131070); }, {32, 64, 65535},
         {35, 70, 65535}},
        {"MultiplyInt -F turns s into F - s", u, bw, [](CImageImpl& i) { i.MultiplyInt(-65535); }, {0, 10, 65535},
         {65535, 65525, 0}},
        {"MultiplyDouble 0.5 halves 16s", s, bw, [](CImageImpl& i) { i.MultiplyDouble(0.5); }, {1000, -1000, 32767},
         {500, -500, 16383}},
        {"DivideInt 0 sets F (16s)", s, bw, [](CImageImpl& i) { i.DivideInt(0); }, {0, -5, 3}, {32767, 32767, 32767}},
        {"DivideInt 2F halves 16s", s, bw, [](CImageImpl& i) { i.DivideInt(65534); }, {1000, -1000, 32767},
         {500, -500, 16383}},
        {"ThresholdBelowInt 100 0", u, bw, [](CImageImpl& i) { i.ThresholdBelowInt(100, 0); }, {100, 101, 0},
         {0, 101, 0}},
        {"Sqrt keeps F", u, bw, [](CImageImpl& i) { i.Sqrt(); }, {0, 4, 65535}, {0, 512, 65535}},
        {"Float AddDouble -0.25 subtracts once", f, bw, [](CImageImpl& i) { i.AddDouble(-0.25); }, {0, 0.5, 1},
         {-0.25, 0.25, 0.75}},
        {"Float MultiplyDouble -1 is 1 - v", f, bw, [](CImageImpl& i) { i.MultiplyDouble(-1.0); }, {0, 0.25, 1},
         {1, 0.75, 0}},
        {"Float ThresholdBelowDouble 0.5 takes samples below it", f, bw,
         [](CImageImpl& i) { i.ThresholdBelowDouble(0.5, 9.0); }, {0.25, 0.5, 0.75}, {9, 0.5, 0.75}},
    };
    const auto read = [](CImageImpl& image) {
        std::vector<double> values;
        if (image.GetPixelModel() == PIXEL_MODEL_16U)
            for (auto v : ReadAs<std::uint16_t>(image).values)
                values.push_back(v);
        else if (image.GetPixelModel() == PIXEL_MODEL_16S)
            for (auto v : ReadAs<std::int16_t>(image).values)
                values.push_back(v);
        else
            for (auto v : ReadAs<float>(image).values)
                values.push_back(v);
        return values;
    };
    const auto write = [](CImageImpl& image, const std::vector<double>& values) {
        const auto fill = [&]<class T>(T) {
            SamplesOf<T> samples = ReadAs<T>(image);
            for (std::size_t i = 0; i < samples.values.size(); ++i)
                samples.values[i] = static_cast<T>(values[i % values.size()]);
            WriteAs(image, samples);
        };
        if (image.GetPixelModel() == PIXEL_MODEL_16U)
            fill(std::uint16_t{});
        else if (image.GetPixelModel() == PIXEL_MODEL_16S)
            fill(std::int16_t{});
        else
            fill(float{});
    };
    for (const Row& row : rows) {
        counted<CImageImpl> image = services.NewImage(row.colorModel, row.pixelModel, row.colorModel == bw ? 3 : 1, 1);
        write(*image, row.before);
        row.operation(*image);
        EXPECT_EQ(read(*image), row.after) << row.name;
    }
}

// Multiplying two 16s images: this × other / 32767.
TEST_F(WideArithmetic, SignedProducts)
{
    counted<CImageImpl> a = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 2, 1);
    counted<CImageImpl> b = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 2, 1);
    WriteAs(*a, SamplesOf<std::int16_t>{2, 1, 1, {32767, 16384}});
    WriteAs(*b, SamplesOf<std::int16_t>{2, 1, 1, {32767, 32767}});
    a->Multiply(b.get());
    EXPECT_EQ(ReadAs<std::int16_t>(*a).values, (std::vector<std::int16_t>{32767, 16384}));
}

// One-channel comparisons give only 0 and the full scale; three- and
// four-channel ones as well, also at a difference of one, alpha kept.
TEST_F(WideArithmetic, ComparisonsGiveMasksOfZeroAndFullScale)
{
    struct Row {
        const char* name;
        void (CImageImpl::*operation)(IDatatype*);
        bool atMinus2, atMinus1, at0, atPlus1, atPlus2;  // this = other + difference
    };
    const Row rows[] = {
        {"Greater", &CImageImpl::CompareGreater, 0, 0, 0, 1, 1},
        {"GreaterEqual", &CImageImpl::CompareGreaterEqual, 0, 0, 1, 1, 1},
        {"Equal", &CImageImpl::CompareEqual, 0, 0, 1, 0, 0},
        {"NotEqual", &CImageImpl::CompareNotEqual, 1, 1, 0, 1, 1},
        {"Less", &CImageImpl::CompareLess, 1, 1, 0, 0, 0},
        {"LessEqual", &CImageImpl::CompareLessEqual, 1, 1, 1, 0, 0},
    };
    const auto check = [&]<class T>(T, std::int32_t pixelModel, T step) {
        for (const std::int32_t colorModel : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
            for (const Row& row : rows) {
                counted<CImageImpl> self = services.NewImage(colorModel, pixelModel, 5, 1);
                counted<CImageImpl> other = services.NewImage(colorModel, pixelModel, 5, 1);
                SamplesOf<T> a = ReadAs<T>(*self), b = ReadAs<T>(*other);
                for (std::int32_t x = 0; x < 5; ++x)
                    for (std::int32_t c = 0; c < a.channels; ++c) {
                        b.At(x, 0, c) = static_cast<T>(step * T(c - 1 + (std::is_unsigned_v<T> ? 100 : 0)));  // 16s: negative too
                        a.At(x, 0, c) = static_cast<T>(b.At(x, 0, c) + step * T(x - 2));
                    }
                WriteAs(*self, a);
                WriteAs(*other, b);
                (self.get()->*row.operation)(other.get());
                const SamplesOf<T> result = ReadAs<T>(*self);
                const bool expected[5] = {row.atMinus2, row.atMinus1, row.at0, row.atPlus1, row.atPlus2};
                for (std::int32_t x = 0; x < 5; ++x) {
                    for (std::int32_t c = 0; c < ColourChannels(a.channels); ++c)
                        EXPECT_EQ(double(result.At(x, 0, c)), expected[x] ? double(kF<T>) : 0.0)
                            << row.name << " " << pixelModel << " " << colorModel << " difference " << x - 2;
                    if (a.channels == 4) {
                        EXPECT_EQ(result.At(x, 0, 3), a.At(x, 0, 3)) << row.name << " alpha";
                    }
                }
            }
    };
    check(std::int16_t{}, PIXEL_MODEL_16S, std::int16_t{1});
    check(std::uint16_t{}, PIXEL_MODEL_16U, std::uint16_t{1});
    check(float{}, PIXEL_MODEL_32F, std::numeric_limits<float>::epsilon());
}

// The failures of the rules.
TEST_F(WideArithmetic, Failures)
{
    counted<CImageImpl> floats = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 3, 1);
    counted<CImageImpl> colour = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_32F, 3, 1);
    counted<CImageImpl> four = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_16U, 3, 1);
    counted<CImageImpl> signedFour = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_16S, 3, 1);
    EXPECT_EQ(FailureText([&] { floats->DivideDouble(0.0); }), "Division by zero");
    EXPECT_EQ(FailureText([&] { colour->Exp(); }), "Not implemented yet");
    EXPECT_EQ(FailureText([&] { four->Divide(four.get()); }), "Not implemented yet");
    signedFour->SetInt(2);
    EXPECT_EQ(FailureText([&] { signedFour->Divide(signedFour.get()); }), "");
    EXPECT_EQ(signedFour->GetPixel(0, 0, 0), 1.0 / 32767);
    floats->SetDouble(1.0);
    EXPECT_EQ(FailureText([&] { floats->Exp(); }), "");
    EXPECT_FLOAT_EQ(static_cast<float>(floats->GetPixel(0, 2, 0)), std::exp(1.0f));
}

}  // namespace image_dispatcher_16_32f_arith_test
}  // namespace Qev::testing
