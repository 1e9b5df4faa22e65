// The cochleogram made by the kernel and driven through its hooks, its
// outputs linked (or not) to a sink of a patch that does not run: the input
// untouched with no output linked, the matrix rectified and scaled by the
// gain, the image made first from the input as it came (times gain x 32 in
// its pixel model), gain 0 giving zeros, the shapes of both outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "qev/IImage.h"
#include "qev/IMatrix.h"

namespace cochleogram_test {

using namespace Qev;
using namespace Qev::testing;

constexpr double kRate = 22050.0;

// Two channels of a ramp through zero.
Channels Ramps()
{
    Channels channels(2, std::vector<double>(8));
    for (std::size_t i = 0; i < 8; ++i) {
        channels[0][i] = -0.4 + 0.1 * static_cast<double>(i);
        channels[1][i] = 0.3 - 0.1 * static_cast<double>(i);
    }
    return channels;
}

struct Cochleogram {
    Cochleogram(double gain, std::int32_t pixelModel, bool linkMatrix, bool linkImage)
    {
        EXPECT_TRUE(block.SetDouble("gain", gain));
        EXPECT_TRUE(block.SetInt("pixel_model", pixelModel));
        input = block.Feed("input_buffer", "audio_buffer", "base");
        Fill(input, kRate, Ramps());
        m_patch.Patch().AddBlock(block.Block(), "cochleogram");
        if (linkMatrix)
            m_patch.Link(block.Block(), "output_matrix", m_patch.Add("kernel", "extract_time", "matrix_sink"), "input");
        if (linkImage)
            m_patch.Link(block.Block(), "output_image", m_patch.Add("kernel", "extract_time", "image_sink"), "input");
        EXPECT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        EXPECT_TRUE(block.Execute());
    }
    ~Cochleogram() { block.Finish(); }

    std::vector<std::vector<double>> Matrix()
    {
        auto& m = dynamic_cast<IMatrix<double>&>(*block.Output("output_matrix"));
        std::vector<std::vector<double>> rows;
        for (std::int32_t r = 0; r < m.GetRows(); ++r)
            rows.emplace_back(m.GetRowData(r), m.GetRowData(r) + m.GetCols());
        return rows;
    }
    // The image's samples, row by row, as doubles.
    std::vector<std::vector<double>> Image()
    {
        auto& image = dynamic_cast<IImage&>(*block.Output("output_image"));
        image.ResetRoi();
        const auto* base = static_cast<const std::uint8_t*>(image.GetRoiData());
        std::vector<std::vector<double>> rows;
        for (std::int32_t y = 0; y < image.GetHeight(); ++y) {
            std::vector<double> row;
            for (std::int32_t x = 0; x < image.GetWidth(); ++x) {
                const std::uint8_t* at = base + static_cast<std::ptrdiff_t>(y) * image.GetStep();
                switch (image.GetPixelModel()) {
                case PIXEL_MODEL_8U: row.push_back(at[x]); break;
                case PIXEL_MODEL_32F: row.push_back(reinterpret_cast<const float*>(at)[x]); break;
                default: row.push_back(reinterpret_cast<const std::uint16_t*>(at)[x]); break;
                }
            }
            rows.push_back(row);
        }
        return rows;
    }

    DrivenBlock block{"cochleogram"};
    IDatatype* input = nullptr;

private:
    RunningPatch m_patch;
};

TEST(Cochleogram, WithoutALinkedOutputTheInputStaysAsItCame)
{
    Cochleogram c(10.0, 3, false, false);
    EXPECT_EQ(Read(c.input), Ramps());
    EXPECT_FALSE(c.block.Renewed("output_matrix"));
    EXPECT_FALSE(c.block.Renewed("output_image"));
}

// The matrix: a row a channel, a column a sample, max(x, 0) times the gain;
// the input itself is rectified and scaled in place.
TEST(Cochleogram, TheMatrixIsTheRectifiedInputTimesTheGain)
{
    Cochleogram c(10.0, 0, true, false);
    const Channels in = Ramps();
    const std::vector<std::vector<double>> rows = c.Matrix();
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t ch = 0; ch < 2; ++ch) {
        ASSERT_EQ(rows[ch].size(), 8u);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(rows[ch][i], std::max(in[ch][i], 0.0) * 10.0, 1e-12) << ch << " " << i;
    }
    EXPECT_EQ(Read(c.input), (Channels{rows[0], rows[1]}));
    EXPECT_TRUE(c.block.Renewed("output_matrix"));
}

// The float image: max(x, 0) times gain x 32, from the input as it came
// though the matrix is made too.
TEST(Cochleogram, TheFloatImageCarriesThirtyTwoTimesTheGain)
{
    Cochleogram c(0.5, 3, true, true);
    const Channels in = Ramps();
    const std::vector<std::vector<double>> image = c.Image();
    ASSERT_EQ(image.size(), 2u);
    for (std::size_t ch = 0; ch < 2; ++ch) {
        ASSERT_EQ(image[ch].size(), 8u);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(image[ch][i], static_cast<float>(std::max(in[ch][i], 0.0) * 16.0), 1e-6) << ch << " " << i;
    }
    EXPECT_NEAR(c.Matrix()[1][0], 0.15, 1e-12);
    auto& picture = dynamic_cast<IImage&>(*c.block.Output("output_image"));
    EXPECT_EQ(picture.GetColorModel(), COLOR_MODEL_BW);
    EXPECT_EQ(picture.GetWidth(), 8);
    EXPECT_EQ(picture.GetHeight(), 2);
}

class CochleogramGainZero : public ::testing::TestWithParam<std::int32_t> {};

// Gain 0: every item and every pixel 0, in every pixel model.
TEST_P(CochleogramGainZero, GivesAnAllZeroMatrixAndImage)
{
    Cochleogram c(0.0, GetParam(), true, true);
    for (const auto& row : c.Matrix())
        EXPECT_EQ(row, std::vector<double>(8, 0.0));
    for (const auto& row : c.Image())
        EXPECT_EQ(row, std::vector<double>(8, 0.0));
    EXPECT_EQ(dynamic_cast<IImage&>(*c.block.Output("output_image")).GetPixelModel(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(PixelModels, CochleogramGainZero, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "model" + std::to_string(info.param); });

TEST(Cochleogram, AGainBelowZeroIsRefused)
{
    DrivenBlock block("cochleogram");
    EXPECT_FALSE(block.SetDouble("gain", -0.5));
    EXPECT_TRUE(block.SetDouble("gain", 0.0));
}

}  // namespace cochleogram_test
