#include "kernel/blocks/date_generator.h"
#include "kernel/blocks/extract_time.h"
#include "kernel/blocks/get_current_time.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/blocks/testing/block_fixture.h"

namespace Qev::testing {
namespace time_and_date_test {

constexpr TIME kSecond = 10000000;

TEST(RemainingTime, OfMediaDurationTimeAndDuration)
{
    struct Case {
        TIME mediaDuration, mediaTime, duration, expected;
    };
    const Case cases[] = {
        {100 * kSecond, 40 * kSecond, kSecond, 59 * kSecond},
        {TIME_INFINITE, 40 * kSecond, kSecond, TIME_INFINITE},
        {TIME_UNKNOWN, 40 * kSecond, kSecond, TIME_UNKNOWN},
        {100 * kSecond, 40 * kSecond, TIME_UNKNOWN, TIME_UNKNOWN},
        {100 * kSecond, TIME_INFINITE, kSecond, TIME_UNKNOWN},
        {100 * kSecond, 0, TIME_INFINITE, TIME_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemainingTime(c.mediaDuration, c.mediaTime, c.duration), c.expected);
}

class TimeBlocksTest : public ::testing::Test {
protected:
    BlockFixture fixture;
};

TEST_F(TimeBlocksTest, DateGeneratorParsesItsTextOrKeepsTheValue)
{
    IBlockOperations* block = fixture.Make("date_generator");
    ASSERT_TRUE(fixture.SetParameter(block, "datetime", "20140315T083000"));
    ASSERT_TRUE(fixture.Prepare(block));
    fixture.clock.now = 30;
    ASSERT_TRUE(block->Execute());
    IDatatype* output = BlockFixture::Output(block, "datetime");
    const DATETIME_VALUE* value = dynamic_cast<IDateTime*>(output)->GetValue();
    EXPECT_EQ(value->year, 2014);
    EXPECT_EQ(value->month, 3);
    EXPECT_EQ(value->day, 15);
    EXPECT_EQ(value->timeOfDay, (8 * 3600 + 30 * 60) * kSecond);
    EXPECT_EQ(output->GetCreationTime(), 30);

    const int requests = fixture.engine.requests;
    ASSERT_TRUE(fixture.SetParameter(block, "datetime", "not a date"));
    EXPECT_EQ(fixture.engine.requests, requests + 1);
    fixture.clock.now = 40;
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(dynamic_cast<IDateTime*>(output)->GetValue()->year, 2014);
    EXPECT_EQ(output->GetCreationTime(), 40);
}

TEST_F(TimeBlocksTest, DateGeneratorReadsTheLocalTime)
{
    IBlockOperations* block = fixture.Make("date_generator");
    ASSERT_TRUE(fixture.SetParameter(block, "generation_type", "1"));
    ASSERT_TRUE(fixture.Prepare(block));
    ASSERT_TRUE(block->Execute());
    const DATETIME_VALUE* value = dynamic_cast<IDateTime*>(BlockFixture::Output(block, "datetime"))->GetValue();
    EXPECT_GE(value->year, 2024);
    EXPECT_EQ(value->timeOfDay % kSecond, 0);
}

TEST_F(TimeBlocksTest, CurrentTimeOrStepTime)
{
    IBlockOperations* block = fixture.Make("get_current_time");
    ASSERT_TRUE(fixture.Prepare(block));
    fixture.clock.now = 70;
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(BlockFixture::Output(block, "time")), "70");
    ASSERT_TRUE(fixture.SetParameter(block, "selector", "1"));
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(BlockFixture::Output(block, "time")), "70");
}

TEST_F(TimeBlocksTest, ExtractTimeActualAndRaw)
{
    struct Case {
        int selector, mode;
        TIME expected;
    };
    const Case cases[] = {
        {0, 0, 5 * kSecond},   {1, 1, TIME_UNKNOWN}, {2, 0, kSecond},       {3, 0, 5 * kSecond},
        {3, 1, TIME_UNKNOWN},  {4, 0, kSecond},      {4, 1, TIME_UNKNOWN},  {5, 0, -5 * kSecond},
        {5, 1, 123},  // raw remaining time leaves the value alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "selector " << c.selector << " mode " << c.mode);
        IBlockOperations* block = fixture.Make("extract_time");
        ASSERT_TRUE(fixture.SetParameter(block, "selector", std::to_string(c.selector)));
        ASSERT_TRUE(fixture.SetParameter(block, "mode", std::to_string(c.mode)));
        IDatatype* input = fixture.Feed(block, "input", "int");
        input->SetCreationTime(5 * kSecond);
        input->SetDuration(kSecond);
        input->SetPresentationTime(TIME_UNKNOWN);
        input->SetMediaTime(TIME_UNKNOWN);
        input->SetMediaDuration(TIME_UNKNOWN);
        ASSERT_TRUE(fixture.Prepare(block));
        IDatatype* output = BlockFixture::Output(block, "time");
        output->UnserializeFromText("123");
        fixture.clock.now = 90;
        ASSERT_TRUE(block->Execute());
        EXPECT_EQ(dynamic_cast<ITime*>(output)->GetValue(), c.expected);
        EXPECT_EQ(output->GetCreationTime(), 90);
    }
}

}  // namespace time_and_date_test
}  // namespace Qev::testing
