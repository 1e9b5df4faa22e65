// The waveform window as a drawing engine: its layout, and what it draws into
// its back buffer, checked by pixels.
#include "catalogs/system/display/kr_audio_window.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace KRLibs {
namespace kr_audio_window_test {

using Rgb = std::array<int, 3>;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPureGreen{0, 255, 0};

// A waveform window used as the engine of an area of width x height.
struct Waveform {
    Waveform(int width, int height, bool labels = true)
    {
        window.SetShowLabels(labels);
        window.SetClientSize(width, height);
        window.CreateBuffer(width, height, 0);
        window.OnSize(width, height);
    }
    Rgb At(int x, int y) const
    {
        const tqc::draw::ImageView view = window.BufferView();
        const std::uint8_t* p = view.pixel(x, y);
        return {p[2], p[1], p[0]};
    }
    // The rows of column x whose pixel is not black.
    std::vector<int> LitRows(int x) const
    {
        std::vector<int> rows;
        for (int y = 0; y < window.BufferHeight(); ++y)
            if (At(x, y) != kBlack) rows.push_back(y);
        return rows;
    }
    KRAudioWindow window;
};

struct LayoutCase {
    int width;
    int height;
    int channels;
    bool merge;
    bool labels;
    bool labelsShown;
    int margin;
    int stripHeight;
    int columns;
};

class WaveformLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WaveformLayout, StripsAndMarginsFollowTheHeight)
{
    const LayoutCase c = GetParam();
    Waveform w(c.width, c.height, c.labels);
    w.window.Configure(64, 10, c.channels, c.merge);
    w.window.PrepareBackground();
    EXPECT_EQ(w.window.LabelsShown(), c.labelsShown);
    EXPECT_EQ(w.window.Margin(), c.margin);
    EXPECT_EQ(w.window.StripHeight(), c.stripHeight);
    EXPECT_EQ(w.window.ColumnCount(), c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaveformLayout,
    ::testing::Values(
        // labels: (H - 20 n - 20) / n, a multiple of 4 as it is
        LayoutCase{200, 100, 1, false, true, true, 20, 60, 172},
        // one channel merged lays out as one channel
        LayoutCase{200, 100, 1, true, true, true, 20, 60, 172},
        // odd 61 -> 62 with margin 19, then 2 modulo 4 -> 64 with margin 17
        LayoutCase{200, 101, 1, false, true, true, 17, 64, 172},
        // 54 is 2 modulo 4: grows by 2, the margin shrinks by 2
        LayoutCase{200, 94, 1, false, true, true, 18, 56, 172},
        // two strips of 70 -> 72, margin 18
        LayoutCase{200, 200, 2, false, true, true, 18, 72, 172},
        // three merged channels: one strip
        LayoutCase{200, 200, 3, true, true, true, 20, 160, 172},
        // no labels: (H - 4 n - 4) / n
        LayoutCase{200, 100, 1, false, false, false, 4, 92, 200},
        // odd 93 -> 92 with margin 5
        LayoutCase{200, 101, 1, false, false, false, 5, 92, 200},
        // odd 91 -> 90 with margin 5, then 2 modulo 4 -> 92 with margin 3
        LayoutCase{200, 99, 1, false, false, false, 3, 92, 200},
        // labels asked for on a display 28 pixels wide or less: none
        LayoutCase{28, 100, 1, false, true, false, 4, 92, 28},
        LayoutCase{29, 100, 1, false, true, true, 20, 60, 1}));

TEST(KRAudioWindow, ABufferShownBeforeItsFirstDataIsSilence)
{
    Waveform w(100, 100, false);
    w.window.Configure(1000, 20, 1, false);
    w.window.Draw();
    // Silence lies in one pixel row in every column: one full-green pixel on the middle line.
    const int middle = w.window.Margin() + w.window.StripHeight() / 2;
    for (int x : {0, 1, 50, 99}) EXPECT_EQ(w.At(x, middle), kPureGreen) << x;
    for (int x : {1, 50, 99}) {
        EXPECT_EQ(w.At(x, middle - 1), kBlack) << x;
        EXPECT_EQ(w.At(x, middle + 1), kBlack) << x;
    }
}

TEST(KRAudioWindow, MoreColumnsThanSamplesRepeatTheStartSampleAndJoinAtMidpoints)
{
    // No labels, 100 high: margin 4, strip 92 from row 4 to row 96; 46 rows a unit.
    Waveform w(8, 100, false);
    w.window.Configure(2, 10, 1, false);
    const double samples[] = {0.5, -0.5};
    w.window.SetChannelData(samples, 0);
    w.window.Draw();
    ASSERT_EQ(w.window.StripHeight(), 92);
    const int high = 96 - int(1.5 * 46);  // 0.5 -> row 27
    const int zero = 96 - 46;             // 0 -> row 50
    const int low = 96 - int(0.5 * 46);   // -0.5 -> row 73
    // Columns 0-2 repeat sample 0, columns 4-7 sample 1: one pure green pixel each.
    for (int x : {0, 1, 2, 5, 6, 7}) {
        const int row = x < 3 ? high : low;
        EXPECT_EQ(w.At(x, row), kPureGreen) << x;
    }
    // Column 3 runs from sample 0 to the midpoint, column 4 from the midpoint to sample 1:
    // a segment with a full-green top pixel and the bottom end at no intensity.
    EXPECT_EQ(w.At(3, high), kPureGreen);
    EXPECT_EQ(w.At(3, high + 10)[1], 255);
    EXPECT_EQ(w.At(4, zero), kPureGreen);
    EXPECT_EQ(w.At(4, zero + 10)[1], 255);
    EXPECT_EQ(w.At(4, low), kBlack);
    EXPECT_EQ(w.At(1, zero), kWhite);  // below the first columns' one pixel: the middle line
}

TEST(KRAudioWindow, LabelsStandLeftOfTheAxisAndTheWaveformAfterIt)
{
    Waveform w(400, 100);
    w.window.Configure(1000, 20, 1, false);
    w.window.SetTimeLabel(12.5);
    w.window.Draw();
    const int top = w.window.Margin();
    const int bottom = top + w.window.StripHeight();
    // The axis at x = 28, the strip's top line from x = 20.
    EXPECT_EQ(w.At(28, top + 3), kWhite);
    EXPECT_EQ(w.At(20, top), kWhite);
    EXPECT_EQ(w.At(19, top + 2), kBlack);
    EXPECT_EQ(w.At(150, bottom), kWhite);
    // The waveform (silence) starts right at the axis.
    const int middle = top + w.window.StripHeight() / 2;
    EXPECT_EQ(w.At(28, middle), kPureGreen);
    EXPECT_EQ(w.At(27, middle), kWhite);
    // The dotted quarter lines light every other pixel.
    const int quarter = top + w.window.StripHeight() / 4;
    EXPECT_NE(w.At(100, quarter), w.At(101, quarter));
    // Some white text left of the axis (the range labels), red text in the bottom margin:
    // the duration at the right, the time stamp at the left.
    auto any = [&](int x0, int x1, int y0, int y1, auto predicate) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (predicate(w.At(x, y))) return true;
        return false;
    };
    auto whiteish = [](Rgb c) { return c[0] > 100 && c[0] == c[1] && c[1] == c[2]; };
    auto reddish = [](Rgb c) { return c[0] > 100 && c[1] == 0 && c[2] == 0; };
    EXPECT_TRUE(any(0, 20, top - 6, top + 6, whiteish));
    EXPECT_TRUE(any(0, 20, bottom - 6, bottom + 6, whiteish));
    EXPECT_TRUE(any(300, 395, bottom + 1, 100, reddish));
    EXPECT_FALSE(any(395, 400, bottom + 1, 100, reddish));
    EXPECT_TRUE(any(5, 60, bottom + 1, 100, reddish));
    EXPECT_FALSE(any(0, 5, bottom + 1, 100, reddish));
    EXPECT_FALSE(any(120, 250, bottom + 1, 100, reddish));
}

TEST(KRAudioWindow, WithoutRoomForLabelsTheWaveformStartsAtTheLeftEdge)
{
    Waveform w(28, 100);
    w.window.Configure(100, 20, 1, false);
    w.window.Draw();
    const int middle = w.window.Margin() + w.window.StripHeight() / 2;
    EXPECT_EQ(w.At(0, middle), kPureGreen);
    EXPECT_EQ(w.At(27, middle), kPureGreen);
}

TEST(KRAudioWindow, ThreeMergedChannelsShareOneStripInGreenRedAndBlue)
{
    Waveform w(60, 200, false);
    constexpr int kSamples = 240;  // four samples a column
    w.window.Configure(kSamples, 10, 3, true);
    // Each channel swings between two values in every column.
    const double bands[3][2] = {{-0.9, -0.6}, {-0.2, 0.2}, {0.6, 0.9}};
    for (int channel = 0; channel < 3; ++channel) {
        std::vector<double> samples(kSamples);
        for (int i = 0; i < kSamples; ++i) samples[std::size_t(i)] = bands[channel][i % 2];
        w.window.SetChannelData(samples.data(), channel);
    }
    w.window.Draw();
    const int base = w.window.Margin() + w.window.StripHeight();
    const double scale = w.window.StripHeight() / 2.0;
    auto rowOf = [&](double v) { return int(base - (v + 1) * scale); };
    // Channel 3 first in green, channel 2 in red, channel 1 in blue.
    EXPECT_EQ(w.At(30, rowOf(0.75)), kPureGreen);
    EXPECT_EQ(w.At(30, rowOf(0.0)), (Rgb{255, 0, 0}));
    EXPECT_EQ(w.At(30, rowOf(-0.75)), (Rgb{0, 0, 255}));
}

TEST(KRAudioWindow, SeparateChannelsTakeOneStripEachTheLastOnTop)
{
    Waveform w(60, 200, false);
    w.window.Configure(60, 10, 2, false);
    const std::vector<double> first(60, -0.5), second(60, 0.5);
    w.window.SetChannelData(first.data(), 0);
    w.window.SetChannelData(second.data(), 1);
    w.window.Draw();
    const int margin = w.window.Margin(), h = w.window.StripHeight();
    // Strip 0 (top) shows channel 1 at +0.5, strip 1 channel 0 at -0.5.
    EXPECT_EQ(w.At(10, int(margin + h - 1.5 * h / 2)), kPureGreen);
    EXPECT_EQ(w.At(10, int(2 * (margin + h) - 0.5 * h / 2)), kPureGreen);
}

TEST(KRAudioWindow, SamplesOutsideTheRangeLieOnTheStripEdges)
{
    Waveform w(40, 100, false);
    w.window.Configure(40, 10, 1, false);
    const std::vector<double> loud(40, 3.0);
    w.window.SetChannelData(loud.data(), 0);
    w.window.Draw();
    EXPECT_EQ(w.At(20, w.window.Margin()), kPureGreen);
    EXPECT_EQ(w.LitRows(20).front(), w.window.Margin());
}

TEST(KRAudioWindow, DrawsCleanlyWhileAnotherThreadSetsChannelData)
{
    Waveform w(320, 240);
    constexpr int kSamples = 4800;
    w.window.Configure(kSamples, 100, 2, false);
    std::atomic<bool> stop{false};
    std::thread engine([&] {
        std::vector<double> samples(kSamples);
        for (int round = 0; !stop; ++round) {
            for (int i = 0; i < kSamples; ++i) samples[std::size_t(i)] = std::sin(0.01 * (i + round));
            w.window.SetChannelData(samples.data(), round % 2);
            w.window.SetTimeLabel(round);
        }
    });
    for (int i = 0; i < 100; ++i) w.window.Draw();
    stop = true;
    engine.join();
    // A last drawing of settled data: a sine in both strips, no column left empty.
    w.window.Draw();
    for (int x = 28; x < 320; x += 37) EXPECT_FALSE(w.LitRows(x).empty()) << x;
}

}  // namespace kr_audio_window_test
}  // namespace KRLibs
