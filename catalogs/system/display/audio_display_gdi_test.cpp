// AudioDisplay made by the kernel: its drawing area from the buffer length,
// the strips and colours of two channels drawn into an offscreen canvas, the
// labels switched off while running, a resized display, and the warning for
// a stored signature with the older window parameters.
#include "catalogs/system/display/audio_display_gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/system/display/display_test_images.h"
#include "qev/IBlockOperations.h"
#include "sdk/testing/run_state.h"

namespace audio_display_gdi_test {

using namespace Qev;
using namespace Qev::testing;

bool Black(const Bgr& c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; }
bool Greenish(const Bgr& c) { return c[1] > 100 && c[0] < 60 && c[2] < 60; }
bool Reddish(const Bgr& c) { return c[2] > 100 && c[0] < 60 && c[1] < 60; }

// Channel after channel, each swinging by 10 about its level, sample by
// sample, so that every column spans a range (the series' range is -100 ..
// 100); level 0 is silence.
std::vector<double> Levels(const std::vector<double>& levels, int samples)
{
    std::vector<double> all;
    for (double level : levels)
        for (int i = 0; i < samples; ++i)
            all.push_back(level == 0 ? 0 : level + (i % 2 ? 10 : -10));
    return all;
}

// The rows of column x that are lit with the colour asked for.
template <class Pick>
std::vector<int> Rows(const std::vector<std::uint8_t>& painted, int width, int height, int x, Pick pick)
{
    std::vector<int> rows;
    for (int y = 0; y < height; ++y)
        if (pick(PaintedAt(painted, width, x, y)))
            rows.push_back(y);
    return rows;
}

struct Waveforms {
    Waveforms(const std::vector<double>& levels, int samples, bool merge, bool label)
        : display("audio_display_gdi", "system")
    {
        EXPECT_TRUE(display.SetBool("Merge channels", merge));
        EXPECT_TRUE(display.SetBool("Label", label));
        input = display.FeedTemporalData("input_audio", Levels(levels, samples), std::int32_t(levels.size()),
                                         44100.0);
        EXPECT_TRUE(display.Start()) << ::testing::PrintToString(display.messages);
        SetRunning(display, true);
        Renew(input);
        EXPECT_TRUE(display.Execute());
    }
    ~Waveforms()
    {
        SetRunning(display, false);
        display.Finish();
    }
    SIZE Document() const { return display.Operations().GetDocumentSize(); }
    std::vector<std::uint8_t> Paint()
    {
        const SIZE size = Document();
        return Painted(display.Block(), {0, 0, double(size.cx), double(size.cy)}, int(size.cx), int(size.cy));
    }
    DrivenBlock display;
    IDatatype* input = nullptr;
};

TEST(AudioDisplay, TheDrawingAreaFollowsTheBufferLengthUpTo640Columns)
{
    struct Case {
        int samples;
        std::int32_t width;
        std::int32_t height;
    } cases[] = {{2048, 640, 480}, {256, 256, 192}, {640, 640, 480}, {641, 640, 480}, {101, 101, 75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        Waveforms w({0.0}, c.samples, false, true);
        EXPECT_EQ(w.Document().cx, c.width);
        EXPECT_EQ(w.Document().cy, c.height);
    }
}

TEST(AudioDisplay, AStereoBufferShowsChannelTwoAboveChannelOneOrBothInOneStripGreenAndRed)
{
    // Unmerged: channel 1 high in its strip, channel 2 low in its own; the
    // second channel's strip is the upper one, so both lines lie near the
    // middle of the area.
    {
        Waveforms w({80.0, -80.0}, 2048, false, false);
        const std::vector<std::uint8_t> painted = w.Paint();
        const int height = int(w.Document().cy);
        for (int x : {10, 320, 630}) {
            const std::vector<int> rows = Rows(painted, 640, height, x, Greenish);
            ASSERT_FALSE(rows.empty()) << x;
            for (int row : rows)
                EXPECT_GT(std::abs(row - height / 2), 0) << x;
            EXPECT_LT(std::abs(rows.front() - height / 2), height / 6) << x << " upper line " << rows.front();
            EXPECT_LT(std::abs(rows.back() - height / 2), height / 6) << x << " lower line " << rows.back();
            EXPECT_LT(rows.front(), height / 2);
            EXPECT_GT(rows.back(), height / 2);
        }
    }
    // Merged: one strip, channel 1 (high) red, channel 2 (low) green.
    {
        Waveforms w({50.0, -50.0}, 2048, true, false);
        const std::vector<std::uint8_t> painted = w.Paint();
        const int height = int(w.Document().cy);
        for (int x : {10, 320, 630}) {
            const std::vector<int> red = Rows(painted, 640, height, x, Reddish);
            const std::vector<int> green = Rows(painted, 640, height, x, Greenish);
            ASSERT_FALSE(red.empty()) << x;
            ASSERT_FALSE(green.empty()) << x;
            EXPECT_LT(red.back(), height / 2) << x;
            EXPECT_GT(green.back(), height / 2) << x;
        }
    }
}

TEST(AudioDisplay, SwitchingTheLabelsOffWhileRunningGivesTheWaveformTheFullWidth)
{
    Waveforms w({0.0}, 640, false, true);
    const int height = 480;
    auto litLeftOfTheAxis = [&](const std::vector<std::uint8_t>& painted) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 20; ++x)
                if (!Black(PaintedAt(painted, 640, x, y)))
                    return true;
        return false;
    };
    const std::vector<std::uint8_t> labelled = w.Paint();
    EXPECT_TRUE(litLeftOfTheAxis(labelled));
    // The silence line starts at the axis.
    EXPECT_FALSE(Greenish(PaintedAt(labelled, 640, 5, height / 2)));
    ASSERT_TRUE(w.display.SetBool("Label", false));
    Renew(w.input);
    ASSERT_TRUE(w.display.Execute());
    const std::vector<std::uint8_t> plain = w.Paint();
    // No labels, no axis, no duration or time: only the grid and the silence
    // line, which now starts at the left edge.
    const std::vector<int> rows = Rows(plain, 640, height, 5, Greenish);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0], height / 2, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 20; ++x) {
            const Bgr c = PaintedAt(plain, 640, x, y);
            EXPECT_FALSE(Reddish(c)) << x << "," << y;
        }
}

TEST(AudioDisplay, ResizingTheDisplayAreaChangesTheDrawingAreaAndTheDocumentSize)
{
    Waveforms w({0.0}, 2048, false, false);
    w.display.Operations().OnOwnerDrawnAreaSize(300, 200);
    EXPECT_EQ(w.Document().cx, 300);
    EXPECT_EQ(w.Document().cy, 200);
    Renew(w.input);
    ASSERT_TRUE(w.display.Execute());
    const std::vector<std::uint8_t> painted = w.Paint();
    // The silence line runs across the whole new width.
    for (int x : {0, 150, 299}) {
        const std::vector<int> rows = Rows(painted, 300, 200, x, Greenish);
        ASSERT_EQ(rows.size(), 1u) << x;
        EXPECT_NEAR(rows[0], 100, 3) << x;
    }
}

// The patch of the older, window-based version: its parameters as a stored
// signature holds them, given to a new block.
TEST(AudioDisplay, AStoredSignatureWithTheOldWindowParametersIsLoadedWithAWarningNamingThem)
{
    struct Case {
        std::vector<const char*> old;
        std::string warning;
    } cases[] = {
        {{"prm_posx", "caption"},
         "2: \r\n Found outdated version of GDI display block, ignored parameters list: X position, caption."},
        {{"caption"}, "2: \r\n Found outdated version of GDI display block, ignored parameter list: caption."},
        {{"prm_sizey", "prm_posy", "prm_sizex"},
         "2: \r\n Found outdated version of GDI display block, ignored parameters list: Y position, width, height."},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        const std::vector<std::string> messages = MessagesOnLoadingWith("audio_display_gdi", c.old);
        EXPECT_EQ(messages, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    }
}

}  // namespace audio_display_gdi_test
