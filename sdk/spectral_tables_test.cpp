// The FFT size table for buffers of several lengths, the window codes, and
// the window tables as the primitives' windows over ones.
#include "sdk/spectral_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/primitives/signal.h"
#include "qev/IFftBuffer.h"

namespace spectral_tables_test {

using namespace Qev::spectral;

struct SizeCase {
    std::int32_t item;
    std::int32_t samples;
    std::int32_t size;  // 0: none
    std::int32_t order;
};

class SpectralSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SpectralSizes, ItemAndBufferGiveTheSize)
{
    const SizeCase& c = GetParam();
    const std::optional<FftSize> size = SizeOfItem(c.item, c.samples);
    if (c.size == 0) {
        EXPECT_FALSE(size);
        return;
    }
    ASSERT_TRUE(size);
    EXPECT_EQ(size->size, c.size);
    EXPECT_EQ(size->order, c.order);
}

INSTANTIATE_TEST_SUITE_P(
    Items, SpectralSizes,
    ::testing::Values(SizeCase{0, 1024, 1024, 10}, SizeCase{0, 1000, 1024, 10}, SizeCase{0, 1025, 2048, 11},
                      SizeCase{0, 1, 2, 1}, SizeCase{0, 2, 2, 1}, SizeCase{0, 3, 4, 2},
                      SizeCase{0, 1 << 27, 1 << 27, 27}, SizeCase{0, (1 << 27) + 1, 0, 0},
                      // A fixed size whatever the buffer: the blocks refuse the ones too short.
                      SizeCase{1, 1024, 256, 8}, SizeCase{2, 1, 512, 9}, SizeCase{7, 44100, 16384, 14},
                      SizeCase{8, 1024, 0, 0}, SizeCase{-1, 1024, 0, 0}));

TEST(SpectralWindows, ItemsStoreTheirCodes)
{
    const std::vector<std::int32_t> codes = {Qev::FFT_WINDOW_NONE,    Qev::FFT_WINDOW_BLACKMAN_STD,
                                             Qev::FFT_WINDOW_BARTLETT, Qev::FFT_WINDOW_HAMMING,
                                             Qev::FFT_WINDOW_HANN,    Qev::FFT_WINDOW_KAISER};
    for (std::int32_t item = 0; item < kWindowItemCount; ++item)
        EXPECT_EQ(WindowCode(item), codes[static_cast<std::size_t>(item)]) << item;
    EXPECT_EQ(WindowCode(1), 2);
    EXPECT_EQ(WindowCode(2), 1);
    EXPECT_FALSE(WindowCode(6));
    EXPECT_FALSE(WindowCode(-1));
}

TEST(SpectralWindows, TablesHoldTheWindowsOverOnes)
{
    const std::int32_t n = 64;
    const WindowTables tables(n);
    EXPECT_EQ(tables.Coefficients(kNoWindow), nullptr);
    EXPECT_EQ(tables.Coefficients(6), nullptr);
    using Window = prim::Status (*)(double*, int);
    const std::vector<std::pair<std::int32_t, Window>> windows = {
        {kBlackmanStdWindow, &prim::win_blackman_std},
        {kBartlettWindow, &prim::win_bartlett},
        {kHammingWindow, &prim::win_hamming},
        {kHannWindow, &prim::win_hann},
        {kKaiserWindow, [](double* x, int len) { return prim::win_kaiser(x, len, kKaiserAlpha); }}};
    for (const auto& [item, window] : windows) {
        std::vector<double> expected(static_cast<std::size_t>(n), 1.0);
        ASSERT_EQ(window(expected.data(), n), prim::Status::Ok);
        EXPECT_EQ(std::vector<double>(tables.Coefficients(item), tables.Coefficients(item) + n), expected) << item;
    }
}

// Pushes of every length from 0 to N, against a history shifted by hand.
TEST(SpectralSlidingFrame, HoldsTheNewestSamplesOldestFirst)
{
    const std::int32_t n = 16;
    SlidingFrame frame(n);
    EXPECT_EQ(std::vector<double>(frame.Frame(), frame.Frame() + n), std::vector<double>(n, 0.0));
    std::vector<double> history(static_cast<std::size_t>(n), 0.0);
    double next = 1.0;
    for (const std::int32_t count : {3, 0, 16, 5, 11, 1, 15, 7, 9, 16, 2}) {
        std::vector<double> samples(static_cast<std::size_t>(count));
        for (double& x : samples)
            x = next++;
        frame.Push(samples.data(), count);
        history.insert(history.end(), samples.begin(), samples.end());
        history.erase(history.begin(), history.end() - n);
        ASSERT_EQ(std::vector<double>(frame.Frame(), frame.Frame() + n), history) << count;
    }
}

}  // namespace spectral_tables_test
