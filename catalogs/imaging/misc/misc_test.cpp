// The comparison and periphery blocks made by the kernel from the module:
// Pixelwise Comparison's six relations and its mismatch messages, Local
// Binary Patterns' codes, border, wrapping threshold and refusals, Hamming
// Distance per byte over the regions' overlap, Gray To Rainbow against the
// whole colour table, and Change Interlace Mode in place.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/imaging/channels/testing/channel_images.h"
#include "catalogs/imaging/misc/rainbow_table.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace misc_test {

using namespace Qev;
using namespace Qev::testing;

using Rows = std::vector<std::vector<int>>;

// The image initialised in the layout with the rows' samples (8-bit).
void InitWith(IDatatype* datatype, const Rows& rows, std::int32_t colorModel = COLOR_MODEL_BW)
{
    const int channels = colorModel == COLOR_MODEL_BW ? 1 : 3;
    const auto width = static_cast<std::int32_t>(rows[0].size()) / channels;
    datatype->Init(ImageInfo(colorModel, PIXEL_MODEL_8U, width, static_cast<std::int32_t>(rows.size())).get());
    cv::Mat mat = MatOf(datatype);
    for (int y = 0; y < mat.rows; ++y)
        for (int x = 0; x < width * channels; ++x)
            mat.ptr<std::uint8_t>(y)[x] = static_cast<std::uint8_t>(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
}

Rows RowsOf(IDatatype* datatype)
{
    const cv::Mat mat = MatOf(datatype);
    const int samples = mat.cols * mat.channels();
    Rows rows(static_cast<std::size_t>(mat.rows));
    for (int y = 0; y < mat.rows; ++y)
        for (int x = 0; x < samples; ++x)
            rows[static_cast<std::size_t>(y)].push_back(mat.ptr<std::uint8_t>(y)[x]);
    return rows;
}

bool Mentions(const std::vector<std::string>& messages, const std::string& text)
{
    for (const std::string& message : messages)
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// ---- Pixelwise Comparison ----------------------------------------------------------------

struct ComparisonCase {
    const char* name;
    std::int32_t type;
    Rows expected;
};
void PrintTo(const ComparisonCase& c, std::ostream* out) { *out << c.name; }

class PixelwiseComparison : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(PixelwiseComparison, TheFirstInputBecomesTheMaskOfTheRelation)
{
    const ComparisonCase& c = GetParam();
    DrivenBlock block("pixelwise_comparison");
    IDatatype* first = block.Feed("input_1", "image", "base");
    InitWith(first, {{10, 20}, {30, 40}});
    InitWith(block.Feed("input_2", "image", "base"), {{20, 20}, {20, 20}});
    // Values outside the combo come from stored patches only.
    dynamic_cast<IInt&>(*Pins(block.Block()).GetParameters()->GetItem("comparison_type")->GetDatatype()).SetValue(c.type);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Output("output"), first);  // in place
    EXPECT_EQ(RowsOf(first), c.expected);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

INSTANTIATE_TEST_SUITE_P(
    Relations, PixelwiseComparison,
    ::testing::Values(ComparisonCase{"Less", 0, {{255, 0}, {0, 0}}},
                      ComparisonCase{"LessOrEqual", 1, {{255, 255}, {0, 0}}},
                      ComparisonCase{"Equal", 2, {{0, 255}, {0, 0}}},
                      ComparisonCase{"Different", 3, {{255, 0}, {255, 255}}},
                      ComparisonCase{"Greater", 4, {{0, 0}, {255, 255}}},
                      ComparisonCase{"GreaterOrEqual", 5, {{0, 255}, {255, 255}}},
                      ComparisonCase{"SixDoesNothing", 6, {{10, 20}, {30, 40}}},
                      ComparisonCase{"MinusOneDoesNothing", -1, {{10, 20}, {30, 40}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelwiseComparisonCheck, ABgrAgainstABwImageQuotesBothInitInfos)
{
    DrivenBlock block("pixelwise_comparison");
    InitWith(block.Feed("input_1", "image", "base"), {{1, 2, 3}}, COLOR_MODEL_BGR);
    IDatatype* second = block.Feed("input_2", "image", "base");
    InitWith(second, {{1}});
    EXPECT_FALSE(block.Start());
    ASSERT_GE(block.messages.size(), 3u);
    EXPECT_EQ(block.messages[0], "3: The two input images have different initialization info: \n");
    EXPECT_EQ(block.messages[1].rfind("3:   input 1 is initialized with: \"", 0), 0u) << block.messages[1];
    EXPECT_EQ(block.messages[2].rfind("3:   input 2 is initialized with: \"", 0), 0u) << block.messages[2];
    EXPECT_NE(block.messages[1].find("color_model=BGR"), std::string::npos) << block.messages[1];
    EXPECT_NE(block.messages[2].find("color_model=BW"), std::string::npos) << block.messages[2];
}

TEST(PixelwiseComparisonCheck, AnotherClassIsNamedWithItsCatalogAndClassIds)
{
    DrivenBlock block("pixelwise_comparison");
    InitWith(block.Feed("input_1", "image", "base"), {{1, 2}});
    InitWith(block.Feed("input_2", "slow_image", "imaging_fixture"), {{1, 2}});
    EXPECT_FALSE(block.Start());
    ASSERT_GE(block.messages.size(), 3u) << ::testing::PrintToString(block.messages);
    EXPECT_EQ(block.messages[0], "3: The two input images are of different types: \n");
    EXPECT_EQ(block.messages[1], "3:   input 1 is of type Image (base,image)\n");
    EXPECT_EQ(block.messages[2], "3:   input 2 is of type SlowImage (imaging_fixture,slow_image)\n");
}

// ---- Local Binary Patterns ---------------------------------------------------------------

using Offsets = std::vector<std::pair<int, int>>;

const Offsets kRing = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

struct Patterns {
    explicit Patterns(const Offsets& offsets, double offset = 3.0)
    {
        EXPECT_TRUE(block.SetInt("number_of_pixels", static_cast<std::int32_t>(offsets.size())));
        EXPECT_TRUE(SetPositions(offsets));
        EXPECT_TRUE(block.SetDouble("offset", offset));
        input = block.Feed("input", "image", "base");
    }
    bool SetPositions(const Offsets& offsets)
    {
        const Held<IDatatypeInitInfo> shape = MatrixInitInfo("int-matrix", static_cast<std::int32_t>(offsets.size()), 2);
        return block.SetValue("positions", "int-matrix", shape.get(), [&](IDatatype* d) {
            auto& cells = dynamic_cast<IMatrix<std::int32_t>&>(*d);
            for (std::size_t n = 0; n < offsets.size(); ++n) {
                cells.SetValue(static_cast<std::int32_t>(n), 0, offsets[n].first);
                cells.SetValue(static_cast<std::int32_t>(n), 1, offsets[n].second);
            }
        });
    }
    Rows Run(const Rows& rows)
    {
        InitWith(input, rows);
        EXPECT_TRUE(block.Start());
        EXPECT_TRUE(block.Execute());
        return RowsOf(block.Output("output"));
    }

    DrivenBlock block{"local_binary_patterns"};
    IDatatype* input = nullptr;
};

// Every neighbour the centre itself: the code is 255 exactly where the
// threshold, centre + offset in 8 bits, falls below the centre (the offset
// truncated and taken modulo 256; one that is no number adds nothing).
TEST(LocalBinaryPatterns, EightCentreOffsetsWrapTheThresholdFrom253On)
{
    struct Case {
        double offset;
        Rows codes;
    };
    for (const Case& c : {Case{3.0, {{0, 0, 0, 255, 255, 255}}}, Case{3.9, {{0, 0, 0, 255, 255, 255}}},
                          Case{259.0, {{0, 0, 0, 255, 255, 255}}}, Case{-1.0, {{0, 255, 255, 255, 255, 255}}},
                          Case{std::nan(""), {{0, 0, 0, 0, 0, 0}}}}) {
        SCOPED_TRACE(c.offset);
        Patterns lbp(Offsets(8, {0, 0}), c.offset);
        EXPECT_EQ(lbp.Run({{0, 100, 252, 253, 254, 255}}), c.codes);
    }
}

// A bright centre gets 0; a dark one all eight bits; one neighbour equal to
// centre + offset sets no bit.
TEST(LocalBinaryPatterns, TheRingCodesFollowTheStrictTest)
{
    struct Case {
        const char* name;
        Rows rows;
        double offset;
        int code;
    };
    for (const Case& c : {Case{"bright", {{1, 2, 3}, {4, 200, 5}, {6, 7, 8}}, 0.0, 0},
                          Case{"dark", {{90, 90, 90}, {90, 10, 90}, {90, 90, 90}}, 0.0, 255},
                          Case{"strict", {{15, 16, 16}, {16, 10, 16}, {16, 16, 16}}, 5.0, 0xFE}}) {
        SCOPED_TRACE(c.name);
        Patterns lbp(kRing, c.offset);
        EXPECT_EQ(lbp.Run(c.rows)[1][1], c.code);
    }
}

TEST(LocalBinaryPatterns, TheOnePixelBorderOfATenByTenImageStaysZero)
{
    Patterns lbp(kRing, 0.0);
    Rows rows(10, std::vector<int>(10, 50));
    rows[5][5] = 10;  // its eight neighbours are brighter
    const Rows codes = lbp.Run(rows);
    int inner = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool border = x == 0 || y == 0 || x == 9 || y == 9;
            if (border)
                EXPECT_EQ(codes[y][x], 0) << x << "," << y;
            else
                inner += codes[y][x] != 0;
        }
    EXPECT_EQ(codes[5][5], 255);
    // Each of the dark pixel's neighbours sees it darker: one bit clear of eight
    // equal ones, so all 8 x 8 inner pixels but the centre's ring get 0.
    EXPECT_EQ(inner, 1);
}

TEST(LocalBinaryPatterns, AnAsymmetricRingLeavesTwoColumnsLeftAndOneRight)
{
    Patterns lbp({{-2, 0}, {1, 0}}, 0.0);
    const Rows codes = lbp.Run({{50, 50, 1, 1, 1, 1, 50}});
    // Pixel x has bit 0 from x - 2 and bit 1 from x + 1.
    EXPECT_EQ(codes, (Rows{{0, 0, 1, 1, 0, 2, 0}}));
}

TEST(LocalBinaryPatterns, FewerPixelsKeepTheFirstRowsOfThePositions)
{
    DrivenBlock block("local_binary_patterns");
    Patterns lbp(kRing);
    const int before = lbp.block.signatureChanges;
    ASSERT_TRUE(lbp.block.SetInt("number_of_pixels", 4));
    EXPECT_EQ(lbp.block.signatureChanges, before + 1);
    auto& cells = dynamic_cast<IMatrix<std::int32_t>&>(
        *Pins(lbp.block.Block()).GetParameters()->GetItem("positions")->GetDatatype());
    ASSERT_EQ(cells.GetRows(), 4);
    for (std::int32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(cells.GetValue(n, 0), kRing[static_cast<std::size_t>(n)].first);
        EXPECT_EQ(cells.GetValue(n, 1), kRing[static_cast<std::size_t>(n)].second);
    }
    EXPECT_EQ(block.GetInt("number_of_pixels"), 8);
    EXPECT_FALSE(block.SetInt("number_of_pixels", 9));
    EXPECT_FALSE(block.SetInt("number_of_pixels", 0));
}

TEST(LocalBinaryPatterns, RgbAndSixteenBitInputsAreRefused)
{
    struct Case {
        std::int32_t colorModel, pixelModel;
        const char* message;
    };
    for (const Case& c : {Case{COLOR_MODEL_RGB, PIXEL_MODEL_8U, "3: Unsupported color model: only black & white is allowed\n"},
                          Case{COLOR_MODEL_BW, PIXEL_MODEL_16U, "3: Unsupported pixel format: only 8 bit unsigned is allowed\n"}}) {
        DrivenBlock block("local_binary_patterns");
        block.Feed("input", "image", "base")->Init(ImageInfo(c.colorModel, c.pixelModel, 4, 4).get());
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(Mentions(block.messages, c.message)) << c.message;
    }
}

// A larger frame than the one of Init is refused rather than read past the output.
TEST(LocalBinaryPatterns, AFrameOfAnotherSizeIsRefused)
{
    Patterns lbp(kRing, 0.0);
    lbp.Run(Rows(4, std::vector<int>(4, 1)));
    lbp.input->Done();
    lbp.input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 64).get());
    EXPECT_FALSE(lbp.block.Execute());
    EXPECT_EQ(Image(lbp.block.Output("output")).GetWidth(), 4);
}

// ---- Hamming Distance --------------------------------------------------------------------

struct Hamming {
    Hamming()
    {
        first = block.Feed("input_0", "image", "base");
        second = block.Feed("input_1", "image", "base");
    }
    DrivenBlock block{"hamming_distance"};
    IDatatype* first = nullptr;
    IDatatype* second = nullptr;
};

TEST(HammingDistance, EachByteCountsTheBitsThatDiffer)
{
    struct Case {
        const char* name;
        Rows first, second, expected;
        std::int32_t colorModel;
    };
    for (const Case& c : {Case{"identical", {{7, 200}, {0, 255}}, {{7, 200}, {0, 255}}, {{0, 0}, {0, 0}}, COLOR_MODEL_BW},
                          Case{"bytes", {{0x00, 0x0F}, {0xAA, 0x01}}, {{0xFF, 0x00}, {0x55, 0x03}}, {{8, 4}, {8, 1}},
                               COLOR_MODEL_BW},
                          Case{"bgrChannels", {{0xFF, 0x0F, 0x00}}, {{0x00, 0x00, 0x00}}, {{8, 4, 0}}, COLOR_MODEL_BGR}}) {
        SCOPED_TRACE(c.name);
        Hamming h;
        InitWith(h.first, c.first, c.colorModel);
        InitWith(h.second, c.second, c.colorModel);
        ASSERT_TRUE(h.block.Start());
        ASSERT_TRUE(h.block.Execute());
        EXPECT_TRUE(h.block.Renewed("output"));
        EXPECT_EQ(RowsOf(h.block.Output("output")), c.expected);
    }
}

TEST(HammingDistance, OnlyTheOverlapOfTheRegionsIsWrittenAndBecomesTheOutputsRegion)
{
    Hamming h;
    InitRandom(h.first, COLOR_MODEL_BW, PIXEL_MODEL_8U, 20, 10, 1);
    InitRandom(h.second, COLOR_MODEL_BW, PIXEL_MODEL_8U, 20, 10, 2);
    ASSERT_TRUE(h.block.Start());
    MatOf(h.block.Output("output")).setTo(99);
    Image(h.first).SetRoi({2, 1, 10, 6});
    Image(h.second).SetRoi({6, 3, 10, 6});
    ASSERT_TRUE(h.block.Execute());
    ROI_2D_INT roi{};
    Image(h.block.Output("output")).GetRoi(&roi);
    EXPECT_EQ((std::vector<int>{roi.x, roi.y, roi.width, roi.height}), (std::vector<int>{6, 3, 6, 4}));
    const cv::Mat a = MatOf(h.first), b = MatOf(h.second), out = MatOf(h.block.Output("output"));
    int wrong = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 6 && x < 12 && y >= 3 && y < 7;
            const int expected = inside ? std::popcount(unsigned(a.at<std::uint8_t>(y, x) ^ b.at<std::uint8_t>(y, x))) : 99;
            wrong += out.at<std::uint8_t>(y, x) != expected;
        }
    EXPECT_EQ(wrong, 0);
    // Disjoint regions: nothing written, success.
    Image(h.second).SetRoi({15, 0, 5, 2});
    MatOf(h.block.Output("output")).setTo(7);
    EXPECT_TRUE(h.block.Execute());
    EXPECT_EQ(cv::countNonZero(MatOf(h.block.Output("output")) != 7), 0);
}

TEST(HammingDistance, RgbAgainstBwFailsCheckQuotingBothInitInfos)
{
    Hamming h;
    InitWith(h.first, {{1, 2, 3}}, COLOR_MODEL_RGB);
    InitWith(h.second, {{1}});
    EXPECT_FALSE(h.block.Start());
    ASSERT_GE(h.block.messages.size(), 1u);
    const std::string& message = h.block.messages[0];
    EXPECT_EQ(message.rfind("3: First input is different from the second one: initInfo of first input is '", 0), 0u)
        << message;
    EXPECT_NE(message.find("', initInfo of second input is '"), std::string::npos);
    EXPECT_EQ(message.substr(message.size() - 2), "'\n");
}

TEST(HammingDistance, SixteenBitAndFloatPairsAreRefusedAtInitInWords)
{
    const std::pair<std::int32_t, const char*> models[] = {{PIXEL_MODEL_16U, "16_unsigned"},
                                                           {PIXEL_MODEL_32F, "32_Float"}};
    for (const auto& [pixelModel, name] : models) {
        Hamming h;
        InitRandom(h.first, COLOR_MODEL_BW, pixelModel, 4, 4, 1);
        InitRandom(h.second, COLOR_MODEL_BW, pixelModel, 4, 4, 2);
        EXPECT_FALSE(h.block.Start());
        ASSERT_FALSE(h.block.messages.empty());
        EXPECT_EQ(h.block.messages.front(), std::string("3: The images are of ") + name +
                                                " samples: the Hamming distance counts the bits of 8-bit samples only");
    }
}

TEST(HammingDistance, AFrameOfAnotherSizeIsRefused)
{
    Hamming h;
    InitRandom(h.first, COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4, 1);
    InitRandom(h.second, COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4, 2);
    ASSERT_TRUE(h.block.Start());
    for (IDatatype* input : {h.first, h.second}) {
        input->Done();
        InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, 40, 40, 3);
    }
    EXPECT_FALSE(h.block.Execute());
    EXPECT_EQ(Image(h.block.Output("output")).GetWidth(), 4);
}

// ---- Gray To Rainbow ---------------------------------------------------------------------

// Every level of the table, one per pixel, in a 16 x 16 image.
TEST(GrayToRainbow, EachLevelGetsItsColourOfTheTable)
{
    DrivenBlock block("GrayToRainbow");
    IDatatype* input = block.Feed("Input", "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 16).get());
    for (int level = 0; level < 256; ++level)
        MatOf(input).at<std::uint8_t>(level / 16, level % 16) = static_cast<std::uint8_t>(level);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IImage& output = Image(block.Output("Output"));
    EXPECT_EQ(output.GetColorModel(), COLOR_MODEL_BGR);
    EXPECT_EQ(output.GetPixelModel(), PIXEL_MODEL_8U);
    EXPECT_EQ(output.GetWidth(), 16);
    EXPECT_EQ(output.GetHeight(), 16);
    const cv::Mat bgr = MatOf(block.Output("Output"));
    const auto colour = [&](int level) {
        const cv::Vec3b p = bgr.at<cv::Vec3b>(level / 16, level % 16);
        return std::vector<int>{p[2], p[1], p[0]};
    };
    struct Row {
        int level;
        std::vector<int> rgb;
    };
    for (const Row& row : {Row{0, {0, 0, 0}}, Row{1, {255, 0, 0}}, Row{2, {255, 255, 0}}, Row{3, {0, 255, 0}},
                           Row{4, {0, 255, 255}}, Row{5, {0, 0, 255}}, Row{6, {255, 0, 255}}, Row{7, {255, 255, 0}},
                           Row{8, {0, 255, 0}}, Row{9, {0, 255, 255}}, Row{10, {0, 0, 255}}, Row{11, {255, 0, 255}},
                           Row{12, {255, 0, 0}}, Row{13, {255, 18, 0}}, Row{24, {255, 0, 236}},
                           Row{250, {255, 0, 145}}, Row{251, {255, 0, 145}}, Row{252, {255, 0, 145}},
                           Row{253, {85, 85, 85}}, Row{254, {170, 170, 170}}, Row{255, {255, 255, 255}}})
        EXPECT_EQ(colour(row.level), row.rgb) << row.level;
    int wrong = 0;
    for (int level = 0; level < 256; ++level) {
        const rainbow::Colour c = rainbow::kTable[static_cast<std::size_t>(level)];
        wrong += colour(level) != std::vector<int>{c.red, c.green, c.blue};
    }
    EXPECT_EQ(wrong, 0);
}

TEST(GrayToRainbow, ABgrInputFailsInitWithTheColourModelMessage)
{
    DrivenBlock block("GrayToRainbow");
    block.Feed("Input", "image", "base")->Init(ImageInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 4, 4).get());
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(Mentions(block.messages, "0: Color model is not supported\n"));
}

// ---- Change Interlace Mode ---------------------------------------------------------------

TEST(ChangeInterlaceMode, OnlyTheModeLeavesThePixelsAndTheSameModeMovesNothing)
{
    struct Case {
        const char* name;
        bool onlyMode;
        std::int32_t before, mode, parity;
    };
    for (const Case& c : {Case{"label", true, 0, 1, 1}, Case{"same", false, 2, 2, 2}}) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("image_change_interlace_mode");
        IDatatype* input = block.Feed("input_video_stream", "image", "base");
        InitRandom(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 8, 6, 3);
        Image(input).SetInterlaceMode(c.before);
        const cv::Mat before = MatOf(input).clone();
        ASSERT_TRUE(block.SetBool("only_mode", c.onlyMode));
        ASSERT_TRUE(block.SetInt("mode", c.mode));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.Output("output_video_stream"), input);
        EXPECT_TRUE(block.Renewed("output_video_stream"));
        EXPECT_TRUE(SameSamples(MatOf(input), before));
        EXPECT_EQ(Image(input).GetFieldParity(), c.parity);
    }
}

TEST(ChangeInterlaceMode, AnotherFieldOrderMovesTheRowsAsTheImageDoes)
{
    DrivenBlock block("image_change_interlace_mode");
    IDatatype* input = block.Feed("input_video_stream", "image", "base");
    InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 6, 4);
    Image(input).SetInterlaceMode(1);
    Held<IDatatype> reference(Services().CreateDatatype("base", "image"));
    InitRandom(reference.get(), COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 6, 4);
    Image(reference.get()).SetInterlaceMode(1);
    Image(reference.get()).ChangeInterlaceMode(2);
    ASSERT_TRUE(block.SetInt("mode", 2));
    EXPECT_FALSE(block.SetInt("mode", 3));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(SameSamples(MatOf(input), MatOf(reference.get())));
    EXPECT_EQ(Image(input).GetFieldParity(), Image(reference.get()).GetFieldParity());
}

}  // namespace misc_test
