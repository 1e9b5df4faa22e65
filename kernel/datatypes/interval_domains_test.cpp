#include "kernel/datatypes/interval_domains.h"

#include <limits>

#include <gtest/gtest.h>

#include "kernel/datatypes/kernel_scalars_fixture.h"

namespace Qev {
namespace interval_domains_test {

using testing::Held;
using testing::TextOf;
using testing::ThrownText;

class IntervalDomains : public testing::KernelScalarsFixture {
protected:
    Held<IIntDomain> IntDomain() { return Held<IIntDomain>(services.MakeObject<CIntDomainImpl>()); }
    Held<IDoubleDomain> DoubleDomain() { return Held<IDoubleDomain>(services.MakeObject<CDoubleDomainImpl>()); }
};

TEST_F(IntervalDomains, TextForms)
{
    EXPECT_EQ(TextOf(*IntDomain()), "0;0;0;0");
    auto i = IntDomain();
    i->SetMin(0, true);
    i->SetMax(100, false);
    EXPECT_EQ(TextOf(*i), "0;1;100;2");
    auto d = DoubleDomain();
    d->SetBounds(-1, 1, 0.1, 1);
    EXPECT_EQ(TextOf(*d), "-1;1;0.10000000000000001;1");

    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"-5;1;5;1", true}, {"0;1;10", false}, {"0;1;ten;1", false}, {"0;1;1;1;1", false},
                 {"", false},        {nullptr, false},  {"1.5;1;2;1", false}};
    for (const auto& c : cases) {
        auto domain = IntDomain();
        domain->SetBounds(7, 1, 8, 2);
        EXPECT_EQ(domain->UnserializeFromText(c.text), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(TextOf(*domain), c.ok ? c.text : "7;1;8;2");
    }
    auto fromText = DoubleDomain();
    EXPECT_TRUE(fromText->UnserializeFromText("1.5;2;inf;0"));
    EXPECT_TRUE(fromText->IsMinExclusive());
    EXPECT_FALSE(fromText->HasMax());
}

TEST_F(IntervalDomains, BoundAccessors)
{
    auto d = IntDomain();
    EXPECT_FALSE(d->HasMin());
    EXPECT_TRUE(d->IsMinInclusive());
    d->SetMin(3, true);
    d->ClearMin();
    std::int32_t minimum = 0, minimumKind = 9, maximum = 0, maximumKind = 9;
    d->GetBounds(&minimum, &minimumKind, &maximum, &maximumKind);
    EXPECT_EQ(minimum, 3);
    EXPECT_EQ(minimumKind, 0);
    EXPECT_FALSE(d->HasMin());
    d->SetBounds(1, 7, 2, 2);
    EXPECT_TRUE(d->HasMin());
    EXPECT_TRUE(d->IsMinInclusive());
    EXPECT_TRUE(d->IsMaxExclusive());
    EXPECT_EQ(d->GetMinKind(), 7);
}

TEST_F(IntervalDomains, IntDomainIgnoresTheBoundKind)
{
    auto domain = IntDomain();
    auto all = IntDomain();
    domain->SetMin(0, false);
    domain->SetMax(10, true);
    const struct {
        std::int32_t value;
        bool valid;
        std::int32_t clamped;
    } cases[] = {{0, true, 0}, {-1, false, 0}, {10, true, 10}, {11, false, 10}, {5, true, 5}};
    for (const auto& c : cases) {
        auto v = Int(c.value);
        EXPECT_TRUE(all->IsValid(v.get()));
        EXPECT_EQ(domain->IsValid(v.get()), c.valid) << c.value;
        domain->Clamp(v.get());
        EXPECT_EQ(v->GetValue(), c.clamped) << c.value;
    }
    auto inverted = IntDomain();
    inverted->SetBounds(10, 1, 0, 1);
    auto v = Int(5);
    inverted->Clamp(v.get());
    EXPECT_EQ(v->GetValue(), 0);
    auto d = Double(1);
    EXPECT_EQ(ThrownText([&] { domain->IsValid(d.get()); }), "Invalid type cast.\n");
}

TEST_F(IntervalDomains, DoubleDomainShiftsExclusiveBoundsByTheEpsilon)
{
    const double epsilon = std::numeric_limits<double>::epsilon();
    auto unit = DoubleDomain();
    unit->SetBounds(0, 1, 1, 1);
    auto one = Double(1);
    EXPECT_TRUE(unit->IsValid(one.get()));
    auto above = Double(1.0000001);
    EXPECT_FALSE(unit->IsValid(above.get()));
    unit->Clamp(above.get());
    EXPECT_EQ(above->GetValue(), 1.0);

    auto open = DoubleDomain();
    open->SetBounds(0, 2, 1, 2);
    auto two = Double(2);
    open->Clamp(two.get());
    EXPECT_EQ(two->GetValue(), 1 - epsilon);
    auto minus = Double(-5);
    open->Clamp(minus.get());
    EXPECT_EQ(minus->GetValue(), epsilon);
    auto zero = Double(0);
    EXPECT_FALSE(open->IsValid(zero.get()));

    auto far = DoubleDomain();
    far->SetMin(1000, false);
    auto thousand = Double(1000);
    EXPECT_TRUE(far->IsValid(thousand.get()));

    auto nan = Double(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(unit->IsValid(nan.get()));
    unit->Clamp(nan.get());
    EXPECT_TRUE(std::isnan(nan->GetValue()));
}

TEST_F(IntervalDomains, CopyAndBinaryForm)
{
    auto a = IntDomain();
    a->SetBounds(-3, 1, 9, 2);
    auto b = IntDomain();
    b->CopyFrom(a.get());
    EXPECT_EQ(TextOf(*b), "-3;1;9;2");
    EXPECT_TRUE(a->IsEqual(b.get()));
    EXPECT_EQ(testing::PayloadOf(*a).bytes, "-3;1;9;2");
    auto d = DoubleDomain();
    EXPECT_EQ(ThrownText([&] { d->CopyFrom(a.get()); }), "Invalid type cast.\n");
}

}  // namespace interval_domains_test
}  // namespace Qev
