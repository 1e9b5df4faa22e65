#include "kernel/datatypes/date_datatypes.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "kernel/datatypes/kernel_scalars_fixture.h"

namespace Qev {
namespace date_datatypes_test {

using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

class DateDatatypes : public testing::KernelScalarsFixture {
protected:
    testing::Held<IDate> Date(std::int32_t y, std::int32_t m, std::int32_t d)
    {
        auto date = Make<IDate>("date");
        const DATE_VALUE value{y, m, d};
        date->SetValue(&value);
        return date;
    }
    testing::Held<IDateTime> DateTime(std::int32_t y, std::int32_t m, std::int32_t d, TIME ticks)
    {
        auto dateTime = Make<IDateTime>("datetime");
        const DATETIME_VALUE value{y, m, d, 0, ticks};
        dateTime->SetValue(&value);
        return dateTime;
    }
    static std::string WriteError(ISerialize& object)
    {
        try {
            TextOf(object);
        } catch (const std::out_of_range& e) {
            return e.what();
        }
        return {};
    }
};

constexpr TIME kSecond = 10000000;

TEST_F(DateDatatypes, DateText)
{
    EXPECT_EQ(TextOf(*Date(2014, 2, 3)), "20140203");
    EXPECT_EQ(TextOf(*Date(2012, 2, 29)), "20120229");
    EXPECT_EQ(TextOf(*Date(10000, 1, 1)), "100000101");
    EXPECT_EQ(TextOf(*Make<IDate>("date")), "19700101");
    // Every date of the range, the year 10000 too, reads back from its text.
    for (const DATE_VALUE value : {DATE_VALUE{1400, 1, 1}, DATE_VALUE{9999, 12, 31}, DATE_VALUE{10000, 1, 1},
                                   DATE_VALUE{10000, 12, 31}}) {
        auto back = Date(2000, 6, 15);
        ASSERT_TRUE(back->UnserializeFromText(TextOf(*Date(value.year, value.month, value.day)).c_str()));
        EXPECT_EQ(back->GetValue()->year, value.year);
        EXPECT_EQ(back->GetValue()->month, value.month);
        EXPECT_EQ(back->GetValue()->day, value.day);
    }

    const struct {
        const char* text;
        bool ok;
        DATE_VALUE value;
    } cases[] = {
        {"20120229", true, {2012, 2, 29}}, {"20140203extra", true, {2014, 2, 3}},
        {"20130229", false, {}},           {"2014020", false, {}},
        {"2014x203", false, {}},           {"13990101", false, {}},
        {"100000101", true, {10000, 1, 1}}, {"100001231xyz", true, {10000, 12, 31}},
        {"10000", false, {}},              {"10001010", false, {}},
        {"139901011", false, {}},          {"", false, {}},
        {nullptr, false, {}},              {"20141301", false, {}},
    };
    for (const auto& c : cases) {
        auto date = Date(2000, 6, 15);
        EXPECT_EQ(date->UnserializeFromText(c.text), c.ok) << (c.text ? c.text : "null");
        const DATE_VALUE expected = c.ok ? c.value : DATE_VALUE{2000, 6, 15};
        EXPECT_EQ(date->GetValue()->year, expected.year);
        EXPECT_EQ(date->GetValue()->month, expected.month);
        EXPECT_EQ(date->GetValue()->day, expected.day);
    }
}

TEST_F(DateDatatypes, InvalidDatesRaiseTheCalendarTexts)
{
    EXPECT_EQ(WriteError(*Date(2014, 2, 32)), "Day of month value is out of range 1..31");
    EXPECT_EQ(WriteError(*Date(2014, 0, 0)), "Day of month value is out of range 1..31");
    EXPECT_EQ(WriteError(*Date(2014, 13, 1)), "Month number is out of range 1..12");
    EXPECT_EQ(WriteError(*Date(1399, 12, 31)), "Year is out of valid range: 1400..10000");
    EXPECT_EQ(WriteError(*Date(10001, 1, 1)), "Year is out of valid range: 1400..10000");
    EXPECT_EQ(WriteError(*Date(2013, 2, 29)), "Day of month is not valid for year");
    EXPECT_EQ(WriteError(*Date(1900, 2, 29)), "Day of month is not valid for year");
    EXPECT_EQ(WriteError(*DateTime(2014, 4, 31, 0)), "Day of month is not valid for year");
}

TEST_F(DateDatatypes, DateTimeText)
{
    const TIME t = (14 * 3600 + 5 * 60 + 9) * kSecond;
    EXPECT_EQ(TextOf(*DateTime(2014, 2, 3, t + kSecond / 4)), "20140203T140509.250000");
    EXPECT_EQ(TextOf(*DateTime(2014, 2, 3, t)), "20140203T140509");
    EXPECT_EQ(TextOf(*DateTime(2014, 2, 3, 123)), "20140203T000000.000012");
    EXPECT_EQ(TextOf(*DateTime(2014, 2, 3, 25 * 3600 * kSecond)), "20140204T010000");
    EXPECT_EQ(TextOf(*DateTime(2014, 2, 3, -kSecond)), "20140202T235959");
    EXPECT_EQ(TextOf(*DateTime(9999, 12, 31, 24 * 3600 * kSecond)), "100000101T000000");

    const struct {
        const char* text;
        bool ok;
        DATETIME_VALUE value;
    } cases[] = {
        {"20140203T1405", true, {2014, 2, 3, 0, (14 * 3600 + 5 * 60) * kSecond}},
        {"20140203T140509.5", true, {2014, 2, 3, 0, t + kSecond / 2}},
        {"20140203T140509,123456789", true, {2014, 2, 3, 0, t + 1234560}},
        {"20140203T250000", true, {2014, 2, 4, 0, 3600 * kSecond}},
        {"20140203T009900", true, {2014, 2, 3, 0, (3600 + 39 * 60) * kSecond}},
        {"20140203T-010000", true, {2014, 2, 2, 0, 23 * 3600 * kSecond}},
        {"20140203T000000.000012", true, {2014, 2, 3, 0, 120}},
        {"99991231T240000", true, {10000, 1, 1, 0, 0}},
        {"100001231T235959.999999", true, {10000, 12, 31, 0, 863999999990}},
        {"100001231T240000", false, {}},
        {"20140203", false, {}},
        {"20140203T", false, {}},
        {"20130229T000000", false, {}},
        {"20140203T1x0000", false, {}},
        {"20140203T000000.12a", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
    };
    for (const auto& c : cases) {
        auto dateTime = DateTime(2000, 6, 15, 42);
        EXPECT_EQ(dateTime->UnserializeFromText(c.text), c.ok) << (c.text ? c.text : "null");
        const DATETIME_VALUE expected = c.ok ? c.value : DATETIME_VALUE{2000, 6, 15, 0, 42};
        const DATETIME_VALUE& value = *dateTime->GetValue();
        EXPECT_EQ(value.year, expected.year) << c.text;
        EXPECT_EQ(value.month, expected.month) << c.text;
        EXPECT_EQ(value.day, expected.day) << c.text;
        EXPECT_EQ(value.timeOfDay, expected.timeOfDay) << c.text;
    }
}

TEST_F(DateDatatypes, BinaryFormsHaveExactLengths)
{
    auto date = Date(2014, 2, 3);
    EXPECT_EQ(PayloadOf(*date).bytes, std::string("\xDE\x07\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00", 12));
    testing::BlockHolder thirteen(std::string(13, '\x01'));
    EXPECT_FALSE(date->Unserialize(thirteen.block));
    EXPECT_FALSE(date->Unserialize(nullptr));
    testing::BlockHolder twelve(std::string("\xDF\x07\x00\x00\x01\x00\x00\x00\x05\x00\x00\x00", 12));
    EXPECT_TRUE(date->Unserialize(twelve.block));
    EXPECT_EQ(TextOf(*date), "20150105");

    auto dateTime = DateTime(2014, 2, 3, 7);
    const auto payload = PayloadOf(*dateTime);
    ASSERT_EQ(payload.bytes.size(), 24u);
    EXPECT_EQ(payload.bytes.substr(16), std::string("\x07\x00\x00\x00\x00\x00\x00\x00", 8));
    testing::BlockHolder twelveAgain(payload.bytes.substr(0, 12));
    EXPECT_FALSE(dateTime->Unserialize(twelveAgain.block));
    testing::BlockHolder same(payload.bytes);
    auto other = DateTime(1999, 1, 1, 0);
    EXPECT_TRUE(other->Unserialize(same.block));
    EXPECT_TRUE(other->IsEqual(dateTime.get()));
}

TEST_F(DateDatatypes, ComparisonsUseDayNumbersAndMicroseconds)
{
    auto a = Date(2014, 2, 3);
    auto b = Date(2014, 3, 1);
    EXPECT_TRUE(a->Less(b.get()));
    EXPECT_TRUE(b->Greater(a.get()));
    EXPECT_FALSE(a->NotEqual(a.get()));
    auto bad = Date(2014, 2, 30);
    EXPECT_THROW(a->Less(bad.get()), std::out_of_range);
    auto dt = DateTime(2014, 2, 3, 0);
    EXPECT_EQ(ThrownText([&] { a->Less(dt.get()); }), "Invalid type cast.\n");

    auto x = DateTime(2014, 2, 3, 15);
    auto y = DateTime(2014, 2, 3, 19);
    EXPECT_FALSE(x->Less(y.get()));
    EXPECT_FALSE(x->NotEqual(y.get()));
    EXPECT_FALSE(x->IsEqual(y.get()));
    auto nextDay = DateTime(2014, 2, 4, -10);
    auto lastMicro = DateTime(2014, 2, 3, 24 * 3600 * kSecond - 10);
    EXPECT_FALSE(nextDay->NotEqual(lastMicro.get()));
}

TEST_F(DateDatatypes, CopySwapAndInit)
{
    auto a = Date(2014, 2, 3);
    auto b = Date(2020, 12, 31);
    a->Swap(b.get());
    EXPECT_EQ(TextOf(*a), "20201231");
    EXPECT_EQ(TextOf(*b), "20140203");
    a->CopyFrom(b.get());
    EXPECT_EQ(TextOf(*a), "20140203");
    a->Init(reinterpret_cast<IDatatypeInitInfo*>(b.get()));
    auto dt = DateTime(2014, 2, 3, 0);
    EXPECT_EQ(ThrownText([&] { a->CopyFrom(dt.get()); }), "Invalid type cast.\n");
    EXPECT_EQ(ThrownText([&] { a->Swap(dt.get()); }),
              "Datatypes are not compatible as they have different ClassIDs.\n");
}

}  // namespace date_datatypes_test
}  // namespace Qev
