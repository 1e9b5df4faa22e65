#include "kernel/datatypes/scalar_mixins.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "kernel/datatypes/kernel_scalars_fixture.h"

namespace Qev {
namespace scalar_mixins_test {

using testing::ThrownText;
using ScalarMixins = testing::KernelScalarsFixture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(ScalarMixins, ArgumentsAreConvertedToTheValueTypeFirst)
{
    auto b = Byte(200);
    b->AddInt(100);
    EXPECT_EQ(b->GetValue(), 44);

    auto i = Int(7);
    i->SubtractInverseInt(10);
    EXPECT_EQ(i->GetValue(), 3);
    i->SetInt(9);
    i->DivideDouble(2.9);
    EXPECT_EQ(i->GetValue(), 4);
    EXPECT_TRUE(Int(2)->GreaterOrEqualDouble(2.9));

    auto d = Double(1.5);
    d->MultiplyInt(3);
    EXPECT_EQ(d->GetValue(), 4.5);
    d->MaxDouble(10.25);
    EXPECT_EQ(d->GetValue(), 10.25);
    d->MinInt(2);
    EXPECT_EQ(d->GetValue(), 2.0);
}

TEST_F(ScalarMixins, DivisionsByAConvertedZeroFailWithoutFullStop)
{
    const char* text = "Division by zero\n";
    EXPECT_EQ(ThrownText([&] { Byte(9)->DivideInt(256); }), text);
    EXPECT_EQ(ThrownText([&] { Byte(9)->DivideDouble(0.5); }), text);
    EXPECT_EQ(ThrownText([&] { Int(9)->DivideDouble(0.5); }), text);
    EXPECT_EQ(ThrownText([&] { Int(0)->DivideInverseInt(5); }), text);
    EXPECT_EQ(ThrownText([&] { Double(1)->DivideDouble(0.0); }), text);
    auto keep = Int(12);
    EXPECT_EQ(ThrownText([&] { keep->DivideInt(0); }), text);
    EXPECT_EQ(keep->GetValue(), 12);
}

TEST_F(ScalarMixins, IntegerThresholdsTestTheNewValueDoubleThresholdsTheOldOne)
{
    auto i = Int(5);
    i->ThresholdOutsideInt(10, 50, 20, 0);
    EXPECT_EQ(i->GetValue(), 0);
    auto j = Int(5);
    j->ThresholdOutsideDouble(10, 50, 20, 0);
    EXPECT_EQ(j->GetValue(), 50);

    auto d = Double(1.0);
    d->ThresholdAboveDouble(1.0, 0.0);
    EXPECT_EQ(d->GetValue(), 1.0);
    d->ThresholdBelowInt(2, -3);
    EXPECT_EQ(d->GetValue(), -3.0);

    auto b = Byte(250);
    b->ThresholdAboveInt(200, 300);
    EXPECT_EQ(b->GetValue(), 44);
}

TEST_F(ScalarMixins, MonadicOperations)
{
    auto b = Byte(16);
    b->Sqr();
    EXPECT_EQ(b->GetValue(), 0);
    auto i = Int(17);
    i->Sqrt();
    EXPECT_EQ(i->GetValue(), 4);
    auto d = Double(-0.0);
    d->Abs();
    EXPECT_FALSE(std::signbit(d->GetValue()));
    d->SetValue(0.0);
    d->Exp();
    EXPECT_EQ(d->GetValue(), 1.0);
}

TEST_F(ScalarMixins, DoublesThatDoNotFitTheIntegerRaiseAndKeepTheValue)
{
    const char* text = "The value does not fit in the integer datatype.\n";
    auto negative = Int(-4);
    EXPECT_EQ(ThrownText([&] { negative->Sqrt(); }), text);
    EXPECT_EQ(negative->GetValue(), -4);
    auto large = Int(100);
    EXPECT_EQ(ThrownText([&] { large->Exp(); }), text);
    EXPECT_EQ(ThrownText([&] { large->SetDouble(kNaN); }), text);
    EXPECT_EQ(ThrownText([&] { large->AddDouble(std::numeric_limits<double>::infinity()); }), text);
    EXPECT_EQ(ThrownText([&] { large->GreaterDouble(3e9); }), text);
    EXPECT_EQ(ThrownText([&] { Byte(1)->SetDouble(-3e9); }), text);
    EXPECT_EQ(ThrownText([&] { Time(1)->MultiplyDouble(1e19); }), text);
    EXPECT_EQ(large->GetValue(), 100);
    // The edges of the range still convert.
    large->SetDouble(-2147483648.9);
    EXPECT_EQ(large->GetValue(), -2147483647 - 1);
    large->SetDouble(2147483647.9);
    EXPECT_EQ(large->GetValue(), 2147483647);
}

TEST_F(ScalarMixins, ComparisonsRestOnByteWiseEqualityAndLess)
{
    auto minusZero = Double(-0.0);
    auto zero = Double(0.0);
    EXPECT_TRUE(minusZero->Greater(zero.get()));
    EXPECT_TRUE(minusZero->NotEqual(zero.get()));

    auto nan = Double(kNaN);
    auto five = Double(5.0);
    auto otherNan = Double(kNaN);
    EXPECT_TRUE(nan->GreaterOrEqual(five.get()));
    EXPECT_FALSE(nan->LessOrEqual(five.get()));
    EXPECT_TRUE(five->Greater(nan.get()));
    EXPECT_FALSE(nan->NotEqual(otherNan.get()));

    struct Case {
        std::int32_t v, o;
        bool greater, greaterOrEqual, notEqual, less, lessOrEqual;
    };
    const Case cases[] = {
        {1, 2, false, false, true, true, true},
        {2, 2, false, true, false, false, true},
        {3, 2, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        auto v = Int(c.v);
        auto o = Int(c.o);
        EXPECT_EQ(v->Greater(o.get()), c.greater);
        EXPECT_EQ(v->GreaterOrEqual(o.get()), c.greaterOrEqual);
        EXPECT_EQ(v->NotEqual(o.get()), c.notEqual);
        EXPECT_EQ(v->Less(o.get()), c.less);
        EXPECT_EQ(v->LessOrEqual(o.get()), c.lessOrEqual);
    }
    // Another class with the same bytes counts as equal, so Greater needs no cast.
    auto b = Byte(7);
    auto otherByte = Make<IBool>("bool");
    otherByte->SetValue(true);
    auto one = Byte(1);
    EXPECT_FALSE(one->Greater(otherByte.get()));
    EXPECT_EQ(ThrownText([&] { b->Greater(otherByte.get()); }), "Invalid type cast.\n");
}

TEST_F(ScalarMixins, ByteComparesWithConvertedArguments)
{
    auto b = Byte(44);
    EXPECT_FALSE(b->NotEqualInt(300));
    EXPECT_TRUE(b->LessOrEqualDouble(44.9));
    EXPECT_TRUE(b->GreaterInt(-250));  // -250 is 6 as a byte
}

}  // namespace scalar_mixins_test
}  // namespace Qev
