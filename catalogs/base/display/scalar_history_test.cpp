// The scalar graph's plot history: where samples land, how the window
// scrolls and starts again, and the strokes it renders.
#include "catalogs/base/display/scalar_history.h"

#include <gtest/gtest.h>

namespace scalar_history_test {

using Qev::base::CScalarHistory;

CScalarHistory Made(std::int32_t width, std::int32_t height, std::int64_t duration)
{
    CScalarHistory history;
    history.SetRange(-1, 1);
    history.SetSize(width, height);
    history.SetDuration(duration);
    history.Allocate();
    return history;
}

bool Green(const std::uint8_t* image, std::int32_t step, int x, int y)
{
    const std::uint8_t* p = image + y * step + x * 4;
    return p[0] == 0 && p[1] == 0xFF && p[2] == 0 && p[3] == 0xFF;
}

TEST(ScalarHistory, WhereSamplesLand)
{
    CScalarHistory history = Made(100, 20, 1000);
    history.AddSample(0.25, 0, false);
    // (0 + 1000) x 300 / 3000.
    EXPECT_EQ(history.Current(), 100);
    EXPECT_EQ(history.Columns()[100].last, 0.25);
    // 10 ms a column.
    history.AddSample(0.75, 90, false);
    EXPECT_EQ(history.Current(), 109);
    // The columns skipped hold the last value before them.
    for (int i = 101; i < 109; ++i)
        EXPECT_EQ(history.Columns()[std::size_t(i)].highest, 0.25) << i;
    EXPECT_EQ(history.Columns()[109].highest, 0.75);
    EXPECT_EQ(history.GetLastValue(), 0.75);
    // Only newer: an older sample is ignored; without it, it updates its column.
    history.AddSample(-0.5, 30, true);
    EXPECT_EQ(history.Current(), 109);
    history.AddSample(-0.5, 30, false);
    EXPECT_EQ(history.Current(), 103);
    EXPECT_EQ(history.Columns()[103].lowest, -0.5);
}

TEST(ScalarHistory, TheWindowScrollsAndStartsAgainAfterAGap)
{
    CScalarHistory history = Made(100, 20, 1000);
    history.AddSample(0.5, 1950, false);
    ASSERT_EQ(history.Current(), 295);
    // At the window's end: the records move down and the sample lands in W - 1.
    history.AddSample(-0.5, 2000, false);
    EXPECT_EQ(history.Current(), 99);
    EXPECT_EQ(history.WindowStart(), 1000);
    EXPECT_EQ(history.Columns()[94].last, 0.5);
    EXPECT_EQ(history.Columns()[99].last, -0.5);
    // A gap longer than W milliseconds: the history starts again from the last value.
    history.AddSample(0.25, 4500, false);
    EXPECT_EQ(history.Current(), 99);
    EXPECT_EQ(history.Columns()[0].last, -0.5);
    EXPECT_EQ(history.Columns()[98].last, -0.5);
    EXPECT_EQ(history.Columns()[99].last, 0.25);
    EXPECT_EQ(history.Columns()[150].last, 0.0);
}

TEST(ScalarHistory, AScrollPastEveryRecordStartsAgain)
{
    // A short duration for the width: 30 ms over 300 columns, so a sample 25 ms
    // later would move records from past the end of the array.
    CScalarHistory history = Made(100, 20, 10);
    history.AddSample(1.0, 0, false);
    ASSERT_EQ(history.Current(), 100);
    history.AddSample(0.5, 25, false);
    EXPECT_EQ(history.Current(), 99);
    EXPECT_EQ(history.Columns()[0].last, 1.0);
    EXPECT_EQ(history.Columns()[99].last, 0.5);
    EXPECT_EQ(history.WindowStart(), 15);
}

TEST(ScalarHistory, TheStrokes)
{
    constexpr int kHeight = 40;
    CScalarHistory history = Made(50, kHeight, 1000);
    // A constant 0.5 from the start: the row h - trunc(0.75 (h - 2)) - 1 all along.
    history.AddSample(0.5, 0, false);
    history.AddSample(0.5, 1000, false);
    const std::uint8_t* image = history.Render(1000);
    const int row = kHeight - int(0.75 * (kHeight - 2)) - 1;
    EXPECT_EQ(row, 11);
    // (The first column, from before the first sample, runs from 0 up to it.)
    for (int x = 1; x < 50; ++x) {
        EXPECT_TRUE(Green(image, history.Step(), x, row)) << x;
        EXPECT_FALSE(Green(image, history.Step(), x, row - 1)) << x;
        EXPECT_FALSE(Green(image, history.Step(), x, row + 1)) << x;
    }
    // Values above the range are held to row 1; a column wholly above it draws nothing.
    CScalarHistory high = Made(50, kHeight, 1000);
    high.AddSample(5.0, 0, false);
    high.AddSample(5.0, 1000, false);
    image = high.Render(1000);
    EXPECT_TRUE(Green(image, high.Step(), 0, 1));
    EXPECT_FALSE(Green(image, high.Step(), 0, 0));
    EXPECT_FALSE(Green(image, high.Step(), 30, 1));  // held at 5 between the samples
    // The range in either order.
    CScalarHistory reversed = Made(50, kHeight, 1000);
    reversed.SetRange(1, -1);
    reversed.AddSample(0.5, 0, false);
    reversed.AddSample(0.5, 1000, false);
    EXPECT_TRUE(Green(reversed.Render(1000), reversed.Step(), 20, row));
}

TEST(ScalarHistory, BeforeAllocateNothingIsTouched)
{
    CScalarHistory history;
    history.SetSize(10, 10);
    history.AddSample(1.0, 0, false);
    EXPECT_EQ(history.GetLastValue(), 0.0);
    history.Render(0);
}

}  // namespace scalar_history_test
