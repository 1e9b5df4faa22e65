#include "kernel/datatypes/floating_datatypes.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "kernel/datatypes/kernel_scalars_fixture.h"

namespace Qev {
namespace floating_datatypes_test {

using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;
using FloatingScalars = testing::KernelScalarsFixture;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(RoundToSignificantDigits, Examples)
{
    const struct {
        double x;
        std::int32_t n;
        double expected;
    } cases[] = {
        {3.14159, 3, 3.14}, {1234.5, 2, 1200}, {-0.012345, 2, -0.012}, {2.5, 1, 3},
        {-2.5, 1, -3},      {3.14, 0, 0},      {7, 0, 10},              {0.0, 4, 0},
        {6.28318, 3, 6.28}, {1.0, 400, 1.0},   {5.0, -400, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundToSignificantDigits(c.x, c.n), c.expected) << c.x << " " << c.n;
    EXPECT_FALSE(std::signbit(RoundToSignificantDigits(-0.0, 3)));
    EXPECT_FALSE(std::signbit(RoundToSignificantDigits(-0.0001, 0)));
}

// A value once rounded stays put, at every precision: a physical double read
// from its own text must not move at each turn. At sixteen digits an integer
// quotient used to be nudged to the even neighbour each time; among subnormal
// numbers the unit of the rounding was far from its power of ten.
TEST(RoundToSignificantDigits, RoundingAgainKeepsTheValue)
{
    const double values[] = {
        -8.3711609936428045e298, 8371160993642805, 0.1, 2.0 / 3.0, 9.999999999999999e22, 1e-300,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), 5.9604644775390625e-08,
        6.6445433663366339e-316, 2.59037e-320, -1.5e-305,
    };
    for (double value : values)
        for (std::int32_t n = 1; n <= 18; ++n) {
            const double once = RoundToSignificantDigits(value, n);
            EXPECT_EQ(RoundToSignificantDigits(once, n), once) << value << " at " << n;
        }
    EXPECT_EQ(RoundToSignificantDigits(8371160993642805, 16), 8371160993642805);
    EXPECT_EQ(RoundToSignificantDigits(0.1, 17), 0.1);
    EXPECT_EQ(RoundToSignificantDigits(std::numeric_limits<double>::max(), 16), kInf);
    EXPECT_EQ(RoundToSignificantDigits(6.6445433663366339e-316, 6), 6.64454e-316);
}

TEST_F(FloatingScalars, DoubleTextForm)
{
    EXPECT_EQ(TextOf(*Double(1.0 / 3.0)), "0.33333333333333331");
    EXPECT_EQ(TextOf(*Double(0.1)), "0.10000000000000001");
    EXPECT_EQ(TextOf(*Double(2)), "2");
    EXPECT_EQ(TextOf(*Double(-kInf)), "-inf");

    auto d = Double(4.25);
    EXPECT_TRUE(d->UnserializeFromText(""));
    EXPECT_TRUE(d->UnserializeFromText(nullptr));
    EXPECT_EQ(d->GetValue(), 4.25);
    EXPECT_FALSE(d->UnserializeFromText("1e"));
    EXPECT_EQ(d->GetValue(), 4.25);
    EXPECT_TRUE(d->UnserializeFromText("-INF"));
    EXPECT_EQ(d->GetValue(), -kInf);
    EXPECT_TRUE(d->UnserializeFromText("nan(x)"));
    EXPECT_TRUE(std::isnan(d->GetValue()));

    for (double value : {0.1, -1e-300, 123456789.125, 5e-324}) {
        auto back = Double(0);
        ASSERT_TRUE(back->UnserializeFromText(TextOf(*Double(value)).c_str())) << value;
        EXPECT_EQ(back->GetValue(), value);
    }
}

TEST_F(FloatingScalars, DoubleArithmetic)
{
    auto v = Double(1.5);
    auto o = Double(4.0);
    v->SubtractAbsolute(o.get());
    EXPECT_EQ(v->GetValue(), 2.5);
    v->Divide(o.get());
    EXPECT_EQ(v->GetValue(), 0.625);
    auto zero = Double(-0.0);
    EXPECT_EQ(ThrownText([&] { v->Divide(zero.get()); }), "Division by zero.\n");
    auto nan = Double(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(v->Max(nan.get()));
    EXPECT_FALSE(nan->Min(v.get()));
    EXPECT_EQ(v->GetValue(), 0.625);
    EXPECT_FALSE(v->Less(nan.get()));
}

TEST_F(FloatingScalars, DoubleBinaryFormIsTheIeeeValue)
{
    auto d = Double(1.0);
    EXPECT_EQ(PayloadOf(*d).bytes, std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8));
    testing::BlockHolder seven(std::string("\x00\x00\x00\x00\x00\x00\x1C\x40\xAA", 9));
    EXPECT_TRUE(d->Unserialize(seven.block));
    EXPECT_EQ(d->GetValue(), 7.0);
}

TEST_F(FloatingScalars, PhysicalDoubleTextKeepsItsSignificantDigits)
{
    const struct {
        double value;
        std::int32_t precision;
        const char* text;
    } cases[] = {
        {3.14159, 3, "3.14;3"},       {1234.5, 2, "1200;2"},     {0.012345, 2, "0.012;2"},
        {-0.012345, 2, "-0.012;2"},   {3.14, 0, "0;0"},          {9.99, 2, "10.0;2"},
        {-1234.5, 2, "-1200.0;2"},    {0.0, 3, "0.00;3"},        {kInf, 3, "inf;3"},
        // Below 1 the rounded value's leading zeros count: a value that rounds
        // to zero has none, one that rounds up to the next power of ten one less.
        {1e-300, 0, "0;0"},           {0.0999, 2, "0.10;2"},
        {0.96, 1, "1;1"},
    };
    for (const auto& c : cases) {
        auto d = Physical(c.value, c.precision);
        EXPECT_EQ(TextOf(*d), c.text) << c.value;
        auto back = Physical(0, 1);
        ASSERT_TRUE(back->UnserializeFromText(c.text)) << c.text;
        EXPECT_EQ(back->GetScale(), c.precision) << c.text;
        EXPECT_EQ(back->GetValue(), RoundToSignificantDigits(c.value, c.precision)) << c.text;
    }
    // Any precision a block may carry writes a text.
    auto extreme = Physical(0.5, 1);
    testing::BlockHolder block(
        std::string("\x00\x00\x00\x00\x00\x00\xE0\x3F\x00\x00\x00\x80\x00\x00\x00\x00", 16));
    ASSERT_TRUE(extreme->Unserialize(block.block));
    EXPECT_EQ(extreme->GetScale(), -2147483647 - 1);
    EXPECT_EQ(TextOf(*extreme), "0;-2147483648");

    // What older files hold still reads.
    auto old = Physical(5, 1);
    EXPECT_TRUE(old->UnserializeFromText("0.0;2"));
    EXPECT_EQ(old->GetValue(), 0.0);
    EXPECT_EQ(old->GetScale(), 2);
}

TEST_F(FloatingScalars, PhysicalDoubleTextReading)
{
    auto d = Physical(1.5, 4);
    EXPECT_TRUE(d->UnserializeFromText(""));
    EXPECT_TRUE(d->UnserializeFromText(nullptr));
    EXPECT_FALSE(d->UnserializeFromText("2.5"));
    EXPECT_EQ(d->GetValue(), 1.5);
    EXPECT_FALSE(d->UnserializeFromText("x;3"));
    EXPECT_EQ(d->GetValue(), 1.5);
    EXPECT_FALSE(d->UnserializeFromText("2.5;x"));
    EXPECT_EQ(d->GetValue(), 2.5);
    EXPECT_EQ(d->GetScale(), 4);
}

TEST_F(FloatingScalars, PhysicalDoubleBinaryFormIsExactlySixteenBytes)
{
    auto d = Physical(1.0, 3);
    EXPECT_EQ(PayloadOf(*d).bytes,
              std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F\x03\x00\x00\x00\x00\x00\x00\x00", 16));
    auto e = Physical(0, 1);
    testing::BlockHolder exact(std::string("\x00\x00\x00\x00\x00\x00\x00\x40\x05\x00\x00\x00\x11\x22\x33\x44", 16));
    EXPECT_TRUE(e->Unserialize(exact.block));
    EXPECT_EQ(e->GetValue(), 2.0);
    EXPECT_EQ(e->GetScale(), 5);
    testing::BlockHolder longer(std::string(17, '\0'));
    EXPECT_FALSE(e->Unserialize(longer.block));
    EXPECT_FALSE(e->Unserialize(nullptr));
    EXPECT_EQ(e->GetValue(), 2.0);
}

TEST_F(FloatingScalars, PhysicalDoubleArithmeticTakesTheLowerPrecision)
{
    auto a = Physical(1.2345, 5);
    auto b = Physical(2.1, 2);
    a->Add(b.get());
    EXPECT_DOUBLE_EQ(a->GetValue(), 3.3);
    EXPECT_EQ(a->GetScale(), 2);

    auto two = Physical(2.0, 3);
    auto pi = Physical(3.14159, 6);
    two->Multiply(pi.get());
    EXPECT_DOUBLE_EQ(two->GetValue(), 6.28);
    EXPECT_EQ(two->GetScale(), 3);

    auto x = Physical(1.26, 3);
    auto y = Physical(1.3, 2);
    EXPECT_FALSE(x->Less(y.get()));
    EXPECT_TRUE(y->Max(x.get()) == false);
    auto z = Physical(1.34, 3);
    EXPECT_TRUE(y->Max(z.get()) == false);
    auto w = Physical(1.36, 3);
    EXPECT_TRUE(y->Max(w.get()));
    EXPECT_EQ(y->GetValue(), 1.36);
    EXPECT_EQ(y->GetScale(), 2);

    auto zero = Physical(0, 3);
    EXPECT_EQ(ThrownText([&] { x->Divide(zero.get()); }), "Division by zero.\n");
    EXPECT_EQ(ThrownText([&] { x->DivideDouble(0); }), "Division by zero.\n");
    EXPECT_EQ(ThrownText([&] { zero->DivideInverseDouble(1); }), "Division by zero.\n");
    auto plain = Double(1);
    EXPECT_EQ(ThrownText([&] { x->Add(plain.get()); }), "Invalid type cast.\n");
}

TEST_F(FloatingScalars, PhysicalDoubleScaleAndRoundedOperations)
{
    auto d = Physical(3.14159, 0);
    d->SetScale(0);
    d->SetScale(-1);
    EXPECT_EQ(d->GetScale(), 0);
    EXPECT_EQ(d->GetValue(), 3.14159);
    d->SetScale(2);
    EXPECT_DOUBLE_EQ(d->GetValue(), 3.1);

    auto s = Physical(2.0, 3);
    s->Sqrt();
    EXPECT_DOUBLE_EQ(s->GetValue(), 1.41);
    s->MultiplyDouble(3.0);
    EXPECT_DOUBLE_EQ(s->GetValue(), 4.23);
    s->AddDouble(0.001);
    EXPECT_DOUBLE_EQ(s->GetValue(), 4.231);
    EXPECT_EQ(s->GetScale(), 3);
}

TEST_F(FloatingScalars, PhysicalDoubleCopyAndSwapCarryThePrecision)
{
    auto a = Physical(1.5, 2);
    auto b = Physical(7.25, 4);
    a->Swap(b.get());
    EXPECT_EQ(a->GetValue(), 7.25);
    EXPECT_EQ(a->GetScale(), 4);
    EXPECT_EQ(b->GetScale(), 2);
    b->CopyFrom(a.get());
    EXPECT_EQ(b->GetScale(), 4);
    EXPECT_TRUE(a->IsEqual(b.get()));
    EXPECT_EQ(ThrownText([&] { a->Init(reinterpret_cast<IDatatypeInitInfo*>(b.get())); }),
              "Double datatype (Kernel Catalog) does not require InitInfo for its initialization.\n");
}

}  // namespace floating_datatypes_test
}  // namespace Qev
