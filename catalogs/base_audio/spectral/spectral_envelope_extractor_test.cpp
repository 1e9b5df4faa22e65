// SpectralEnvelopExtractor driven through its hooks on packed spectra whose
// peaks the test places: the windows around 441 Hz and its harmonics at 44100
// Hz and 1024 points, the sub-harmonics in the middle layout, a zero pitch,
// windows past either end of the spectrum, and ties; and FFTW's spectrum of a
// harmonic tone found where its partials are.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "catalogs/base_audio/testing/fft_buffers.h"
#include "catalogs/base_audio/testing/fftw_spectra.h"
#include "qev/IMatrix.h"

namespace spectral_envelope_extractor_test {

using namespace Qev;
using namespace Qev::testing;

constexpr int kOrder = 10;
constexpr int kN = 1 << kOrder;
constexpr double kRate = 44100.0;
constexpr double kBin = kRate / kN;  // 43.07 Hz

// A packed spectrum with the magnitudes given at their bins (as real parts;
// at odd bins as imaginary parts, so that both count), 0 elsewhere.
std::vector<double> Peaks(const std::vector<std::pair<int, double>>& peaks)
{
    std::vector<double> pack(kN, 0.0);
    for (const auto& [k, magnitude] : peaks) {
        if (k == 0)
            pack[0] = magnitude;
        else
            pack[static_cast<std::size_t>(k % 2 ? 2 * k : 2 * k - 1)] = magnitude;
    }
    return pack;
}

class Envelope {
public:
    Envelope(double pitch, std::int32_t harmonics, bool inferior, double scaling,
             const std::vector<std::vector<double>>& channels)
    {
        EXPECT_TRUE(block.SetDouble("pitch", pitch));
        EXPECT_TRUE(block.SetInt("number_of_armonics", harmonics));
        EXPECT_TRUE(block.SetBool("Inferior_Armonics", inferior));
        EXPECT_TRUE(block.SetDouble("interval_scaling_factor", scaling));
        input = FeedFft(block, "fft", kOrder, kRate, channels);
        EXPECT_TRUE(block.Start());
        EXPECT_TRUE(block.Execute());
    }
    ~Envelope() { block.Finish(); }
    std::vector<double> Row(const char* id, std::int32_t row)
    {
        auto& m = dynamic_cast<IMatrix<double>&>(*block.Output(id));
        return {m.GetData() + row * m.GetCols(), m.GetData() + (row + 1) * m.GetCols()};
    }
    std::vector<double> Values(std::int32_t row = 0) { return Row("maxima_values", row); }
    std::vector<double> Frequencies(std::int32_t row = 0) { return Row("maxima_frequencies", row); }

    DrivenBlock block{"spectral_envelope_extractor"};
    IDatatype* input = nullptr;
};

// f0 441 Hz: windows [220.5, 661.5], [661.5, 1102.5], [1102.5, 1543.5],
// [1543.5, 1984.5] Hz, bins 5-14, 15-24, 25-34, 35-45. Each peak found, a
// larger one just outside each window left out.
TEST(SpectralEnvelopExtractor, ThePitchAndItsHarmonicsEachInItsWindow)
{
    const std::vector<double> spectrum =
        Peaks({{10, 3.0}, {20, 2.0}, {31, 1.5}, {41, 1.0}, {4, 9.0}, {46, 9.0}, {12, 2.5}});
    Envelope envelope(441.0, 3, false, 1.0, {spectrum, Peaks({{14, 0.5}, {15, 0.25}})});
    EXPECT_EQ(envelope.Values(), (std::vector<double>{3.0, 2.0, 1.5, 1.0}));
    EXPECT_EQ(envelope.Frequencies(), (std::vector<double>{10 * kBin, 20 * kBin, 31 * kBin, 41 * kBin}));
    // The second channel: bin 14 is the last of the first window, 15 the first
    // of the second.
    EXPECT_EQ(envelope.Values(1), (std::vector<double>{0.5, 0.25, 0.0, 0.0}));
    EXPECT_EQ(envelope.Frequencies(1), (std::vector<double>{14 * kBin, 15 * kBin, 0.0, 0.0}));
}

// With the sub-harmonics, n = 3: 7 columns, the pitch in column 3 (window
// from f0 - f0/4: bins 7-14), f0/2 in column 2 (bins 4-6), f0/3 in column 1
// (bins 2-3), f0/4 in column 0 (no whole bin: 0).
TEST(SpectralEnvelopExtractor, SubHarmonicsStandLeftOfThePitch)
{
    Envelope envelope(441.0, 3, true, 1.0, {Peaks({{10, 3.0}, {6, 0.7}, {5, 0.8}, {3, 0.6}, {20, 2.0}})});
    EXPECT_EQ(envelope.Values(), (std::vector<double>{0.0, 0.6, 0.8, 3.0, 2.0, 0.0, 0.0}));
    EXPECT_EQ(envelope.Frequencies(), (std::vector<double>{0.0, 3 * kBin, 5 * kBin, 10 * kBin, 20 * kBin, 0.0, 0.0}));
}

// Pitch 0: every window empty, the values 0 and the frequencies as they were.
TEST(SpectralEnvelopExtractor, AZeroPitchGivesZerosAndKeepsTheFrequencies)
{
    Envelope envelope(441.0, 3, false, 1.0, {Peaks({{10, 3.0}, {20, 2.0}})});
    const std::vector<double> frequencies = envelope.Frequencies();
    ASSERT_TRUE(envelope.block.SetDouble("pitch", 0.0));
    ASSERT_TRUE(envelope.block.Execute());
    EXPECT_EQ(envelope.Values(), std::vector<double>(4, 0.0));
    EXPECT_EQ(envelope.Frequencies(), frequencies);
}

// A window reaching below 0 Hz starts at bin 0; one past half the rate stops
// before bin N/2 (whose real value, the last element, is never read).
TEST(SpectralEnvelopExtractor, WindowsPastTheEndsOfTheSpectrum)
{
    Envelope low(441.0, 0, false, 4.0, {Peaks({{0, 2.0}})});
    EXPECT_EQ(low.Values(), std::vector<double>{2.0});
    EXPECT_EQ(low.Frequencies(), std::vector<double>{0.0});

    std::vector<double> high = Peaks({{511, 1.5}});
    high[kN - 1] = 100.0;
    // 10000 Hz: the harmonic at 20000 Hz searches bins 348-511, the one at
    // 30000 Hz lies past the spectrum.
    Envelope envelope(10000.0, 2, false, 1.0, {high});
    EXPECT_EQ(envelope.Values(), (std::vector<double>{0.0, 1.5, 0.0}));
    EXPECT_EQ(envelope.Frequencies()[1], 511 * kBin);
}

// More harmonics set while the block runs than Init made columns for: the
// columns of Init are searched, the others never (the largest count crashed;
// past the domain's bound, 1048576, a set is refused).
TEST(SpectralEnvelopExtractor, HarmonicsRaisedWhileRunningKeepTheColumnsOfInit)
{
    Envelope envelope(441.0, 1, false, 1.0, {Peaks({{10, 3.0}, {20, 2.0}, {31, 1.5}})});
    EXPECT_FALSE(envelope.block.SetInt("number_of_armonics", 2147483647));
    ASSERT_TRUE(envelope.block.SetInt("number_of_armonics", 1 << 20));
    ASSERT_TRUE(envelope.block.Execute());
    EXPECT_EQ(envelope.Values(), (std::vector<double>{3.0, 2.0}));
    ASSERT_TRUE(envelope.block.SetInt("number_of_armonics", 0));
    ASSERT_TRUE(envelope.block.Execute());
    EXPECT_EQ(envelope.Values(), (std::vector<double>{3.0, 2.0}));
}

TEST(SpectralEnvelopExtractor, OfEqualMagnitudesTheLowestBinWins)
{
    Envelope envelope(441.0, 0, false, 1.0, {Peaks({{7, 1.0}, {9, 1.0}, {12, 1.0}})});
    EXPECT_EQ(envelope.Frequencies(), std::vector<double>{7 * kBin});
}

// FFTW's spectrum of partials at 441, 882 and 1323 Hz (amplitudes 1, 0.5,
// 0.25), Hann-windowed: each harmonic's peak is the bin nearest its frequency.
TEST(SpectralEnvelopExtractor, TheHarmonicsOfAToneFromFftw)
{
    std::vector<double> x(kN);
    for (int i = 0; i < kN; ++i) {
        const double t = i / kRate;
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (kN - 1));
        x[static_cast<std::size_t>(i)] =
            hann * (std::sin(2.0 * std::numbers::pi * 441.0 * t) + 0.5 * std::sin(2.0 * std::numbers::pi * 882.0 * t) +
                    0.25 * std::sin(2.0 * std::numbers::pi * 1323.0 * t));
    }
    const std::vector<double> pack = Packed(FftwSpectrum(x));
    Envelope envelope(441.0, 2, false, 1.0, {pack});
    const std::vector<double> frequencies = envelope.Frequencies();
    ASSERT_EQ(frequencies.size(), 3u);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(frequencies[static_cast<std::size_t>(j)], std::round(441.0 * (j + 1) / kBin) * kBin) << j;
    const std::vector<double> values = envelope.Values();
    EXPECT_GT(values[0], values[1]);
    EXPECT_GT(values[1], values[2]);
}

// A count of harmonics past its bound: a set is refused by the domain, one
// held (as a patch file edited holds it) is refused at Init, naming the
// parameter and the bound, before the outputs are made of it.
TEST(SpectralEnvelopExtractor, HarmonicsPastTheLargestBufferAreRefused)
{
    DrivenBlock block{"spectral_envelope_extractor"};
    EXPECT_FALSE(block.SetInt("number_of_armonics", 2147483647));
    auto& pins = dynamic_cast<IBlockSignatureOperations&>(*block.Operations().GetSignature());
    dynamic_cast<IInt&>(*pins.GetParameters()->GetItem("number_of_armonics")->GetDatatype()).SetValue(2147483647);
    FeedFft(block, "fft", kOrder, kRate, {Peaks({{10, 1.0}})});
    EXPECT_FALSE(block.Start());
    bool told = false;
    for (const std::string& message : block.Messages())
        told = told || message.find("SpectralEnvelopExtractor: the number of harmonics (\"number_of_armonics\") is "
                                    "2147483647, past the limit of 1048576.") != std::string::npos;
    EXPECT_TRUE(told) << ::testing::PrintToString(block.Messages());
}

}  // namespace spectral_envelope_extractor_test
