// The filter bank made by the kernel and driven through its hooks: the 64
// bands' responses measured with white noise and FFTW against their centre
// frequencies, a one-band custom matrix against a cascade worked by hand, the
// 32-band bank against every second band, the channel taken, the custom
// matrices refused, the history kept across buffers, the rate, and the
// custom matrix disabled while a built-in bank runs.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "catalogs/auditory/gammatone_bank.h"
#include "catalogs/audio_analysis/testing/noise.h"
#include "catalogs/base/audio/audio_test_buffers.h"
#include "catalogs/base_audio/testing/combo_items.h"
#include "qev/IMatrix.h"
#include "sdk/testing/run_state.h"

namespace filter_bank_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::auditory;
using Complex = std::complex<double>;

constexpr double kRate = 22050.0;

bool SetCustom(DrivenBlock& block, std::int32_t rows, std::int32_t columns, const std::vector<double>& items)
{
    return block.SetValue("custom_filter", "double-matrix", MatrixInitInfo("double-matrix", rows, columns).get(),
                          [&](IDatatype* d) {
                              auto& m = dynamic_cast<IMatrix<double>&>(*d);
                              std::copy(items.begin(), items.end(), m.GetData());
                          });
}

// A bank block on its input, run (the filters are made in a running patch
// alone).
struct Bank {
    explicit Bank(std::int32_t filter, const std::function<void(DrivenBlock&)>& set = {})
    {
        EXPECT_TRUE(block.SetInt("filter", filter));
        if (set)
            set(block);
        input = block.Feed("input_buffer", "audio_buffer", "base");
    }
    ~Bank()
    {
        block.Finish();
        SetRunning(block, false);
    }
    // The bank's output for the input channels, buffer after buffer.
    Channels Filtered(const Channels& channels, double rate = kRate)
    {
        Fill(input, rate, channels);
        if (!started) {
            SetRunning(block, true);
            EXPECT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
            started = true;
        }
        EXPECT_TRUE(block.Execute());
        return Read(block.Output("output_buffer"));
    }
    DrivenBlock block{"filter_bank"};
    IDatatype* input = nullptr;
    bool started = false;
};

// ---- the 64 bands' responses ------------------------------------------------------

std::vector<Complex> Spectrum(const std::vector<double>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> in(x);
    std::vector<Complex> out(static_cast<std::size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

// The designed cascade's own magnitude at f (Hz), from the row's sections.
double DesignMagnitude(const CoefficientRow& row, double f)
{
    const std::array<double, 24> taps = SectionTaps(row);
    const Complex z = std::exp(Complex(0.0, -2.0 * std::numbers::pi * f / kRate));
    Complex h = 1.0;
    for (std::size_t s = 0; s < 4; ++s) {
        const double* t = taps.data() + 6 * s;
        h *= (t[0] + t[1] * z + t[2] * z * z) / (t[3] + t[4] * z + t[5] * z * z);
    }
    return std::abs(h);
}

double CentreOf(std::size_t band)
{
    const double q = kEarQ * kMinBandwidth, top = kDesignRate / 2.0;
    const double i = static_cast<double>(band + 1);
    return -q + std::exp(i * (std::log(kLowestCentre + q) - std::log(top + q)) / kDesignBands) * (top + q);
}

// White noise of 4096 samples and as many zeros, one buffer at 22050 Hz: the
// whole response of every band lies in the buffer, so each band's spectrum
// over the noise's is its frequency response, at bins of 2.69 Hz. Each band
// peaks within one bin of its centre frequency, with unit gain there within
// 0.5 dB. Near the top the design itself peaks lower: the first band 167 Hz
// below its 10420.6 Hz, the second 11.7 Hz below its 9848.7 Hz; there the
// measured peak is the design's own, within one bin.
TEST(FilterBank, EachBandPeaksAtItsCentreWithUnitGain)
{
    constexpr std::size_t kN = 8192;
    std::vector<double> x = Noise(kN / 2, 7);
    x.resize(kN, 0.0);
    Bank bank(1);
    const Channels bands = bank.Filtered({x});
    ASSERT_EQ(bands.size(), 64u);
    const std::vector<Complex> input = Spectrum(x);
    const double bin = kRate / kN;
    for (std::size_t b = 0; b < 64; ++b) {
        SCOPED_TRACE("band " + std::to_string(b));
        const std::vector<Complex> output = Spectrum(bands[b]);
        std::vector<double> gain(input.size());
        for (std::size_t k = 1; k < input.size(); ++k)
            gain[k] = std::abs(output[k] / input[k]);
        const std::size_t peak = static_cast<std::size_t>(std::max_element(gain.begin(), gain.end()) - gain.begin());
        const double centre = CentreOf(b);
        double expected = centre;
        if (b < 2) {
            // The design's own peak, on a grid ten times the bins'.
            double best = 0.0;
            for (double f = centre - 300.0; f < std::min(centre + 300.0, kRate / 2.0); f += bin / 10.0)
                if (DesignMagnitude(kGammatone64[b], f) > best) {
                    best = DesignMagnitude(kGammatone64[b], f);
                    expected = f;
                }
        }
        EXPECT_LE(std::fabs(static_cast<double>(peak) * bin - expected), bin) << "peak at " << peak * bin;
        const std::size_t at = static_cast<std::size_t>(std::lround(centre / bin));
        EXPECT_LE(std::fabs(20.0 * std::log10(gain[at])), 0.5) << "gain " << gain[at] << " at " << at * bin;
    }
}

// ---- one band by hand ---------------------------------------------------------------

// A custom matrix of one row: the four sections worked by hand in direct form
// on an impulse (plus the 1e-20 the block adds to its input).
TEST(FilterBank, AOneBandMatrixIsItsCascade)
{
    const CoefficientRow row = kGammatone64[40];
    Bank bank(0, [&](DrivenBlock& b) { ASSERT_TRUE(SetCustom(b, 1, 10, {row.begin(), row.end()})); });
    std::vector<double> impulse(512, 0.0);
    impulse[0] = 1.0;
    const Channels out = bank.Filtered({impulse});
    ASSERT_EQ(out.size(), 1u);
    const double a0 = row[0], a2 = row[5], b0 = row[6], b1 = row[7], b2 = row[8], g = row[9];
    const double numerators[4][3] = {
        {a0, row[1], a2}, {g * a0, g * row[2], g * a2}, {g * a0, g * row[3], g * a2}, {g * a0, g * row[4], g * a2}};
    std::vector<double> signal(impulse);
    for (double& v : signal)
        v += 1e-20;
    for (const auto& n : numerators) {
        std::vector<double> y(signal.size(), 0.0);
        for (std::size_t i = 0; i < signal.size(); ++i) {
            const double x1 = i >= 1 ? signal[i - 1] : 0.0, x2 = i >= 2 ? signal[i - 2] : 0.0;
            const double y1 = i >= 1 ? y[i - 1] : 0.0, y2 = i >= 2 ? y[i - 2] : 0.0;
            y[i] = (n[0] * signal[i] + n[1] * x1 + n[2] * x2 - b1 * y1 - b2 * y2) / b0;
        }
        signal = y;
    }
    double largest = 0.0;
    for (double v : signal)
        largest = std::max(largest, std::fabs(v));
    ASSERT_GT(largest, 0.0);
    for (std::size_t i = 0; i < signal.size(); ++i)
        ASSERT_NEAR(out[0][i], signal[i], 1e-12 * largest) << i;
}

// ---- the rows of the bank's cases -----------------------------------------------------

// "filter" 2: 32 channels, each the 64-band bank's band 2k on the same input.
TEST(FilterBank, The32BandBankIsEverySecondBand)
{
    const std::vector<double> x = Noise(2048, 11);
    Bank all(1), half(2);
    const Channels bands64 = all.Filtered({x});
    const Channels bands32 = half.Filtered({x});
    ASSERT_EQ(bands64.size(), 64u);
    ASSERT_EQ(bands32.size(), 32u);
    for (std::size_t k = 0; k < 32; ++k)
        EXPECT_EQ(bands32[k], bands64[2 * k]) << k;
}

// A channel index past the last channel takes the last channel.
TEST(FilterBank, AChannelIndexPastTheLastTakesTheLast)
{
    const Channels stereo = {std::vector<double>(1024, 0.0), Noise(1024, 12)};
    Bank last(2, [](DrivenBlock& b) { ASSERT_TRUE(b.SetInt("channel_index", 1)); });
    Bank past(2, [](DrivenBlock& b) { ASSERT_TRUE(b.SetInt("channel_index", 7)); });
    const Channels expected = last.Filtered(stereo);
    EXPECT_EQ(past.Filtered(stereo), expected);
    EXPECT_GT(std::fabs(expected[5][500]), 1e-6);
}

// The banks are made for 22050 Hz and used as they are at other rates: the
// same samples in, the same samples out, at the input's rate.
TEST(FilterBank, TheBanksAreUsedUnchangedAtAnyRate)
{
    const std::vector<double> x = Noise(1000, 13);
    Bank design(1), other(1);
    const Channels at22050 = design.Filtered({x}, 22050.0);
    EXPECT_EQ(other.Filtered({x}, 44100.0), at22050);
    EXPECT_EQ(dynamic_cast<IStaticTimeSeries&>(*other.block.Output("output_buffer")).GetSamplingRate(), 44100.0);
}

// Each filter keeps its history: two buffers give what one buffer of both gives.
TEST(FilterBank, EachFilterKeepsItsHistoryAcrossBuffers)
{
    const std::vector<double> x = Noise(2048, 14);
    Bank whole(2), halves(2);
    const Channels once = whole.Filtered({x});
    const Channels first = halves.Filtered({{x.begin(), x.begin() + 1024}});
    Fill(halves.input, kRate, {{x.begin() + 1024, x.end()}});
    ASSERT_TRUE(halves.block.Execute());
    const Channels second = Read(halves.block.Output("output_buffer"));
    for (std::size_t c = 0; c < 32; ++c)
        for (std::size_t i = 0; i < 2048; ++i)
            ASSERT_NEAR(i < 1024 ? first[c][i] : second[c][i - 1024], once[c][i], 1e-12) << c << " " << i;
}

struct MatrixCase {
    const char* name;
    std::int32_t rows;
    std::int32_t columns;
    double item;  // every item (B0 1 unless zeroB0)
    bool accepted;
    bool zeroB0 = false;
};
void PrintTo(const MatrixCase& c, std::ostream* out) { *out << c.name; }

class FilterBankCustomMatrix : public ::testing::TestWithParam<MatrixCase> {};

// A custom matrix of 0 rows would make an output of no channel, which the
// audio buffer refuses: it is refused by the value check, as are other
// column counts, coefficients that are not finite numbers and a B0 of 0,
// which no section can divide by.
TEST_P(FilterBankCustomMatrix, OnlyRowsOfTenFiniteCoefficients)
{
    const MatrixCase& c = GetParam();
    DrivenBlock block("filter_bank");
    std::vector<double> items(static_cast<std::size_t>(c.rows * c.columns), c.item);
    for (std::size_t at = 6; c.columns == 10 && at < items.size(); at += 10)
        items[at] = c.zeroB0 ? 0.0 : 1.0;
    EXPECT_EQ(SetCustom(block, c.rows, c.columns, items), c.accepted);
    auto& kept = dynamic_cast<IMatrix<double>&>(
        *Pins(block.Block()).GetParameters()->GetItem("custom_filter")->GetDatatype());
    EXPECT_EQ(kept.GetRows(), c.accepted ? c.rows : 64);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FilterBankCustomMatrix,
    ::testing::Values(MatrixCase{"oneRow", 1, 10, 0.5, true}, MatrixCase{"threeRows", 3, 10, 0.5, true},
                      MatrixCase{"noRow", 0, 10, 0.5, false}, MatrixCase{"nineColumns", 2, 9, 0.5, false},
                      MatrixCase{"elevenColumns", 2, 11, 0.5, false},
                      MatrixCase{"notANumber", 2, 10, std::numeric_limits<double>::quiet_NaN(), false},
                      MatrixCase{"infinite", 2, 10, std::numeric_limits<double>::infinity(), false},
                      MatrixCase{"zeroB0", 2, 10, 0.5, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A new custom matrix while running makes the filters again at once.
TEST(FilterBank, ANewCustomMatrixWhileRunningRebuildsTheFilters)
{
    const CoefficientRow low = kGammatone64[60], high = kGammatone64[10];
    Bank bank(0, [&](DrivenBlock& b) { ASSERT_TRUE(SetCustom(b, 1, 10, {low.begin(), low.end()})); });
    const std::vector<double> x = Noise(1024, 15);
    const Channels before = bank.Filtered({x});
    ASSERT_TRUE(SetCustom(bank.block, 1, 10, {high.begin(), high.end()}));
    Bank fresh(0, [&](DrivenBlock& b) { ASSERT_TRUE(SetCustom(b, 1, 10, {high.begin(), high.end()})); });
    EXPECT_EQ(bank.Filtered({x}), fresh.Filtered({x}));
    EXPECT_NE(before, fresh.Filtered({x}));
}

// With a built-in bank the custom matrix is disabled from Init to Done; with
// "Custom" it stays enabled.
TEST(FilterBank, TheCustomMatrixIsDisabledWhileABuiltInBankRuns)
{
    for (const std::int32_t filter : {0, 1, 2}) {
        SCOPED_TRACE(filter);
        Bank bank(filter);
        EnabledEvents events(bank.block.Block());
        auto* custom = Pins(bank.block.Block()).GetParameters()->GetItem("custom_filter");
        bank.Filtered({Noise(256, 16)});
        EXPECT_EQ(custom->IsEnabled(), filter == 0);
        bank.block.Finish();
        EXPECT_TRUE(custom->IsEnabled());
        const std::vector<std::string> expected =
            filter == 0 ? std::vector<std::string>{} : std::vector<std::string>{"custom_filter-", "custom_filter+"};
        EXPECT_EQ(events.events, expected);
    }
}

TEST(FilterBank, ItsParametersAsDeclared)
{
    DrivenBlock block("filter_bank");
    EXPECT_EQ(block.GetInt("filter"), 1);
    EXPECT_EQ(ComboItems(block, "filter"),
              (std::vector<std::string>{"Custom", "Gammatone - bands: 64", "Gammatone - bands: 32"}));
    EXPECT_EQ(block.GetInt("channel_index"), 0);
    auto& custom = dynamic_cast<IMatrix<double>&>(
        *Pins(block.Block()).GetParameters()->GetItem("custom_filter")->GetDatatype());
    ASSERT_EQ(custom.GetRows(), 64);
    ASSERT_EQ(custom.GetCols(), 10);
    for (std::int32_t r = 0; r < 64; ++r)
        EXPECT_TRUE(std::equal(kGammatone64[static_cast<std::size_t>(r)].begin(),
                               kGammatone64[static_cast<std::size_t>(r)].end(), custom.GetRowData(r)))
            << r;
    EXPECT_FALSE(block.SetInt("filter", 3));
    EXPECT_FALSE(block.SetInt("channel_index", -1));
}

}  // namespace filter_bank_test
