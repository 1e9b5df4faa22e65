// SpectrumAnalyzer driven through its hooks on packed spectra whose bins'
// powers the test sets: the default bands at 44100 Hz and 1024 points, the
// number of bands, silence, edges out of order, and a parameter of another
// shape refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/fft_buffers.h"
#include "qev/IMatrix.h"

namespace spectrum_analyzer_test {

using namespace Qev;
using namespace Qev::testing;

constexpr int kOrder = 10;
constexpr int kN = 1 << kOrder;
constexpr double kRate = 44100.0;

// The power of bin k (k < N/2) as the packed spectrum holds it: the real part
// sqrt(power), the imaginary part 0; the last element (bin N/2) is not read.
std::vector<double> PackedPowers(const std::vector<double>& powers)
{
    std::vector<double> pack(kN, 0.0);
    pack[0] = std::sqrt(powers[0]);
    for (int k = 1; k < kN / 2; ++k)
        pack[static_cast<std::size_t>(2 * k - 1)] = std::sqrt(powers[static_cast<std::size_t>(k)]);
    pack[kN - 1] = 1000.0;
    return pack;
}

// 10 log10 of the powers of bins [l, o).
double Band(const std::vector<double>& powers, int l, int o)
{
    double sum = 0.0;
    for (int k = l; k < o; ++k)
        sum += powers[static_cast<std::size_t>(k)];
    return 10.0 * std::log10(sum);
}

bool SetEdges(DrivenBlock& block, const std::vector<std::vector<double>>& rows)
{
    const auto columns = static_cast<std::int32_t>(rows[0].size());
    return block.SetValue("matrix_param", "double-matrix",
                          MatrixInitInfo("double-matrix", static_cast<std::int32_t>(rows.size()), columns).get(),
                          [&](IDatatype* d) {
                              auto& cells = dynamic_cast<IMatrix<double>&>(*d);
                              for (std::size_t r = 0; r < rows.size(); ++r)
                                  for (std::int32_t c = 0; c < columns; ++c)
                                      cells.SetValue(static_cast<std::int32_t>(r), c, rows[r][static_cast<std::size_t>(c)]);
                          });
}

// The block's spectrum rows for the channels' packed spectra.
std::vector<std::vector<double>> Analysed(DrivenBlock& block, const std::vector<std::vector<double>>& channels)
{
    FeedFft(block, "Fft", kOrder, kRate, channels);
    EXPECT_TRUE(block.Start());
    EXPECT_TRUE(block.Execute());
    auto& out = dynamic_cast<IMatrix<double>&>(*block.Output("Spectrum"));
    std::vector<std::vector<double>> rows;
    for (std::int32_t r = 0; r < out.GetRows(); ++r)
        rows.emplace_back(out.GetData() + r * out.GetCols(), out.GetData() + (r + 1) * out.GetCols());
    return rows;
}

std::vector<double> Ramp()
{
    std::vector<double> powers(kN / 2);
    for (int k = 0; k < kN / 2; ++k)
        powers[static_cast<std::size_t>(k)] = 1.0 + 0.5 * k;
    return powers;
}

// Bin width (44100 / 2) / 513 = 42.98 Hz: 10000 Hz is bin 232, 20000 Hz bin
// 465, 30000 Hz and 22050 Hz beyond the last, lowered to 512.
TEST(SpectrumAnalyzer, TheDefaultBandsAt44100HzAnd1024Points)
{
    DrivenBlock block("spectrum_analyzer");
    const std::vector<double> powers = Ramp();
    const auto rows = Analysed(block, {PackedPowers(powers), std::vector<double>(kN, 0.0)});
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 4u);
    const std::vector<double> expected = {Band(powers, 0, 232), Band(powers, 232, 465), Band(powers, 465, 512), 0.0};
    for (std::size_t m = 0; m < 4; ++m)
        EXPECT_NEAR(rows[0][m], expected[m], 1e-12 * std::fabs(expected[m])) << m;
    // The silent channel: 0 in every band, not minus infinity.
    EXPECT_EQ(rows[1], std::vector<double>(4, 0.0));
}

struct EdgesCase {
    const char* name;
    std::vector<double> edges;
    // Each band's bins [l, o), or {0, 0} for an empty band.
    std::vector<std::pair<int, int>> bands;
};

void PrintTo(const EdgesCase& c, std::ostream* out) { *out << c.name; }

class SpectrumAnalyzerBands : public ::testing::TestWithParam<EdgesCase> {};

TEST_P(SpectrumAnalyzerBands, KEdgesMakeKPlusOneBands)
{
    const EdgesCase& c = GetParam();
    DrivenBlock block("spectrum_analyzer");
    ASSERT_TRUE(SetEdges(block, {c.edges}));
    const std::vector<double> powers = Ramp();
    const auto rows = Analysed(block, {PackedPowers(powers)});
    ASSERT_EQ(rows[0].size(), c.edges.size() + 1);
    for (std::size_t m = 0; m < c.bands.size(); ++m) {
        const auto [l, o] = c.bands[m];
        const double expected = l < o ? Band(powers, l, o) : 0.0;
        EXPECT_NEAR(rows[0][m], expected, 1e-12 * std::fabs(expected)) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SpectrumAnalyzerBands,
    ::testing::Values(
        // 1000 Hz is bin 23, 5000 Hz bin 116, 11025 Hz bin 256 (256.5).
        EdgesCase{"fiveEdges",
                  {1000.0, 5000.0, 11025.0, 15000.0, 21000.0},
                  {{0, 23}, {23, 116}, {116, 256}, {256, 348}, {348, 488}, {488, 512}}},
        EdgesCase{"oneEdge", {5000.0}, {{0, 116}, {116, 512}}},
        // Out of order: the second band runs backwards and is empty.
        EdgesCase{"edgesOutOfOrder", {20000.0, 10000.0, 15000.0}, {{0, 465}, {0, 0}, {232, 348}, {348, 512}}},
        // A negative edge starts at bin 0.
        EdgesCase{"negativeEdge", {-100.0, 5000.0}, {{0, 0}, {0, 116}, {116, 512}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpectrumAnalyzer, AnEdgeListOfAnotherRowCountIsRefused)
{
    DrivenBlock block("spectrum_analyzer");
    EXPECT_FALSE(SetEdges(block, {{1000.0, 2000.0}, {3000.0, 4000.0}}));
    EXPECT_EQ(block.messages, (std::vector<std::string>{"1: You can't change the number of rows of the parameter\n"}));
    auto& edges = dynamic_cast<IMatrix<double>&>(
        *Pins(block.Block()).GetParameters()->GetItem("matrix_param")->GetDatatype());
    EXPECT_EQ(edges.GetRows(), 1);
    EXPECT_EQ(edges.GetCols(), 3);
    EXPECT_EQ(edges.GetValue(0, 2), 30000.0);
    EXPECT_TRUE(SetEdges(block, {{1000.0, 2000.0}}));
}

}  // namespace spectrum_analyzer_test
