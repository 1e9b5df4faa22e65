// FFTDisplay made by the kernel and driven through its hooks, its picture
// painted into an offscreen canvas and probed by rows and columns: the
// picture's size from the FFT size, the bins it shows, two traces for
// stereo, silence on the lower edge and a magnitude of 2 on the upper one,
// the repaint asked at every buffer, a buffer of another size, and the
// warning for a stored signature with the older window parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/fft_buffers.h"
#include "catalogs/system/display/display_test_images.h"
#include "sdk/testing/run_state.h"

namespace fft_display_test {

using namespace Qev;
using namespace Qev::testing;

constexpr double kRate = 44100.0;

// Packed spectra of N points whose bins have the magnitudes given (bin k as
// a real value, others 0), one per channel.
std::vector<double> Magnitudes(int n, const std::vector<std::pair<int, double>>& bins)
{
    std::vector<double> pack(static_cast<std::size_t>(n), 0.0);
    for (const auto& [k, magnitude] : bins)
        pack[static_cast<std::size_t>(k == 0 ? 0 : 2 * k - 1)] = magnitude;
    return pack;
}

struct Display {
    Display(int order, const std::vector<std::vector<double>>& channels)
    {
        input = FeedFft(display, "fft_data", order, kRate, channels);
        EXPECT_TRUE(display.Start()) << ::testing::PrintToString(display.messages);
        SetRunning(display, true);
    }
    ~Display()
    {
        SetRunning(display, false);
        display.Finish();
    }
    SIZE Document() const { return display.Operations().GetDocumentSize(); }
    std::vector<std::uint8_t> Shown()
    {
        Renew(input);
        EXPECT_TRUE(display.Execute());
        const SIZE size = Document();
        return Painted(display.Block(), {0, 0, double(size.cx), double(size.cy)}, int(size.cx), int(size.cy));
    }
    DrivenBlock display{"FFTDisplay"};
    IDatatype* input = nullptr;
};

struct SizeCase {
    int order;
    int width;
    int height;
    int lastBinColumn;  // where the last bin shown (N/2 - 1) lies
};

class FftDisplaySizes : public ::testing::TestWithParam<SizeCase> {};

// The picture is min(N, 640) wide, three quarters as high; N/2 bins fill
// its width, the last one at the right edge (bin N/2, the packed spectrum's
// last value, is not shown). Labels off: one strip from row 4 to row H - 4.
TEST_P(FftDisplaySizes, PictureAndBins)
{
    const SizeCase& c = GetParam();
    const int n = 1 << c.order;
    const int bins = n / 2;
    Display d(c.order, {Magnitudes(n, {{bins - 1, 2.0}, {bins, 2.0}})});
    EXPECT_EQ(d.Document().cx, c.width);
    EXPECT_EQ(d.Document().cy, c.height);
    const std::vector<std::uint8_t> painted = d.Shown();
    const int bottom = c.height - 4, top = 4;
    const std::vector<int> last = GreenRows(painted, c.width, c.height, c.lastBinColumn);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.front(), top);
    // Silence left of it: the lower edge alone.
    for (int x : {0, c.width / 4, c.width / 2})
        EXPECT_EQ(GreenRows(painted, c.width, c.height, x), std::vector<int>{bottom}) << x;
}

INSTANTIATE_TEST_SUITE_P(FftSizes, FftDisplaySizes,
                         ::testing::Values(SizeCase{10, 640, 480, 639}, SizeCase{8, 256, 192, 255},
                                           SizeCase{12, 640, 480, 639}, SizeCase{9, 512, 384, 511}),
                         [](const auto& info) { return "N" + std::to_string(1 << info.param.order); });

// A bin of magnitude 2 at the top of the strip, 1 in its middle, silence on
// its bottom: magnitude less 1 over -1 .. 1, no scaling by N, no logarithm.
TEST(FftDisplay, MagnitudesLessOneOverTheRange)
{
    // 1024 points: 512 bins over 640 columns, bin k at column 1.25 k.
    Display d(10, {Magnitudes(1024, {{100, 2.0}, {300, 1.0}})});
    const std::vector<std::uint8_t> painted = d.Shown();
    const std::vector<int> high = GreenRows(painted, 640, 480, 125);
    ASSERT_FALSE(high.empty());
    EXPECT_EQ(high.front(), 4);
    const std::vector<int> middle = GreenRows(painted, 640, 480, 375);
    ASSERT_FALSE(middle.empty());
    EXPECT_EQ(middle.front(), 240);
    EXPECT_EQ(GreenRows(painted, 640, 480, 500), std::vector<int>{476});
}

// Stereo: two strips, the second channel in the upper one (rows 2 to 238),
// the first in the lower one (240 to 476).
TEST(FftDisplay, StereoShowsTwoTraces)
{
    Display d(10, {Magnitudes(1024, {}), Magnitudes(1024, {{200, 2.0}})});
    const std::vector<std::uint8_t> painted = d.Shown();
    EXPECT_EQ(GreenRows(painted, 640, 480, 50), (std::vector<int>{238, 476}));
    const std::vector<int> peak = GreenRows(painted, 640, 480, 250);
    ASSERT_GE(peak.size(), 2u);
    EXPECT_EQ(peak.front(), 2);
    EXPECT_EQ(peak.back(), 476);
}

TEST(FftDisplay, EveryBufferAsksForARepaint)
{
    Display d(8, {Magnitudes(256, {})});
    Repaints repaints(d.display.Block());
    for (int k = 1; k <= 3; ++k) {
        d.Shown();
        EXPECT_EQ(repaints.count, k);
    }
}

// An FFT buffer made again with other sizes under the running display: the
// buffer is skipped with a warning (the arrays of Init are not read past),
// the picture stays.
TEST(FftDisplay, ABufferOfAnotherSizeIsSkipped)
{
    Display d(8, {Magnitudes(256, {{10, 2.0}})});
    const std::vector<std::uint8_t> before = d.Shown();
    d.display.messages.clear();
    for (const auto& [order, channels] : {std::pair{6, 1}, std::pair{8, 2}}) {
        auto info = CreateDatatypeInitInfoAs<IFftBufferInitInfo>(&Services(), "base", "audio_fftbuffer");
        info->SetSamplingRate(kRate);
        info->SetOrder(order);
        info->SetFftSize(1 << order);
        info->SetHopSize(1 << order);
        info->SetNumChannels(channels);
        d.input->Done();
        d.input->Init(info.get());
        EXPECT_EQ(d.Shown(), before);
    }
    ASSERT_EQ(d.display.messages.size(), 2u);
    EXPECT_EQ(d.display.messages[0].rfind("2: Input skipped:", 0), 0u);
}

// The patch of the older, window-based display: its parameters, as a stored
// signature holds them, named in the warning.
TEST(FftDisplay, AStoredSignatureWithTheOldWindowParametersIsLoadedWithAWarningNamingThem)
{
    struct Case {
        std::vector<const char*> old;
        std::string warning;
    } cases[] = {
        {{"prm_posx", "caption"},
         "2: \r\n Found outdated version of GDI display block, ignored parameters list: X position, caption."},
        {{"caption"}, "2: \r\n Found outdated version of GDI display block, ignored parameter list: caption."},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        const std::vector<std::string> messages = MessagesOnLoadingWith("FFTDisplay", c.old, {}, "base");
        EXPECT_EQ(messages, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    }
}

}  // namespace fft_display_test
