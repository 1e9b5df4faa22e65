#include "kernel/datatypes/time_datatype.h"

#include <gtest/gtest.h>

#include "kernel/datatypes/kernel_scalars_fixture.h"

namespace Qev {
namespace time_datatype_test {

using testing::TextOf;
using testing::ThrownText;
using TimeDatatype = testing::KernelScalarsFixture;

TEST_F(TimeDatatype, TextForm)
{
    const struct {
        const char* text;
        bool ok;
        const char* written;
    } cases[] = {
        {"UNKNOWN", true, "UNKNOWN"},
        {"INFINITE", true, "INFINITE"},
        {"unknown", false, "0"},
        {"-15000000", true, "-15000000"},
        {"+42", true, "42"},
        {"9223372036854775808", false, "0"},
        {"-9223372036854775808", true, "UNKNOWN"},
        {"9223372036854775807", true, "INFINITE"},
        {"1.5", false, "0"},
        {"", false, "0"},
        {nullptr, false, "0"},
    };
    for (const auto& c : cases) {
        auto t = Time(0);
        EXPECT_EQ(t->UnserializeFromText(c.text), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(TextOf(*t), c.written) << (c.text ? c.text : "null");
    }
    auto t = Time(TIME_UNKNOWN);
    auto one = Time(1);
    t->Add(one.get());
    EXPECT_EQ(TextOf(*t), "-9223372036854775807");
}

TEST_F(TimeDatatype, IntegerThresholdsAndComparisonsTakeMilliseconds)
{
    auto t = Time(60000);
    t->ThresholdAboveInt(5, 1);
    EXPECT_EQ(t->GetValue(), 10000);
    auto u = Time(50000);
    u->ThresholdAboveInt(5, 1);
    EXPECT_EQ(u->GetValue(), 50000);
    auto v = Time(0);
    v->ThresholdOutsideInt(10, 50, 20, 0);
    EXPECT_EQ(v->GetValue(), 0);
    auto w = Time(0);
    w->ThresholdBelowInt(10, 50);
    EXPECT_EQ(w->GetValue(), 500000);

    EXPECT_TRUE(Time(20000)->GreaterInt(1));
    EXPECT_TRUE(Time(10000)->LessOrEqualInt(1));
    EXPECT_FALSE(Time(10000)->NotEqualInt(1));
    EXPECT_TRUE(Time(TIME_INFINITE)->GreaterInt(2147483647));
}

TEST_F(TimeDatatype, FloatingComparisonsTakeSecondsOtherOperationsRawTicks)
{
    EXPECT_FALSE(Time(5000000)->GreaterDouble(0.5));
    EXPECT_TRUE(Time(5000000)->GreaterOrEqualDouble(0.5));
    EXPECT_TRUE(Time(-1)->LessDouble(0.0));

    auto t = Time(100);
    t->AddInt(5);
    EXPECT_EQ(t->GetValue(), 105);
    t->MultiplyDouble(2.9);
    EXPECT_EQ(t->GetValue(), 210);
    t->ThresholdAboveDouble(200.0, 7.9);
    EXPECT_EQ(t->GetValue(), 7);
}

TEST_F(TimeDatatype, ArithmeticAndLogicOnTicks)
{
    auto a = Time(10);
    auto b = Time(-30);
    a->SubtractAbsolute(b.get());
    EXPECT_EQ(a->GetValue(), 40);
    auto zero = Time(0);
    EXPECT_EQ(ThrownText([&] { a->Divide(zero.get()); }), "Division by zero.\n");
    EXPECT_EQ(a->GetValue(), 40);
    auto three = Time(3);
    a->Divide(three.get());
    EXPECT_EQ(a->GetValue(), 13);
    a->Nand(three.get());
    EXPECT_EQ(a->GetValue(), 0);

    auto unknown = Time(TIME_UNKNOWN);
    unknown->Abs();
    EXPECT_EQ(unknown->GetValue(), TIME_UNKNOWN);
    auto minusOne = Time(-1);
    EXPECT_EQ(ThrownText([&] { unknown->Divide(minusOne.get()); }), "Integer division overflow.\n");
    EXPECT_EQ(ThrownText([&] { a->Init(reinterpret_cast<IDatatypeInitInfo*>(b.get())); }),
              "Time datatype (Kernel Catalog) does not require InitInfo for its initialization.\n");
}

}  // namespace time_datatype_test
}  // namespace Qev
