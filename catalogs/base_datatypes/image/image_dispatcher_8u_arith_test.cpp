// The 8-bit scalar, threshold, image-with-image, monadic, logic and
// comparison operations: each against a plain loop on random images of one,
// three and four channels (1 × 1, odd widths, ROIs off the origin), and the
// worked values of each rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/base_datatypes/testing/reference_images.h"

namespace Qev::testing {
namespace image_dispatcher_8u_arith_test {

using Byte = std::uint8_t;

struct Context {
    std::int32_t channels;
    ROI_2D_INT roi;       // this image's ROI (after the narrowing to the other's)
    ROI_2D_INT otherRoi;  // the other image's ROI
};

using Reference = std::function<void(Samples& self, const Samples& other, const Context& context)>;

struct Case {
    const char* name;
    std::function<void(CImageImpl& self, CImageImpl& other)> operation;
    Reference reference;
};

std::int32_t ColourChannels(std::int32_t channels) { return channels == 4 ? 3 : channels; }

Byte Saturate(std::int64_t v) { return static_cast<Byte>(std::clamp<std::int64_t>(v, 0, 255)); }

// numerator / denominator rounded to nearest, ties to even.
std::int64_t RoundEven(std::int64_t numerator, std::int64_t denominator)
{
    std::int64_t q = numerator / denominator;
    const std::int64_t r2 = 2 * (numerator % denominator);
    if (r2 > denominator || (r2 == denominator && (q & 1)))
        ++q;
    return q;
}

// The ROI's colour channels (or all) through f.
Reference Scalar(std::function<Byte(Byte)> f, bool allChannels = false)
{
    return [=](Samples& self, const Samples&, const Context& context) {
        const std::int32_t channels = allChannels ? context.channels : ColourChannels(context.channels);
        for (std::int32_t y = context.roi.y; y < context.roi.y + context.roi.height; ++y)
            for (std::int32_t x = context.roi.x; x < context.roi.x + context.roi.width; ++x)
                for (std::int32_t c = 0; c < channels; ++c)
                    self.At(x, y, c) = f(self.At(x, y, c));
    };
}

// Every sample of the layout through f.
Reference Whole(std::function<Byte(Byte)> f, bool allChannels)
{
    return [=](Samples& self, const Samples&, const Context& context) {
        const std::int32_t channels = allChannels ? context.channels : ColourChannels(context.channels);
        for (std::int32_t y = 0; y < self.height; ++y)
            for (std::int32_t x = 0; x < self.width; ++x)
                for (std::int32_t c = 0; c < channels; ++c)
                    self.At(x, y, c) = f(self.At(x, y, c));
    };
}

// The ROI with the other image's samples: at the same place, or (one channel
// only, `ownStart`) from the other's own ROI start.
Reference Pair(std::function<Byte(Byte, Byte)> f, bool allChannels, bool ownStart = false)
{
    return [=](Samples& self, const Samples& other, const Context& context) {
        const std::int32_t channels = allChannels ? context.channels : ColourChannels(context.channels);
        const bool shifted = ownStart && context.channels == 1;
        const std::int32_t dx = shifted ? context.otherRoi.x - context.roi.x : 0;
        const std::int32_t dy = shifted ? context.otherRoi.y - context.roi.y : 0;
        for (std::int32_t y = context.roi.y; y < context.roi.y + context.roi.height; ++y)
            for (std::int32_t x = context.roi.x; x < context.roi.x + context.roi.width; ++x)
                for (std::int32_t c = 0; c < channels; ++c)
                    self.At(x, y, c) = f(self.At(x, y, c), other.At(x + dx, y + dy, c));
    };
}

// Logic: the ROI on one channel, the whole layout on three and four.
Reference Logic(std::function<Byte(Byte, Byte)> f)
{
    return [=](Samples& self, const Samples& other, const Context& context) {
        Context region = context;
        if (context.channels != 1)
            region.roi = {0, 0, self.width, self.height};
        Pair(f, true)(self, other, region);
    };
}

// Monadic: the ROI on one channel, the whole layout (colour channels) on three and four.
Reference Monadic(std::function<Byte(Byte)> f)
{
    return [=](Samples& self, const Samples& other, const Context& context) {
        if (context.channels == 1)
            Scalar(f)(self, other, context);
        else
            Whole(f, false)(self, other, context);
    };
}

Reference Mask(std::function<bool(Byte, Byte)> holds)
{
    return Pair([=](Byte a, Byte b) { return holds(a, b) ? Byte{255} : Byte{0}; }, false);
}

Byte MulC32(Byte s, std::int64_t k) { return Saturate(RoundEven(s * k, 32)); }
Byte MulScale(Byte s, std::int64_t k) { return Saturate(RoundEven(s * k, 255)); }

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"SetInt 300", [](CImageImpl& a, CImageImpl&) { a.SetInt(300); }, Scalar([](Byte) { return Byte{255}; })},
        {"AddInt 300", [](CImageImpl& a, CImageImpl&) { a.AddInt(300); }, Scalar([](Byte s) { return Saturate(s + 255); })},
        {"AddInt 77", [](CImageImpl& a, CImageImpl&) { a.AddInt(77); }, Scalar([](Byte s) { return Saturate(s + 77); })},
        {"AddInt -20", [](CImageImpl& a, CImageImpl&) { a.AddInt(-20); }, Scalar([](Byte s) { return Saturate(s - 20); })},
        {"AddInt 0", [](CImageImpl& a, CImageImpl&) { a.AddInt(0); }, Scalar([](Byte s) { return s; })},
        {"AddInt most negative", [](CImageImpl& a, CImageImpl&) { a.AddInt(-2147483647 - 1); },
         Scalar([](Byte) { return Byte{0}; })},
        {"SubtractInt 40", [](CImageImpl& a, CImageImpl&) { a.SubtractInt(40); }, Scalar([](Byte s) { return Saturate(s - 40); })},
        {"SubtractInt -300", [](CImageImpl& a, CImageImpl&) { a.SubtractInt(-300); }, Scalar([](Byte s) { return Saturate(s + 255); })},
        {"AddDouble 0.3", [](CImageImpl& a, CImageImpl&) { a.AddDouble(0.3); }, Scalar([](Byte s) { return Saturate(s + 76); })},
        {"SubtractDouble 0.5", [](CImageImpl& a, CImageImpl&) { a.SubtractDouble(0.5); },
         Scalar([](Byte s) { return Saturate(s - 127); })},
        {"MultiplyInt 255", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(255); }, Scalar([](Byte s) { return s; })},
        {"MultiplyInt 128", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(128); }, Scalar([](Byte s) { return MulScale(s, 128); })},
        {"MultiplyInt 510", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(510); }, Scalar([](Byte s) { return MulC32(s, 35); })},
        {"MultiplyInt 2805", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(2805); }, Scalar([](Byte s) { return MulC32(s, 64); })},
        {"MultiplyInt huge", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(100000000); },
         Scalar([](Byte s) { return MulC32(s, 255); })},
        {"MultiplyInt -255", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(-255); }, Scalar([](Byte s) { return Byte(255 - s); })},
        {"MultiplyInt -100", [](CImageImpl& a, CImageImpl&) { a.MultiplyInt(-100); },
         Scalar([](Byte s) { return MulScale(Byte(255 - s), 100); })},
        {"MultiplyDouble 0.5", [](CImageImpl& a, CImageImpl&) { a.MultiplyDouble(0.5); },
         Scalar([](Byte s) { return MulScale(s, 127); })},
        {"DivideInt 0", [](CImageImpl& a, CImageImpl&) { a.DivideInt(0); }, Scalar([](Byte) { return Byte{255}; })},
        {"DivideInt 1", [](CImageImpl& a, CImageImpl&) { a.DivideInt(1); }, Scalar([](Byte s) { return MulC32(s, 54); })},
        {"DivideInt 128", [](CImageImpl& a, CImageImpl&) { a.DivideInt(128); }, Scalar([](Byte s) { return MulC32(s, 43); })},
        {"DivideInt 255", [](CImageImpl& a, CImageImpl&) { a.DivideInt(255); }, Scalar([](Byte s) { return s; })},
        {"DivideInt 510", [](CImageImpl& a, CImageImpl&) { a.DivideInt(510); }, Scalar([](Byte s) { return MulScale(s, 127); })},
        {"DivideInt -600", [](CImageImpl& a, CImageImpl&) { a.DivideInt(-600); },
         Scalar([](Byte s) { return MulScale(Byte(255 - s), 108); })},
        {"DivideDouble 0.5", [](CImageImpl& a, CImageImpl&) { a.DivideDouble(0.5); },
         Scalar([](Byte s) { return MulC32(s, (255 - 127) * 223 / 2550 + 32); })},
        {"MaxInt 100", [](CImageImpl& a, CImageImpl&) { a.MaxInt(100); }, Scalar([](Byte s) { return std::max<Byte>(s, 100); })},
        {"MinInt 100", [](CImageImpl& a, CImageImpl&) { a.MinInt(100); }, Scalar([](Byte s) { return std::min<Byte>(s, 100); })},
        {"MaxDouble 0.5", [](CImageImpl& a, CImageImpl&) { a.MaxDouble(0.5); }, Scalar([](Byte s) { return std::max<Byte>(s, 127); })},
        {"MinDouble 2", [](CImageImpl& a, CImageImpl&) { a.MinDouble(2.0); }, Scalar([](Byte s) { return s; })},
        {"ThresholdAboveInt 100 7", [](CImageImpl& a, CImageImpl&) { a.ThresholdAboveInt(100, 7); },
         Scalar([](Byte s) { return s > 100 ? Byte{7} : s; })},
        {"ThresholdBelowInt 10 0", [](CImageImpl& a, CImageImpl&) { a.ThresholdBelowInt(10, 0); },
         Scalar([](Byte s) { return s <= 10 ? Byte{0} : s; })},
        {"ThresholdBelowInt 255 9", [](CImageImpl& a, CImageImpl&) { a.ThresholdBelowInt(255, 9); },
         Scalar([](Byte s) { return s < 255 ? Byte{9} : s; })},
        {"ThresholdOutsideInt", [](CImageImpl& a, CImageImpl&) { a.ThresholdOutsideInt(50, 1, 200, 250); },
         Scalar([](Byte s) { return s <= 50 ? Byte{1} : s > 200 ? Byte{250} : s; })},
        {"ThresholdAboveDouble 1.5 -1", [](CImageImpl& a, CImageImpl&) { a.ThresholdAboveDouble(1.5, -1.0); },
         Scalar([](Byte s) { return s; })},
        {"ThresholdAboveDouble 0.5 0.1", [](CImageImpl& a, CImageImpl&) { a.ThresholdAboveDouble(0.5, 0.1); },
         Scalar([](Byte s) { return s > 127 ? Byte{25} : s; })},
        {"ThresholdOutsideDouble", [](CImageImpl& a, CImageImpl&) { a.ThresholdOutsideDouble(0.2, 0.9, 0.8, 0.0); },
         Scalar([](Byte s) {  // the low rule first, then the high one (229 is above 0.8)
             s = s <= 51 ? Byte{229} : s;
             return s > 204 ? Byte{0} : s;
         })},
        {"SubtractInverseInt 200", [](CImageImpl& a, CImageImpl&) { a.SubtractInverseInt(200); },
         Scalar([](Byte s) { return Saturate(200 - s); })},
        {"SubtractInverseDouble 0.5", [](CImageImpl& a, CImageImpl&) { a.SubtractInverseDouble(0.5); },
         Scalar([](Byte s) { return Saturate(127 - s); })},
        {"Add", [](CImageImpl& a, CImageImpl& b) { a.Add(&b); }, Pair([](Byte s, Byte o) { return Saturate(s + o); }, false, true)},
        {"Subtract", [](CImageImpl& a, CImageImpl& b) { a.Subtract(&b); },
         Pair([](Byte s, Byte o) { return Saturate(s - o); }, false, true)},
        {"SubtractAbsolute", [](CImageImpl& a, CImageImpl& b) { a.SubtractAbsolute(&b); },
         Pair([](Byte s, Byte o) { return Byte(std::abs(s - o)); }, true)},
        {"Multiply", [](CImageImpl& a, CImageImpl& b) { a.Multiply(&b); },
         Pair([](Byte s, Byte o) { return MulScale(s, o); }, false)},
        {"Max", [](CImageImpl& a, CImageImpl& b) { a.Max(&b); }, Pair([](Byte s, Byte o) { return std::max(s, o); }, true)},
        {"Min", [](CImageImpl& a, CImageImpl& b) { a.Min(&b); }, Pair([](Byte s, Byte o) { return std::min(s, o); }, true)},
        {"And", [](CImageImpl& a, CImageImpl& b) { a.And(&b); }, Logic([](Byte s, Byte o) { return Byte(s & o); })},
        {"Or", [](CImageImpl& a, CImageImpl& b) { a.Or(&b); }, Logic([](Byte s, Byte o) { return Byte(s | o); })},
        {"Xor", [](CImageImpl& a, CImageImpl& b) { a.Xor(&b); }, Logic([](Byte s, Byte o) { return Byte(s ^ o); })},
        {"Nand", [](CImageImpl& a, CImageImpl& b) { a.Nand(&b); }, Logic([](Byte s, Byte o) { return Byte(~(s & o)); })},
        {"Nor", [](CImageImpl& a, CImageImpl& b) { a.Nor(&b); }, Logic([](Byte s, Byte o) { return Byte(~(s | o)); })},
        {"Xnor", [](CImageImpl& a, CImageImpl& b) { a.Xnor(&b); }, Logic([](Byte s, Byte o) { return Byte(~(s ^ o)); })},
        {"Not", [](CImageImpl& a, CImageImpl&) { a.Not(); }, Whole([](Byte s) { return Byte(~s); }, true)},
        {"Sqrt", [](CImageImpl& a, CImageImpl&) { a.Sqrt(); },
         Monadic([](Byte s) { return Saturate(std::lround(std::sqrt(double(s)) * 16.0)); })},
        {"Sqr", [](CImageImpl& a, CImageImpl&) { a.Sqr(); }, Monadic([](Byte s) { return Saturate(RoundEven(s * s, 256)); })},
        {"Abs", [](CImageImpl& a, CImageImpl&) { a.Abs(); }, Scalar([](Byte s) { return s; })},
        {"CompareGreater", [](CImageImpl& a, CImageImpl& b) { a.CompareGreater(&b); }, Mask(std::greater<Byte>())},
        {"CompareGreaterEqual", [](CImageImpl& a, CImageImpl& b) { a.CompareGreaterEqual(&b); },
         Mask(std::greater_equal<Byte>())},
        {"CompareEqual", [](CImageImpl& a, CImageImpl& b) { a.CompareEqual(&b); }, Mask(std::equal_to<Byte>())},
        {"CompareNotEqual", [](CImageImpl& a, CImageImpl& b) { a.CompareNotEqual(&b); }, Mask(std::not_equal_to<Byte>())},
        {"CompareLess", [](CImageImpl& a, CImageImpl& b) { a.CompareLess(&b); }, Mask(std::less<Byte>())},
        {"CompareLessEqual", [](CImageImpl& a, CImageImpl& b) { a.CompareLessEqual(&b); }, Mask(std::less_equal<Byte>())},
    };
    return cases;
}

class EightBitArithmetic : public ::testing::Test {
protected:
    ImageServices services;
};

// The other image's ROI is the whole image or a ROI of its own, so the
// one-channel Add and Subtract show where they read it from.
TEST_F(EightBitArithmetic, EveryOperationMatchesItsReferenceLoop)
{
    std::mt19937 random(30);
    for (const std::int32_t colorModel : {COLOR_MODEL_BW, COLOR_MODEL_YUYV, COLOR_MODEL_BGR, COLOR_MODEL_RGBA})
        for (const Shape& shape : ReferenceShapes())
            for (const bool otherOwnRoi : {false, true})
                for (const Case& c : Cases()) {
                    if (colorModel == COLOR_MODEL_YUYV && shape.width == 1)
                        continue;
                    counted<CImageImpl> a = services.NewImage(colorModel, PIXEL_MODEL_8U, shape.width, shape.height);
                    counted<CImageImpl> b = services.NewImage(colorModel, PIXEL_MODEL_8U, shape.width, shape.height);
                    Randomise(*a, random);
                    Randomise(*b, random);
                    a->SetRoi(shape.roi);
                    const ROI_2D_INT layoutRoi = RoiOf(*a);
                    if (otherOwnRoi)
                        b->SetRoi({0, 0, layoutRoi.width, layoutRoi.height});
                    const Samples other = Read(*b);
                    Samples expected = Read(*a);
                    c.operation(*a, *b);
                    // Two-image operations leave this ROI narrowed to the other's.
                    c.reference(expected, other, {a->GetElementChannels(), RoiOf(*a), RoiOf(*b)});
                    EXPECT_EQ(Difference(expected, Read(*a)), "")
                        << c.name << " colour model " << colorModel << " " << shape.width << "x" << shape.height
                        << " roi " << shape.roi.x << "," << shape.roi.y << " other roi " << otherOwnRoi;
                    EXPECT_EQ(Read(*b), other) << c.name;
                }
}

// Division: this / other rounded to nearest (ties to even); four channels do
// not divide, and a zero divisor is reported (the quotient written first).
TEST_F(EightBitArithmetic, DivideByAnImage)
{
    std::mt19937 random(31);
    for (const std::int32_t colorModel : {COLOR_MODEL_BW, COLOR_MODEL_RGB})
        for (const Shape& shape : ReferenceShapes()) {
            counted<CImageImpl> a = services.NewImage(colorModel, PIXEL_MODEL_8U, shape.width, shape.height);
            counted<CImageImpl> b = services.NewImage(colorModel, PIXEL_MODEL_8U, shape.width, shape.height);
            Randomise(*a, random);
            Randomise(*b, random);
            b->MaxInt(1);
            a->SetRoi(shape.roi);
            Samples expected = Read(*a);
            a->Divide(b.get());
            Pair([](Byte s, Byte o) { return Saturate(RoundEven(s, o)); }, false, true)(
                expected, Read(*b), {a->GetElementChannels(), RoiOf(*a), RoiOf(*b)});
            EXPECT_EQ(Difference(expected, Read(*a)), "") << colorModel << " " << shape.width;
        }
    counted<CImageImpl> a = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 1);
    counted<CImageImpl> zero = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 1);
    zero->SetInt(0);
    a->SetInt(9);
    EXPECT_THROW(a->Divide(zero.get()), IException);
    EXPECT_EQ(a->GetPixel(0, 0, 0), 1.0);
    counted<CImageImpl> four = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 3, 1);
    try {
        four->Divide(four.get());
        ADD_FAILURE() << "four channels divided";
    } catch (const IException& e) {
        EXPECT_STREQ(e.GetDescription(), "Not implemented yet");
    }
}

// The worked values of the rules, on one-channel pixels.
TEST_F(EightBitArithmetic, WorkedValues)
{
    struct Row {
        const char* name;
        std::function<void(CImageImpl&)> operation;
        std::vector<Byte> before, after;
    };
    const Row rows[] = {
        {"AddInt 300 adds 255", [](CImageImpl& i) { i.AddInt(300); }, {0, 1, 200}, {255, 255, 255}},
        {"AddInt -20 subtracts 20", [](CImageImpl& i) { i.AddInt(-20); }, {10, 20, 200}, {0, 0, 180}},
        {"MultiplyInt 510 is x35/32", [](CImageImpl& i) { i.MultiplyInt(510); }, {32, 64, 255}, {35, 70, 255}},
        {"MultiplyInt -255 inverts", [](CImageImpl& i) { i.MultiplyInt(-255); }, {0, 10, 255}, {255, 245, 0}},
        {"DivideInt 1 is x54/32", [](CImageImpl& i) { i.DivideInt(1); }, {32, 64, 200}, {54, 108, 255}},
        {"DivideInt 128 is x43/32", [](CImageImpl& i) { i.DivideInt(128); }, {32, 64, 200}, {43, 86, 255}},
        {"DivideInt 0 sets 255", [](CImageImpl& i) { i.DivideInt(0); }, {0, 10, 255}, {255, 255, 255}},
        {"ThresholdBelowInt 10 0", [](CImageImpl& i) { i.ThresholdBelowInt(10, 0); }, {10, 11, 0}, {0, 11, 0}},
        {"ThresholdBelowInt 255 keeps 255", [](CImageImpl& i) { i.ThresholdBelowInt(255, 7); }, {255, 254, 0}, {255, 7, 7}},
        {"ThresholdAboveDouble 1.5 -1 is (255, 0)", [](CImageImpl& i) { i.ThresholdAboveDouble(1.5, -1.0); },
         {255, 254, 0}, {255, 254, 0}},
        {"Sqrt", [](CImageImpl& i) { i.Sqrt(); }, {0, 4, 255}, {0, 32, 255}},
        {"Square 255 is 254", [](CImageImpl& i) { i.Sqr(); }, {255, 16, 0}, {254, 1, 0}},
    };
    for (const Row& row : rows) {
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 1);
        Samples samples = Read(*image);
        samples.values = row.before;
        Write(*image, samples);
        row.operation(*image);
        EXPECT_EQ(Read(*image).values, row.after) << row.name;
    }
}

// Three and four channels compare into masks of 0 and 255 only, also at a
// difference of exactly one; alpha stays as it was.
TEST_F(EightBitArithmetic, MultiChannelComparisonsGiveMasks)
{
    struct Row {
        const char* name;
        void (CImageImpl::*operation)(IDatatype*);
        Byte atMinus2, atMinus1, at0, atPlus1, atPlus2;  // this = other + difference
    };
    const Row rows[] = {
        {"Greater", &CImageImpl::CompareGreater, 0, 0, 0, 255, 255},
        {"GreaterEqual", &CImageImpl::CompareGreaterEqual, 0, 0, 255, 255, 255},
        {"Equal", &CImageImpl::CompareEqual, 0, 0, 255, 0, 0},
        {"NotEqual", &CImageImpl::CompareNotEqual, 255, 255, 0, 255, 255},
        {"Less", &CImageImpl::CompareLess, 255, 255, 0, 0, 0},
        {"LessEqual", &CImageImpl::CompareLessEqual, 255, 255, 255, 0, 0},
    };
    for (const std::int32_t colorModel : {COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
        for (const Row& row : rows) {
            counted<CImageImpl> self = services.NewImage(colorModel, PIXEL_MODEL_8U, 5, 1);
            counted<CImageImpl> other = services.NewImage(colorModel, PIXEL_MODEL_8U, 5, 1);
            Samples a = Read(*self), b = Read(*other);
            for (std::int32_t x = 0; x < 5; ++x)
                for (std::int32_t c = 0; c < a.channels; ++c) {
                    b.At(x, 0, c) = static_cast<Byte>(100 + 10 * c);
                    a.At(x, 0, c) = static_cast<Byte>(b.At(x, 0, c) + x - 2);
                }
            Write(*self, a);
            Write(*other, b);
            (self.get()->*row.operation)(other.get());
            const Samples result = Read(*self);
            const Byte expected[5] = {row.atMinus2, row.atMinus1, row.at0, row.atPlus1, row.atPlus2};
            for (std::int32_t x = 0; x < 5; ++x) {
                for (std::int32_t c = 0; c < ColourChannels(a.channels); ++c)
                    EXPECT_EQ(int{result.At(x, 0, c)}, int{expected[x]}) << row.name << " difference " << x - 2;
                if (a.channels == 4) {
                    EXPECT_EQ(result.At(x, 0, 3), a.At(x, 0, 3)) << row.name << " alpha";
                }
            }
        }
}

}  // namespace image_dispatcher_8u_arith_test
}  // namespace Qev::testing
