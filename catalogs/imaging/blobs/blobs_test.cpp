// The blob extraction blocks made by the kernel from the module: their worked
// examples, and every blob's box and pixel count against a plain flood fill
// (and, for runs joined over larger distances, against every pair of runs
// joined) on random masks of many shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "qev/IBlob2D.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IList.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/imaging/blobs/testing/blob_references.h"
#include "sdk/testing/catalog_kernel.h"

namespace blobs_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::blob_references;

Held<IDatatypeInitInfo> ImageInfo(std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                                  std::int32_t height)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
    image.SetColorModel(colorModel);
    image.SetPixelModel(pixelModel);
    image.SetWidth(width);
    image.SetHeight(height);
    return info;
}

IImage& Image(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }
std::uint8_t* Row(IDatatype* datatype, std::int32_t y)
{
    return static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*datatype).GetBuffer()) +
           std::ptrdiff_t(y) * Image(datatype).GetStep();
}
// The image a BW 8u copy of the mask, 1 written as `on`.
void Paint(IDatatype* image, const Mask& mask, std::uint8_t on = 255)
{
    image->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, mask.width, mask.height).get());
    for (std::int32_t y = 0; y < mask.height; ++y)
        for (std::int32_t x = 0; x < mask.width; ++x)
            Row(image, y)[x] = mask.at(x, y) ? on : 0;
}

std::vector<Box> BoxesOf(IDatatype* datatype, bool sorted)
{
    auto& list = dynamic_cast<IList&>(*datatype);
    std::vector<Box> boxes;
    Held<IList::iterator> at(list.Begin());
    Held<IList::iterator> end(list.End());
    for (; !at->IsEqual(end.get()); at->Next()) {
        auto& blob = dynamic_cast<IBlob2D&>(*at->Get());
        std::int32_t rect[4];
        blob.GetBoundingRect(rect);
        // The pixel count is that of the blob's 255 bytes.
        std::int32_t bytes = 0;
        for (std::int32_t y = 0; y < blob.GetHeight(); ++y)
            for (std::int32_t x = 0; x < blob.GetWidth(); ++x)
                bytes += blob.GetData()[std::ptrdiff_t(y) * blob.GetStep() + x] == 255;
        EXPECT_EQ(bytes, blob.GetPixelCount());
        boxes.push_back({rect[0], rect[1], rect[2], rect[3], blob.GetPixelCount()});
    }
    if (sorted)
        std::sort(boxes.begin(), boxes.end());
    return boxes;
}

// A block whose outputs are linked to readers in a patch that does not run,
// so that it produces all of them.
class LinkedBlock {
public:
    LinkedBlock(const char* classID, std::vector<const char*> outputs) : block(classID)
    {
        m_patch.Patch().AddBlock(block.Block(), "blobs");
        int n = 0;
        for (const char* output : outputs) {
            IBlock* reader = m_patch.Add("kernel", "extract_time", ("reader" + std::to_string(n++)).c_str());
            m_patch.Link(block.Block(), output, reader, "input");
        }
    }
    DrivenBlock block;

private:
    RunningPatch m_patch;
};

constexpr const char* kAllOutputs[] = {"output_blob_list", "OutputCountBlobs", "OutputImgBlobs", "OutputImgThreshold"};

struct Extraction {
    std::vector<Box> blobs;  // in list order
    std::int32_t count = -1;
};

// The blobs Extract Blobs finds in the mask at the distance.
Extraction ExtractBlobs(const Mask& mask, std::int32_t distance)
{
    LinkedBlock linked("extract_blobs", {std::begin(kAllOutputs), std::end(kAllOutputs)});
    DrivenBlock& block = linked.block;
    EXPECT_TRUE(block.SetInt("distance", distance));
    Paint(block.Feed("input_video_stream", "image", "base"), mask);
    EXPECT_TRUE(block.Start());
    EXPECT_TRUE(block.Execute());
    Extraction result{BoxesOf(block.Output("output_blob_list"), false),
                      dynamic_cast<IInt&>(*block.Output("OutputCountBlobs")).GetValue()};
    block.Finish();
    return result;
}

// A test failure unless the block fails Init on an input of that format with
// the message ("<level>: <text>").
void ExpectRefused(const char* classID, const char* inputID, std::int32_t colorModel, std::int32_t pixelModel,
                   const std::string& message)
{
    DrivenBlock block(classID);
    block.Feed(inputID, "image", "base")->Init(ImageInfo(colorModel, pixelModel, 8, 4).get());
    EXPECT_FALSE(block.Start()) << classID << " " << colorModel << " " << pixelModel;
    EXPECT_NE(std::find(block.messages.begin(), block.messages.end(), message), block.messages.end()) << message;
}

// ---- Extract Blobs --------------------------------------------------------------

TEST(ExtractBlobs, DeclaresItsPinsAndTheParametersOfEachThresholdType)
{
    DrivenBlock block("extract_blobs");
    IBlockSignatureOperations& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem("input_video_stream")->GetName(), "Image");
    for (const char* id : kAllOutputs)
        EXPECT_TRUE(pins.GetOutputs()->Contains(id)) << id;
    auto* parameters = pins.GetParameters();
    EXPECT_EQ(parameters->GetCount(), 2);
    EXPECT_EQ(block.GetInt("distance"), 1);
    EXPECT_EQ(block.GetInt("Threshold"), 0);
    EXPECT_EQ(std::string(parameters->GetItem("Threshold")->GetDescription()).substr(0, 53),
              "Type of threshold.\n-Disabled: no threshold operation.");

    struct Case {
        std::int32_t type;
        std::vector<std::string> ids;
        std::string firstName;
    };
    const std::vector<Case> cases = {
        {1, {"min_value_0", "invert_cond_0"}, "Threshold Value"},
        {2, {"min_value_0", "max_value_0", "invert_cond_0"}, "Threshold Min Value"},
        {3, {"min_value_0", "invert_cond_0", "use_plane_0", "min_value_1", "invert_cond_1", "use_plane_1",
             "min_value_2", "invert_cond_2", "use_plane_2", "min_value_3", "invert_cond_3", "use_plane_3"},
         "Threshold Value"},
        {4, {"min_value_0", "max_value_0", "invert_cond_0", "use_plane_0", "min_value_1", "max_value_1",
             "invert_cond_1", "use_plane_1", "min_value_2", "max_value_2", "invert_cond_2", "use_plane_2",
             "min_value_3", "max_value_3", "invert_cond_3", "use_plane_3"},
         "1 Threshold Min Value"},
        {0, {}, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(block.SetInt("Threshold", c.type));
        ASSERT_EQ(parameters->GetCount(), static_cast<std::int32_t>(2 + c.ids.size())) << c.type;
        for (std::size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_STREQ(parameters->GetAt(static_cast<std::int32_t>(2 + i))->GetID(), c.ids[i].c_str()) << c.type;
        if (!c.ids.empty()) {
            EXPECT_STREQ(parameters->GetItem("min_value_0")->GetName(), c.firstName.c_str());
        }
    }
    EXPECT_EQ(block.GetInt("Threshold"), 0);
}

TEST(ExtractBlobs, ThresholdChangeKeepsThePlaneValuesAndSignalsOnce)
{
    DrivenBlock block("extract_blobs");
    ASSERT_TRUE(block.SetInt("Threshold", 4));
    ASSERT_TRUE(block.SetDouble("min_value_0", 0.3));
    ASSERT_TRUE(block.SetBool("invert_cond_0", true));
    ASSERT_TRUE(block.SetDouble("max_value_0", 0.6));
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("Threshold", 1));
    EXPECT_EQ(block.signatureChanges, before + 1);
    auto* parameters = Pins(block.Block()).GetParameters();
    ASSERT_EQ(parameters->GetCount(), 4);
    EXPECT_STREQ(parameters->GetAt(2)->GetID(), "min_value_0");
    EXPECT_STREQ(parameters->GetAt(3)->GetID(), "invert_cond_0");
    EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*parameters->GetItem("min_value_0")->GetDatatype()).GetValue(), 0.3);
    EXPECT_TRUE(dynamic_cast<IBool&>(*parameters->GetItem("invert_cond_0")->GetDatatype()).GetValue());
    // Back to a range: the maximum kept as well.
    ASSERT_TRUE(block.SetInt("Threshold", 2));
    EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*parameters->GetItem("max_value_0")->GetDatatype()).GetValue(), 0.6);
}

struct MaskCase {
    const char* name;
    std::int32_t distance;
    std::vector<std::string> rows;
    std::vector<Box> blobs;  // in list order
};
void PrintTo(const MaskCase& c, std::ostream* out) { *out << c.name; }

class ExtractBlobsExamples : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ExtractBlobsExamples, FindTheBlobsInListOrder)
{
    const MaskCase& c = GetParam();
    const Extraction found = ExtractBlobs(MaskOf(c.rows), c.distance);
    EXPECT_EQ(found.blobs, c.blobs);
    EXPECT_EQ(found.count, static_cast<std::int32_t>(c.blobs.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Masks, ExtractBlobsExamples,
    ::testing::Values(
        MaskCase{"empty image", 1, {"....", "....", "...."}, {}},
        MaskCase{"diagonal neighbours at distance 1", 1, {"#...", ".#..", "...."}, {{0, 0, 2, 2, 2}}},
        MaskCase{"one background pixel apart at distance 1", 1, {"#.#."}, {{0, 0, 1, 1, 1}, {2, 0, 1, 1, 1}}},
        MaskCase{"one background pixel apart at distance 2", 2, {"#.#."}, {{0, 0, 3, 1, 2}}},
        MaskCase{"two rows apart at distance 2", 2, {"##..", "....", ".##."}, {{0, 0, 3, 3, 4}}},
        MaskCase{"two rows apart at distance 1", 1, {"##..", "....", ".##."}, {{1, 2, 2, 1, 2}, {0, 0, 2, 1, 2}}},
        MaskCase{"lone pixel in the last row", 1, {"....", "....", "..#."}, {{2, 2, 1, 1, 1}}},
        // A run at the left of a row whose next row has runs only to its right.
        MaskCase{"run left of the next row's runs", 1, {"#.....", "....##"}, {{4, 1, 2, 1, 2}, {0, 0, 1, 1, 1}}},
        // The blob created last comes first; a merge keeps the blob of more runs
        // (the upper one on a tie) in its place.
        MaskCase{"merge keeps the blob of more runs", 1,
                 {"#.#.#", "#.#..", "###.."},
                 {{0, 0, 3, 3, 7}, {4, 0, 1, 1, 1}}},
        MaskCase{"list order", 1, {"#.#.#"}, {{0, 0, 1, 1, 1}, {2, 0, 1, 1, 1}, {4, 0, 1, 1, 1}}}),
    [](const ::testing::TestParamInfo<MaskCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(ExtractBlobs, MatchesAFloodFillAndTheJoinedRunsOnRandomMasks)
{
    struct Shape {
        std::int32_t width, height;
    };
    const Shape shapes[] = {{1, 1}, {17, 1}, {1, 23}, {40, 30}, {64, 48}, {7, 5}};
    const double densities[] = {0.0, 0.2, 0.45, 0.6, 1.0};
    unsigned seed = 1;
    for (const Shape& shape : shapes)
        for (double density : densities)
            for (int repeat = 0; repeat < 3; ++repeat, ++seed) {
                const Mask mask = RandomMask(shape.width, shape.height, density, seed);
                std::vector<Box> found = ExtractBlobs(mask, 1).blobs;
                std::sort(found.begin(), found.end());
                ASSERT_EQ(found, FloodFill(mask, true))
                    << shape.width << "x" << shape.height << " density " << density << " seed " << seed;
                for (int d : {2, 3}) {
                    std::vector<Box> joined = ExtractBlobs(mask, d).blobs;
                    std::sort(joined.begin(), joined.end());
                    ASSERT_EQ(joined, JoinedRuns(mask, d)) << "distance " << d << " seed " << seed;
                }
            }
}

TEST(ExtractBlobs, PaintsBlobIOfTheListWithGrayLevelIModulo256)
{
    // 300 lone pixels, every other column of every other row.
    Mask mask = Mask{60, 20, std::vector<std::uint8_t>(60 * 20)};
    int made = 0;
    for (int y = 0; y < 20 && made < 300; y += 2)
        for (int x = 0; x < 60 && made < 300; x += 2, ++made)
            mask.bits[std::size_t(y) * 60 + x] = 1;
    ASSERT_EQ(made, 300);
    LinkedBlock linked("extract_blobs", {std::begin(kAllOutputs), std::end(kAllOutputs)});
    DrivenBlock& block = linked.block;
    Paint(block.Feed("input_video_stream", "image", "base"), mask);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const std::vector<Box> blobs = BoxesOf(block.Output("output_blob_list"), false);
    ASSERT_EQ(blobs.size(), 300u);
    IDatatype* painted = block.Output("OutputImgBlobs");
    std::vector<int> levels;
    for (const Box& b : blobs)
        levels.push_back(Row(painted, b.y)[b.x]);
    std::vector<int> expected;
    for (int i = 1; i <= 300; ++i)
        expected.push_back(i % 256);
    EXPECT_EQ(levels, expected);
    EXPECT_EQ(levels[254], 255);
    EXPECT_EQ(levels[255], 0);
    EXPECT_EQ(levels[299], 44);
    block.Finish();
}

// The mask of a 16-bit unsigned grey ramp 0..65535 under the threshold.
std::vector<int> ForegroundOfRamp(std::int32_t type, double lo, double hi, bool invert, std::int32_t pixelModel)
{
    LinkedBlock linked("extract_blobs", {std::begin(kAllOutputs), std::end(kAllOutputs)});
    DrivenBlock& block = linked.block;
    EXPECT_TRUE(block.SetInt("Threshold", type));
    EXPECT_TRUE(block.SetDouble("min_value_0", lo));
    if (type == 2 || type == 4) {
        EXPECT_TRUE(block.SetDouble("max_value_0", hi));
    }
    EXPECT_TRUE(block.SetBool("invert_cond_0", invert));
    const std::int32_t values = pixelModel == PIXEL_MODEL_8U ? 256 : 65536;
    IDatatype* input = block.Feed("input_video_stream", "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BW, pixelModel, 256, values / 256).get());
    for (std::int32_t v = 0; v < values; ++v) {
        std::uint8_t* row = Row(input, v / 256);
        if (pixelModel == PIXEL_MODEL_8U)
            row[v % 256] = static_cast<std::uint8_t>(v);
        else if (pixelModel == PIXEL_MODEL_16U)
            reinterpret_cast<std::uint16_t*>(row)[v % 256] = static_cast<std::uint16_t>(v);
        else
            reinterpret_cast<std::int16_t*>(row)[v % 256] = static_cast<std::int16_t>(v - 32768);
    }
    EXPECT_TRUE(block.Start());
    EXPECT_TRUE(block.Execute());
    std::vector<int> on;
    IDatatype* mask = block.Output("OutputImgThreshold");
    for (std::int32_t v = 0; v < values; ++v)
        if (Row(mask, v / 256)[v % 256] == 255)
            on.push_back(pixelModel == PIXEL_MODEL_16S ? v - 32768 : v);
    block.Finish();
    return on;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> values(std::size_t(last - first + 1));
    std::iota(values.begin(), values.end(), first);
    return values;
}

TEST(ExtractBlobs, ThresholdsFractionsOfThePixelRange)
{
    // "Single Range" 0.25 .. 0.75 on 16 bits unsigned: exactly 16383 .. 49151.
    EXPECT_EQ(ForegroundOfRamp(2, 0.25, 0.75, false, PIXEL_MODEL_16U), Range(16383, 49151));
    // 16 bits signed: 0.0 and 1.0 are the type's ends.
    EXPECT_EQ(ForegroundOfRamp(2, 0.0, 1.0, false, PIXEL_MODEL_16S), Range(-32768, 32767));
    EXPECT_EQ(ForegroundOfRamp(1, 0.5, 0, false, PIXEL_MODEL_16S), Range(32767 - 32768, 32767));
    // 8 bits: trunc(v x 255); invert takes the complement.
    EXPECT_EQ(ForegroundOfRamp(1, 0.5, 0, false, PIXEL_MODEL_8U), Range(127, 255));
    EXPECT_EQ(ForegroundOfRamp(1, 0.5, 0, true, PIXEL_MODEL_8U), Range(0, 126));
    // Fractions outside 0 .. 1 are clamped: 1.2 acts as 1.0, not as 0.2.
    EXPECT_EQ(ForegroundOfRamp(1, 1.2, 0, false, PIXEL_MODEL_8U), Range(255, 255));
    EXPECT_EQ(ForegroundOfRamp(1, -0.5, 0, false, PIXEL_MODEL_8U), Range(0, 255));
    EXPECT_EQ(ForegroundOfRamp(2, 0.25, 1.2, false, PIXEL_MODEL_16U), Range(16383, 65535));
}

TEST(ExtractBlobs, MultiThresholdsTestEachPlaneAndAPixelIsForegroundOnAnyPlane)
{
    LinkedBlock linked("extract_blobs", {std::begin(kAllOutputs), std::end(kAllOutputs)});
    DrivenBlock& block = linked.block;
    ASSERT_TRUE(block.SetInt("Threshold", 4));
    for (int p = 0; p < 3; ++p) {
        ASSERT_TRUE(block.SetDouble(("min_value_" + std::to_string(p)).c_str(), 0.9));
        ASSERT_TRUE(block.SetDouble(("max_value_" + std::to_string(p)).c_str(), 1.0));
    }
    ASSERT_TRUE(block.SetDouble("min_value_2", 0.0));
    ASSERT_TRUE(block.SetDouble("max_value_2", 0.1));
    IDatatype* input = block.Feed("input_video_stream", "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 4, 1).get());
    const std::uint8_t pixels[] = {100, 100, 100, 240, 0, 100, 0, 0, 200, 10, 250, 20};
    std::copy(std::begin(pixels), std::end(pixels), Row(input, 0));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const std::uint8_t* mask = Row(block.Output("OutputImgThreshold"), 0);
    // R in range; B 200 outside plane 2's range; B 20 inside it.
    EXPECT_EQ(std::vector<int>(mask, mask + 4), (std::vector<int>{0, 255, 0, 255}));
    block.Finish();
}

TEST(ExtractBlobs, RefusesColourModelsOtherThanTheFive)
{
    for (std::int32_t model : {COLOR_MODEL_RGBA, COLOR_MODEL_YUYV})
        ExpectRefused("extract_blobs", "input_video_stream", model, PIXEL_MODEL_8U, "0: Color model is not supported\n");
}

// ---- Marker labelling -------------------------------------------------------------

struct Labelled {
    std::vector<Box> blobs;
    std::int32_t count;
};

Labelled LabelMarkers(const Mask& mask, std::int32_t connectivity, std::int32_t minLabel = 1,
                      std::int32_t maxLabel = 254, const ROI_2D_INT* roi = nullptr)
{
    DrivenBlock block("extract_blobs_ipp");
    EXPECT_TRUE(block.SetInt("param_connectivity", connectivity));
    EXPECT_TRUE(block.SetInt("param_min_label", minLabel));
    EXPECT_TRUE(block.SetInt("param_max_label", maxLabel));
    IDatatype* input = block.Feed("input_video_streaming", "image", "base");
    Paint(input, mask);
    if (roi)
        dynamic_cast<IImageRoi&>(*input).SetRoi(*roi);
    EXPECT_TRUE(block.Start());
    dynamic_cast<IInt&>(*block.Output("output_num_blob")).SetValue(-7);
    EXPECT_TRUE(block.Execute());
    Labelled result{BoxesOf(block.Output("output_blob_list"), false),
                    dynamic_cast<IInt&>(*block.Output("output_num_blob")).GetValue()};
    block.Finish();
    return result;
}

TEST(ExtractBlobsWithMarkers, CornerTouchingSquaresAreOneBlobOrTwoByTheNorm)
{
    const Mask squares = MaskOf({"##...", "##...", "..##.", "..##."});
    EXPECT_EQ(LabelMarkers(squares, 0).blobs, (std::vector<Box>{{0, 0, 4, 4, 8}}));
    EXPECT_EQ(LabelMarkers(squares, 1).blobs, (std::vector<Box>{{0, 0, 2, 2, 4}, {2, 2, 2, 2, 4}}));
    EXPECT_EQ(LabelMarkers(squares, 1).count, 2);
}

TEST(ExtractBlobsWithMarkers, CountsAtMostTheHighestLabelAndLeavesTheCountOfAnEmptyImage)
{
    const Mask dots = MaskOf({"#.#.#.#.#"});
    EXPECT_EQ(LabelMarkers(dots, 0, 1, 3).count, 3);
    EXPECT_EQ(LabelMarkers(dots, 0, 1, 3).blobs.size(), 3u);
    // Labels from a higher lowest label: the blobs of those labels.
    const Labelled from = LabelMarkers(dots, 0, 3, 254);
    EXPECT_EQ(from.count, 5);
    EXPECT_EQ(from.blobs,
              (std::vector<Box>{{0, 0, 1, 1, 1}, {2, 0, 1, 1, 1}, {4, 0, 1, 1, 1}, {6, 0, 1, 1, 1}, {8, 0, 1, 1, 1}}));
    const Labelled none = LabelMarkers(MaskOf({"....", "...."}), 0);
    EXPECT_EQ(none.count, -7);
    EXPECT_TRUE(none.blobs.empty());
    // A lone pixel in the last column and row keeps its 1 x 1 box.
    EXPECT_EQ(LabelMarkers(MaskOf({"....", "...#"}), 1).blobs, (std::vector<Box>{{3, 1, 1, 1, 1}}));
}

TEST(ExtractBlobsWithMarkers, SearchesTheRegionOfInterestFromItsOwnFirstPixel)
{
    const Mask mask = MaskOf({"#.....", "......", "...##.", "......"});
    const ROI_2D_INT roi{2, 1, 4, 3};
    EXPECT_EQ(LabelMarkers(mask, 0, 1, 254, &roi).blobs, (std::vector<Box>{{3, 2, 2, 1, 2}}));
}

TEST(ExtractBlobsWithMarkers, MatchesAFloodFillOnRandomMasks)
{
    unsigned seed = 100;
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {19, 1}, {1, 17}, {30, 20}, {12, 9}})
        for (double density : {0.1, 0.4, 0.7})
            for (int connectivity : {0, 1}) {
                const Mask mask = RandomMask(w, h, density, ++seed);
                const std::vector<Box> expected = FloodFill(mask, connectivity == 0);
                if (expected.size() > 250)
                    continue;
                std::vector<Box> found = LabelMarkers(mask, connectivity).blobs;
                std::sort(found.begin(), found.end());
                ASSERT_EQ(found, expected) << w << "x" << h << " seed " << seed;
            }
}

TEST(ExtractBlobsWithMarkers, RefusesOtherThanBwOf8Bits)
{
    ExpectRefused("extract_blobs_ipp", "input_video_streaming", COLOR_MODEL_RGB, PIXEL_MODEL_8U,
                  "0: Only BW color model is supported. \n");
    ExpectRefused("extract_blobs_ipp", "input_video_streaming", COLOR_MODEL_BW, PIXEL_MODEL_16U,
                  "0: Only BW images of 8 bits unsigned are supported. \n");
}

// ---- Single blob ----------------------------------------------------------------------

TEST(ExtractSingleBlob, TakesThePixelsAboveTheThresholdByteIntoOneBox)
{
    struct Case {
        const char* name;
        double threshold;
        ROI_2D_INT roi;
        bool given;
        Box blob;
    };
    // 127 at (1, 1), 128 at (3, 1), 200 at (4, 3), 255 at (0, 3).
    const std::vector<Case> cases = {
        {"0.5 is t = 127", 0.5, {0, 0, 6, 4}, true, {0, 1, 5, 3, 3}},
        {"0.0 takes every non-zero pixel", 0.0, {0, 0, 6, 4}, true, {0, 1, 5, 3, 4}},
        {"region offset", 0.5, {2, 1, 4, 3}, true, {3, 1, 2, 3, 2}},
        {"0.9 keeps the brightest", 0.9, {0, 0, 6, 4}, true, {0, 3, 1, 1, 1}},
        {"1.0 leaves the output", 1.0, {0, 0, 6, 4}, false, {}},
    };
    for (const Case& c : cases) {
        DrivenBlock block("extract_single_blob");
        ASSERT_TRUE(block.SetDouble("threshold", c.threshold));
        IDatatype* input = block.Feed("input", "image", "base");
        input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 6, 4).get());
        for (int y = 0; y < 4; ++y)
            std::fill(Row(input, y), Row(input, y) + 6, 0);
        Row(input, 1)[1] = 127;
        Row(input, 1)[3] = 128;
        Row(input, 3)[4] = 200;
        Row(input, 3)[0] = 255;
        dynamic_cast<IImageRoi&>(*input).SetRoi(c.roi);
        ASSERT_TRUE(block.Start()) << c.name;
        block.Renewed("output");
        ASSERT_TRUE(block.Execute()) << c.name;
        EXPECT_EQ(block.Renewed("output"), c.given) << c.name;
        if (c.given) {
            auto& blob = dynamic_cast<IBlob2D&>(*block.Output("output"));
            std::int32_t rect[4];
            blob.GetBoundingRect(rect);
            EXPECT_EQ((Box{rect[0], rect[1], rect[2], rect[3], blob.GetPixelCount()}), c.blob) << c.name;
            std::int32_t w = 0, h = 0;
            blob.GetImageSize(&w, &h);
            EXPECT_EQ(w * 100 + h, 604) << c.name;
        }
        block.Finish();
    }
}

TEST(ExtractSingleBlob, RefusesOtherThanBwOf8BitsThePixelModelFirst)
{
    ExpectRefused("extract_single_blob", "input", COLOR_MODEL_RGB, PIXEL_MODEL_16U,
                  "3: This block only supports the 8u pixel model\n");
    ExpectRefused("extract_single_blob", "input", COLOR_MODEL_RGB, PIXEL_MODEL_8U,
                  "3: This block only supports BW images as input\n");
}

}  // namespace blobs_test
