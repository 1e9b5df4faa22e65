// MagnitudePhaseFft driven through its hooks on spectra that FFTW computes
// from signals made here, packed into the FFT buffer's layout: the shape of
// the matrices, the peak of a sine, linear, power and decibel values against
// FFTW's, silence in decibels, the phase, and the outputs computed only when
// linked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/combo_items.h"
#include "catalogs/base_audio/testing/fft_buffers.h"
#include "catalogs/base_audio/testing/fftw_spectra.h"
#include "qev/IMatrix.h"

namespace magnitude_phase_fft_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_fft";
constexpr const char* kModule = "output_module";
constexpr const char* kPhase = "output_phase";
constexpr int kOrder = 10;
constexpr int kN = 1 << kOrder;

using Complex = Bins;

std::vector<double> Sine(double bin, double amplitude = 1.0, double phase = 0.0)
{
    std::vector<double> x(kN);
    for (int i = 0; i < kN; ++i)
        x[static_cast<std::size_t>(i)] = amplitude * std::sin(2.0 * std::numbers::pi * bin * i / kN + phase);
    return x;
}

// The block fed with the channels' spectra, its outputs linked as asked to
// matrix file writers of a patch that does not run (so that they have a
// reader).
class Spectra {
public:
    Spectra(const std::vector<std::vector<double>>& channels, std::int32_t type, std::int32_t scale,
            bool linkModule = true, bool linkPhase = true)
    {
        EXPECT_TRUE(block.SetInt("output_type", type));
        EXPECT_TRUE(block.SetInt("magnitude_scale", scale));
        std::vector<std::vector<double>> packed;
        for (const std::vector<double>& channel : channels) {
            bins.push_back(FftwSpectrum(channel));
            packed.push_back(Packed(bins.back()));
        }
        FeedFft(block, kInput, kOrder, 44100.0, packed);
        m_patch.Patch().AddBlock(block.Block(), "spectra");
        for (const auto& [output, linked] : {std::pair{kModule, linkModule}, std::pair{kPhase, linkPhase}})
            if (linked)
                m_patch.Link(block.Block(), output, m_patch.Add("base", "doublematrix_to_file", output), "value");
        EXPECT_TRUE(block.Start());
    }
    ~Spectra() { block.Finish(); }

    IMatrix<double>& Matrix(const char* id) { return dynamic_cast<IMatrix<double>&>(*block.Output(id)); }
    double At(const char* id, std::int32_t row, std::int32_t column) { return Matrix(id).GetValue(row, column); }

    DrivenBlock block{"magnitude_phase_fft"};
    std::vector<Complex> bins;

private:
    RunningPatch m_patch;
};

double Hypot(const std::pair<double, double>& bin) { return std::hypot(bin.first, bin.second); }

TEST(MagnitudePhaseFft, TwoChannelsOf1024PointsGiveTwoRowsOf512Columns)
{
    Spectra spectra({Sine(10.0), Sine(37.0, 0.5)}, 0, 0);
    ASSERT_TRUE(spectra.block.Execute());
    for (const char* id : {kModule, kPhase}) {
        EXPECT_EQ(spectra.Matrix(id).GetRows(), 2) << id;
        EXPECT_EQ(spectra.Matrix(id).GetCols(), 512) << id;
    }
    // Each row's largest magnitude in the sine's bin.
    for (const auto& [row, bin] : {std::pair{0, 10}, std::pair{1, 37}}) {
        std::int32_t peak = 0;
        for (std::int32_t k = 1; k < 512; ++k)
            if (spectra.At(kModule, row, k) > spectra.At(kModule, row, peak))
                peak = k;
        EXPECT_EQ(peak, bin) << row;
    }
}

struct ValueCase {
    const char* name;
    std::int32_t type;
    std::int32_t scale;
    double (*expected)(const std::pair<double, double>&);
};

void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }

class MagnitudePhaseFftValues : public ::testing::TestWithParam<ValueCase> {};

// Every column of both rows against FFTW's bins, within 1e-12 relative
// (absolute for values below 1: decibels near 0).
TEST_P(MagnitudePhaseFftValues, EachColumnIsItsBinsValue)
{
    const ValueCase& c = GetParam();
    std::vector<double> chirp(kN);
    for (int i = 0; i < kN; ++i)
        chirp[static_cast<std::size_t>(i)] = std::cos(0.0007 * i * i) * (1.0 + 0.001 * i);
    Spectra spectra({Sine(5.5, 0.8, 0.3), chirp}, c.type, c.scale);
    ASSERT_TRUE(spectra.block.Execute());
    for (std::int32_t row = 0; row < 2; ++row)
        for (std::int32_t k = 0; k < 512; ++k) {
            const double want = c.expected(spectra.bins[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)]);
            ASSERT_NEAR(spectra.At(kModule, row, k), want, 1e-12 * std::max(std::fabs(want), 1.0))
                << row << " " << k;
        }
    EXPECT_TRUE(spectra.block.messages.empty()) << ::testing::PrintToString(spectra.block.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, MagnitudePhaseFftValues,
    ::testing::Values(
        ValueCase{"linearMagnitude", 0, 0, [](const std::pair<double, double>& b) { return Hypot(b); }},
        ValueCase{"linearPower", 1, 0, [](const std::pair<double, double>& b) { return Hypot(b) * Hypot(b); }},
        // 10 log10 for the magnitude as for the power.
        ValueCase{"decibelMagnitude", 0, 1, [](const std::pair<double, double>& b) { return 10.0 * std::log10(Hypot(b)); }},
        ValueCase{"decibelPower", 1, 1,
                  [](const std::pair<double, double>& b) { return 10.0 * std::log10(Hypot(b) * Hypot(b)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MagnitudePhaseFft, SilenceInDecibelsIsMinusInfinityWithoutAnError)
{
    Spectra spectra({std::vector<double>(kN, 0.0)}, 0, 1);
    ASSERT_TRUE(spectra.block.Execute());
    for (std::int32_t k = 0; k < 512; ++k)
        ASSERT_EQ(spectra.At(kModule, 0, k), -std::numeric_limits<double>::infinity()) << k;
    EXPECT_TRUE(spectra.block.messages.empty()) << ::testing::PrintToString(spectra.block.messages);
}

TEST(MagnitudePhaseFft, ThePhaseIsTheAngleOfEachBin)
{
    Spectra spectra({Sine(7.25, 1.0, 1.1)}, 0, 0);
    ASSERT_TRUE(spectra.block.Execute());
    for (std::int32_t k = 0; k < 512; ++k) {
        const auto& bin = spectra.bins[0][static_cast<std::size_t>(k)];
        ASSERT_NEAR(spectra.At(kPhase, 0, k), std::atan2(bin.second, bin.first), 1e-12) << k;
    }
}

// Only the phase linked: the module matrix keeps its values and its creation
// time.
TEST(MagnitudePhaseFft, AnOutputWithoutALinkIsNotComputed)
{
    Spectra spectra({Sine(3.0)}, 0, 0, false, true);
    const TIME before = spectra.block.Output(kModule)->GetCreationTime();
    const TIME phaseBefore = spectra.block.Output(kPhase)->GetCreationTime();
    ASSERT_TRUE(spectra.block.Execute());
    EXPECT_EQ(spectra.block.Output(kModule)->GetCreationTime(), before);
    EXPECT_NE(spectra.block.Output(kPhase)->GetCreationTime(), phaseBefore);
    EXPECT_EQ(spectra.At(kModule, 0, 3), 0.0);
    EXPECT_NE(spectra.At(kPhase, 0, 3), 0.0);
}

TEST(MagnitudePhaseFft, ItsParametersKeepTheirTexts)
{
    DrivenBlock block("magnitude_phase_fft");
    EXPECT_EQ(ComboItems(block, "output_type"), (std::vector<std::string>{"Magnitude - Phase", "Power Spectrum - Phase"}));
    EXPECT_EQ(ComboItems(block, "magnitude_scale"), (std::vector<std::string>{"Linear", "Logaritmic (Db)"}));
    EXPECT_EQ(block.GetInt("output_type"), 0);
    EXPECT_EQ(block.GetInt("magnitude_scale"), 1);
}

}  // namespace magnitude_phase_fft_test
