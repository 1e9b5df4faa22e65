// The blob selection blocks made by the kernel from the module, fed with
// lists of blobs made by the base datatypes module: their worked examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IBlob2D.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/ILabelledSet.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "qev/IList.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace blob_selection_test {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kImageWidth = 40;
constexpr std::int32_t kImageHeight = 30;

Held<IDatatypeInitInfo> BlobInfo()
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "blob2d"));
    auto& blob = dynamic_cast<IBlob2DInitInfo&>(*info.get());
    blob.SetImageWidth(kImageWidth);
    blob.SetImageHeight(kImageHeight);
    return info;
}

// A blob at (x, y) of the mask's size, `pixels` of its bytes 255 in row order.
struct BlobSpec {
    std::int32_t x, y, width, height, pixels;
};

Held<IDatatype> MakeBlob(const BlobSpec& spec)
{
    Held<IDatatype> datatype(Services().CreateDatatype("base", "blob2d"));
    datatype->Init(BlobInfo().get());
    auto& blob = dynamic_cast<IBlob2D&>(*datatype.get());
    blob.SetPosition(spec.x, spec.y);
    blob.SetSize(spec.width, spec.height);
    for (std::int32_t i = 0; i < spec.pixels; ++i)
        blob.GetData()[std::ptrdiff_t(i / spec.width) * blob.GetStep() + i % spec.width] = 255;
    blob.MarkChanged();
    blob.CountPixels();
    return datatype;
}

// The list on the block's input, of blobs (element class "base"/"blob2d",
// or another element class when named).
void FeedList(DrivenBlock& block, const std::vector<BlobSpec>& blobs, const char* elementClass = "blob2d")
{
    IDatatype* input = block.Feed("input_list", "list");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", "list"));
    auto& list = dynamic_cast<IListInitInfo&>(*info.get());
    const bool blob = std::string(elementClass) == "blob2d";
    list.SetCatalogID(blob ? "base" : "kernel");
    list.SetClassID(elementClass);
    if (blob)
        list.SetInitInfo(BlobInfo().get());
    input->Init(info.get());
    for (const BlobSpec& spec : blobs)
        dynamic_cast<IList&>(*input).PushBack(MakeBlob(spec).get());
}

std::vector<std::int32_t> RectOf(IDatatype* datatype)
{
    std::int32_t rect[4];
    dynamic_cast<IBlob2D&>(*datatype).GetBoundingRect(rect);
    return {rect[0], rect[1], rect[2], rect[3]};
}

struct SelectionCase {
    const char* name;
    std::int32_t type;
    std::int32_t minmax;
    std::vector<BlobSpec> blobs;
    int chosen;  // index of the blob selected, -1 none (the output keeps its value)
};

TEST(ExtractBlobFromList, SelectsTheFirstBlobThatBeatsTheStartValue)
{
    const BlobSpec small{0, 0, 2, 2, 4}, large{10, 10, 5, 4, 20}, largeToo{20, 0, 4, 5, 20}, full{0, 0, 40, 30, 1200},
        sparse{5, 5, 10, 10, 10}, empty{30, 20, 3, 3, 0};
    const std::vector<SelectionCase> cases = {
        {"largest area, the earlier of a tie", 0, 0, {small, large, largeToo}, 1},
        {"smallest area", 0, 1, {large, small}, 1},
        {"an area of the whole image is never the smallest", 0, 1, {full}, -1},
        {"a feature of 0 is never the largest", 0, 0, {empty}, -1},
        {"tallest", 1, 0, {large, largeToo, small}, 1},
        {"narrowest", 2, 1, {large, largeToo, small}, 2},
        {"least contracted", 3, 1, {large, sparse, small}, 1},
        {"most contracted, the earlier of a tie", 3, 0, {large, small, sparse}, 0},
    };
    for (const SelectionCase& c : cases) {
        DrivenBlock block("extract blob from list");
        ASSERT_TRUE(block.SetInt("type", c.type)) << c.name;
        ASSERT_TRUE(block.SetInt("minmax", c.minmax)) << c.name;
        FeedList(block, c.blobs);
        ASSERT_TRUE(block.Start()) << c.name;
        block.Renewed("output_blob");
        ASSERT_TRUE(block.Execute()) << c.name;
        // A search that takes nothing still stamps the output.
        EXPECT_TRUE(block.Renewed("output_blob")) << c.name;
        const BlobSpec expected = c.chosen < 0 ? BlobSpec{0, 0, 0, 0, 0} : c.blobs[std::size_t(c.chosen)];
        EXPECT_EQ(RectOf(block.Output("output_blob")),
                  (std::vector<std::int32_t>{expected.x, expected.y, expected.width, expected.height}))
            << c.name;
        block.Finish();
    }
}

TEST(ExtractBlobFromList, AnEmptyListLeavesTheOutputAndItsTime)
{
    DrivenBlock block("extract blob from list");
    FeedList(block, {});
    ASSERT_TRUE(block.Start());
    block.Renewed("output_blob");
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_blob"));
    block.Finish();
}

TEST(ExtractBlobFromList, DistancesFromAnIntPointAreTruncatedToWholePixels)
{
    DrivenBlock block("extract blob from list");
    ASSERT_TRUE(block.SetInt("type", 4));
    ASSERT_TRUE(block.SetInt("minmax", 1));
    ASSERT_TRUE(block.SetValue("point", "point_2d_int", nullptr,
                               [](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(0, 0); }, "base"));
    // Distances sqrt(13) = 3.6 and sqrt(10) = 3.2 from the origin, both 3 in
    // whole pixels: the earlier one, the farther, wins.
    FeedList(block, {{2, 3, 1, 1, 1}, {3, 1, 1, 1, 1}, {10, 10, 1, 1, 1}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(RectOf(block.Output("output_blob")), (std::vector<std::int32_t>{2, 3, 1, 1}));
    block.Finish();
}

TEST(ExtractBlobFromList, DistancesFromADoublePointAreInFractionsOfTheImage)
{
    DrivenBlock block("extract blob from list");
    ASSERT_TRUE(block.SetInt("type", 4));
    ASSERT_TRUE(block.SetInt("domain_point", 1));
    ASSERT_TRUE(block.SetValue("point", "point_2d_double", nullptr,
                               [](IDatatype* d) { dynamic_cast<IPoint2DDouble&>(*d).SetPoint(1.0, 1.0); }, "base"));
    ASSERT_TRUE(block.SetInt("minmax", 1));
    FeedList(block, {{0, 0, 2, 2, 4}, {36, 26, 4, 4, 16}, {20, 15, 2, 2, 4}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(RectOf(block.Output("output_blob")), (std::vector<std::int32_t>{36, 26, 4, 4}));
    block.Finish();
}

TEST(ExtractBlobFromList, TheDistanceTypeBringsItsPointParameters)
{
    DrivenBlock block("extract blob from list");
    auto* parameters = Pins(block.Block()).GetParameters();
    EXPECT_EQ(parameters->GetCount(), 2);
    ASSERT_TRUE(block.SetInt("type", 4));
    ASSERT_EQ(parameters->GetCount(), 4);
    EXPECT_STREQ(parameters->GetAt(2)->GetID(), "domain_point");
    EXPECT_STREQ(parameters->GetAt(3)->GetID(), "point");
    EXPECT_NE(dynamic_cast<IPoint2DInt*>(parameters->GetItem("point")->GetDatatype()), nullptr);
    ASSERT_TRUE(block.SetInt("domain_point", 1));
    auto* point = dynamic_cast<IPoint2DDouble*>(parameters->GetItem("point")->GetDatatype());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetX(), 0.0);
    EXPECT_EQ(point->GetY(), 0.0);
    ASSERT_TRUE(block.SetInt("type", 1));
    EXPECT_EQ(parameters->GetCount(), 2);
    EXPECT_FALSE(parameters->Contains("point"));
    EXPECT_FALSE(parameters->Contains("domain_point"));
    EXPECT_GE(block.signatureChanges, 3);
}

TEST(ExtractBlobFromList, RefusesAListOfAnotherElementClass)
{
    DrivenBlock block("extract blob from list");
    FeedList(block, {}, "string");
    EXPECT_FALSE(block.Start());
}

}  // namespace blob_selection_test

namespace blob_selection_test {

// ---- Sub-blob ---------------------------------------------------------------------

struct SubBlobCase {
    const char* name;
    std::int32_t roiType;
    std::int32_t relative;
    std::array<double, 4> roi;
    bool present;
    std::vector<std::int32_t> rect;  // of the output when present
    std::int32_t pixels;
};

// The input blob: at (5, 5), 10 x 10, its left half 255 (columns 0 .. 4).
TEST(ExtractSubBlob, CutsThePartOfTheBlobInsideTheRegionClippedToItsRectangle)
{
    const std::vector<SubBlobCase> cases = {
        {"int region of the image clipped", 0, 0, {0, 0, 10, 10}, true, {5, 5, 5, 5}, 25},
        {"the same region of the blob: the whole blob", 0, 1, {0, 0, 10, 10}, true, {5, 5, 10, 10}, 50},
        {"touching the right edge only", 0, 0, {15, 5, 4, 4}, false, {}, 0},
        {"zero width", 0, 0, {6, 6, 0, 3}, false, {}, 0},
        {"over the all-zero half", 0, 1, {5, 0, 5, 10}, false, {}, 0},
        {"double region of the blob: its bottom-right quarter", 1, 1, {0.5, 0.5, 0.5, 0.5}, false, {}, 0},
        {"double region of the blob: its bottom-left quarter", 1, 1, {0.0, 0.5, 0.5, 0.5}, true, {5, 10, 5, 5}, 25},
        {"double region of the whole image", 1, 0, {0.0, 0.0, 1.0, 1.0}, true, {5, 5, 10, 10}, 50},
        // Ends far past the 32-bit range are clipped like any other.
        {"a height of 2^31 - 1", 0, 0, {5, 5, 10, 2147483647.0}, true, {5, 5, 10, 10}, 50},
        {"a width of 2^31 - 1 from the blob's corner", 0, 1, {0, 0, 2147483647.0, 10}, true, {5, 5, 10, 10}, 50},
        {"a double region of infinite height", 1, 0, {0.0, 0.0, 1.0, std::numeric_limits<double>::infinity()}, true,
         {5, 5, 10, 10}, 50},
        {"a double region at not-a-number", 1, 0, {std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0, 1.0}, true,
         {5, 5, 10, 10}, 50},
    };
    for (const SubBlobCase& c : cases) {
        DrivenBlock block("extractsubblob");
        ASSERT_TRUE(block.SetInt("ROItype", c.roiType)) << c.name;
        ASSERT_TRUE(block.SetInt("ROIrelative", c.relative)) << c.name;
        IDatatype* input = block.Feed("extractsubblob_blobinput", "blob2d", "base");
        input->Init(BlobInfo().get());
        auto& blob = dynamic_cast<IBlob2D&>(*input);
        blob.SetPosition(5, 5);
        blob.SetSize(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 5; ++x)
                blob.GetData()[y * blob.GetStep() + x] = 255;
        blob.MarkChanged();
        IDatatype* roi = block.Feed("extractsubblob_roiinput", c.roiType ? "roi2d_double" : "roi2d_int", "base");
        if (c.roiType)
            dynamic_cast<IRoi2DDouble&>(*roi).SetValue(c.roi[0], c.roi[1], c.roi[2], c.roi[3]);
        else
            dynamic_cast<IRoi2DInt&>(*roi).SetValue(std::int32_t(c.roi[0]), std::int32_t(c.roi[1]),
                                                    std::int32_t(c.roi[2]), std::int32_t(c.roi[3]));
        ASSERT_TRUE(block.Start()) << c.name;
        block.Renewed("extractsubblob_bloboutputgeneric");
        ASSERT_TRUE(block.Execute()) << c.name;
        EXPECT_EQ(dynamic_cast<IBool&>(*block.Output("extractsubblob_blobpresentoutput")).GetValue(), c.present)
            << c.name;
        EXPECT_TRUE(block.Renewed("extractsubblob_blobpresentoutput")) << c.name;
        EXPECT_EQ(block.Renewed("extractsubblob_bloboutputgeneric"), c.present) << c.name;
        if (c.present) {
            IDatatype* output = block.Output("extractsubblob_bloboutputgeneric");
            EXPECT_EQ(RectOf(output), c.rect) << c.name;
            EXPECT_EQ(dynamic_cast<IBlob2D&>(*output).GetPixelCount(), c.pixels) << c.name;
        }
        block.Finish();
    }
}

TEST(ExtractSubBlob, TheRegionInputFollowsTheRegionType)
{
    DrivenBlock block("extractsubblob");
    auto* inputs = Pins(block.Block()).GetInputs();
    auto typeOf = [&] { return std::string(inputs->GetItem("extractsubblob_roiinput")->GetDatatypeClass()->GetID()); };
    EXPECT_EQ(typeOf(), "roi2d_int");
    ASSERT_TRUE(block.SetInt("ROItype", 1));
    EXPECT_EQ(typeOf(), "roi2d_double");
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("ROItype", 0));
    EXPECT_EQ(typeOf(), "roi2d_int");
    EXPECT_EQ(inputs->GetCount(), 2);
}

}  // namespace blob_selection_test

namespace blob_selection_test {

// ---- Resize blob ------------------------------------------------------------------

struct ResizeCase {
    const char* name;
    bool keep;
    std::int32_t target;
    double sx, sy;  // the scale factor (sx alone when keeping the aspect ratio)
    std::int32_t placement;
    double customX, customY;
    BlobSpec input;
    std::vector<std::int32_t> rect;  // of the output
    std::vector<double> factors;     // the factor outputs
};

const char* FactorOutput(bool keep, int axis)
{
    return keep ? "output_scale_factor" : axis == 0 ? "output_horizontal_scale_factor" : "output_vertical_scale_factor";
}

TEST(ResizeBlob, ScalesTheMaskAndKeepsTheChosenPointOfItsRectangle)
{
    const BlobSpec b10x7{10, 10, 10, 7, 70};
    const std::vector<ResizeCase> cases = {
        {"half, geometric centre", true, 0, 0.5, 0, 0, 0.5, 0.5, b10x7, {12, 12, 5, 3}, {0.5}},
        {"custom centre is the geometric centre", true, 0, 0.5, 0, 10, 0.5, 0.5, b10x7, {12, 12, 5, 3}, {0.5}},
        {"image width", true, 1, 1.0, 0, 2, 0.5, 0.5, b10x7, {10, 10, 40, 28}, {4.0}},
        {"image height", true, 2, 0.5, 0, 2, 0.5, 0.5, b10x7, {10, 10, 21, 15}, {2.1}},
        {"at least one pixel", true, 0, 0.01, 0, 2, 0.5, 0.5, b10x7, {10, 10, 1, 1}, {0.1}},
        {"bottom-right, growing", true, 0, 2.0, 0, 9, 0.5, 0.5, b10x7, {0, 3, 20, 14}, {2.0}},
        {"custom outside the rectangle", true, 0, 0.5, 0, 10, 1.5, 0.0, b10x7, {17, 10, 5, 3}, {0.5}},
        {"three pixels by half report a third", true, 0, 0.5, 0, 2, 0.5, 0.5, {0, 0, 3, 3, 9}, {0, 0, 1, 1},
         {1.0 / 3}},
        {"per axis", false, 0, 0.5, 2.0, 7, 0.5, 0.5, b10x7, {10, 3, 5, 14}, {0.5, 2.0}},
        {"per axis of the image", false, 1, 0.5, 0.5, 2, 0.5, 0.5, b10x7, {10, 10, 20, 15}, {2.0, 15.0 / 7}},
    };
    for (const ResizeCase& c : cases) {
        DrivenBlock block("resize_blob");
        ASSERT_TRUE(block.SetBool("param_keep_aspect_ratio", c.keep)) << c.name;
        ASSERT_TRUE(block.SetInt("param_resize_target", c.target)) << c.name;
        if (c.keep) {
            ASSERT_TRUE(block.SetDouble("param_scale_factor", c.sx)) << c.name;
        } else {
            ASSERT_TRUE(block.SetDouble("param_horizontal_scale_factor", c.sx)) << c.name;
            ASSERT_TRUE(block.SetDouble("param_vertical_scale_factor", c.sy)) << c.name;
        }
        ASSERT_TRUE(block.SetInt("param_blob_placement", c.placement)) << c.name;
        ASSERT_TRUE(block.SetDouble("param_custom_blob_placement_x", c.customX)) << c.name;
        ASSERT_TRUE(block.SetDouble("param_custom_blob_placement_y", c.customY)) << c.name;
        IDatatype* input = block.Feed("input_blob", "blob2d", "base");
        input->CopyFrom(MakeBlob(c.input).get());
        ASSERT_TRUE(block.Start()) << c.name;
        ASSERT_TRUE(block.Execute()) << c.name;
        EXPECT_EQ(RectOf(block.Output("output_blob")), c.rect) << c.name;
        // A full mask stays full: its centroid is the middle of the new rectangle.
        std::int32_t cx = 0, cy = 0;
        dynamic_cast<IBlob2D&>(*block.Output("output_blob")).GetCentroid(&cx, &cy);
        if (c.input.pixels == c.input.width * c.input.height) {
            EXPECT_EQ(cx, std::int32_t(c.rect[0] + (c.rect[2] - 1) / 2.0)) << c.name;
            EXPECT_EQ(cy, std::int32_t(c.rect[1] + (c.rect[3] - 1) / 2.0)) << c.name;
        }
        for (std::size_t axis = 0; axis < c.factors.size(); ++axis)
            EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*block.Output(FactorOutput(c.keep, int(axis)))).GetValue(),
                             c.factors[axis])
                << c.name;
        block.Finish();
    }
}

TEST(ResizeBlob, SamplesTheNearestPixelCentre)
{
    std::mt19937 random(5);
    for (auto [w0, h0, w1, h1] : std::vector<std::array<int, 4>>{{10, 7, 5, 3}, {7, 5, 16, 11}, {13, 9, 13, 4}}) {
        DrivenBlock block("resize_blob");
        ASSERT_TRUE(block.SetBool("param_keep_aspect_ratio", false));
        ASSERT_TRUE(block.SetDouble("param_horizontal_scale_factor", (w1 + 0.5) / w0));
        ASSERT_TRUE(block.SetDouble("param_vertical_scale_factor", (h1 + 0.5) / h0));
        IDatatype* input = block.Feed("input_blob", "blob2d", "base");
        input->Init(BlobInfo().get());
        auto& blob = dynamic_cast<IBlob2D&>(*input);
        blob.SetSize(w0, h0);
        for (int y = 0; y < h0; ++y)
            for (int x = 0; x < w0; ++x)
                blob.GetData()[y * blob.GetStep() + x] = (random() % 2) ? 255 : 0;
        blob.MarkChanged();
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        auto& out = dynamic_cast<IBlob2D&>(*block.Output("output_blob"));
        ASSERT_EQ(out.GetWidth(), w1);
        ASSERT_EQ(out.GetHeight(), h1);
        for (int y = 0; y < h1; ++y)
            for (int x = 0; x < w1; ++x) {
                // Pixel centres onto pixel centres, src = (dst + 0.5) / f - 0.5,
                // the nearest source pixel, a tie going to the lower one.
                const int sx = int(std::ceil((x + 0.5) * w0 / w1 - 1.0));
                const int sy = int(std::ceil((y + 0.5) * h0 / h1 - 1.0));
                ASSERT_EQ(out.GetData()[y * out.GetStep() + x], blob.GetData()[sy * blob.GetStep() + sx])
                    << w0 << "x" << h0 << " -> " << w1 << "x" << h1 << " at " << x << "," << y;
            }
        block.Finish();
    }
}

TEST(ResizeBlob, AnEmptyBlobLeavesTheOutputsAsTheyAre)
{
    DrivenBlock block("resize_blob");
    IDatatype* input = block.Feed("input_blob", "blob2d", "base");
    input->Init(BlobInfo().get());
    ASSERT_TRUE(block.Start());
    block.Renewed("output_blob");
    block.Renewed("output_scale_factor");
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_blob"));
    EXPECT_FALSE(block.Renewed("output_scale_factor"));
    block.Finish();
}

TEST(ResizeBlob, ThePerAxisFormIsStoredAndLoadedAgain)
{
    DrivenBlock block("resize_blob");
    auto* parameters = Pins(block.Block()).GetParameters();
    auto* outputs = Pins(block.Block()).GetOutputs();
    EXPECT_TRUE(parameters->Contains("param_scale_factor"));
    EXPECT_TRUE(outputs->Contains("output_scale_factor"));
    ASSERT_TRUE(block.SetBool("param_keep_aspect_ratio", false));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_FALSE(parameters->Contains("param_scale_factor"));
    EXPECT_FALSE(outputs->Contains("output_scale_factor"));
    EXPECT_TRUE(outputs->Contains("output_horizontal_scale_factor"));
    ASSERT_TRUE(block.SetDouble("param_vertical_scale_factor", 3.0));

    RunningPatch patch;
    patch.Patch().AddBlock(block.Block(), "resize");
    const tqc::testing::TestFolder folder;
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "resize.qevx");
    IBlock* again = Labelled(*loaded.get(), "resize");
    ASSERT_NE(again, nullptr);
    auto* stored = Pins(again).GetParameters();
    EXPECT_FALSE(dynamic_cast<IBool&>(*stored->GetItem("param_keep_aspect_ratio")->GetDatatype()).GetValue());
    EXPECT_EQ(dynamic_cast<IDouble&>(*stored->GetItem("param_vertical_scale_factor")->GetDatatype()).GetValue(), 3.0);
    EXPECT_FALSE(stored->Contains("param_scale_factor"));
    EXPECT_TRUE(Pins(again).GetOutputs()->Contains("output_vertical_scale_factor"));
}

}  // namespace blob_selection_test

namespace blob_selection_test {

// ---- Colour blobs ------------------------------------------------------------------

struct Patch {
    std::int32_t x, y, width, height;
    std::array<std::uint8_t, 3> samples;  // of the colour model fed
};

// An 8-bit image of the colour model, black but for the patches.
void FeedColours(DrivenBlock& block, std::int32_t colorModel, const std::vector<Patch>& patches)
{
    IDatatype* input = block.Feed("input", "image", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
    image.SetColorModel(colorModel);
    image.SetPixelModel(PIXEL_MODEL_8U);
    image.SetWidth(kImageWidth);
    image.SetHeight(kImageHeight);
    input->Init(info.get());
    auto& pixels = dynamic_cast<IImage&>(*input);
    auto* bytes = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*input).GetBuffer());
    for (std::int32_t y = 0; y < kImageHeight; ++y)
        std::fill(bytes + std::ptrdiff_t(y) * pixels.GetStep(), bytes + std::ptrdiff_t(y) * pixels.GetStep() + kImageWidth * 3,
                  0);
    for (const Patch& p : patches)
        for (std::int32_t y = p.y; y < p.y + p.height; ++y)
            for (std::int32_t x = p.x; x < p.x + p.width; ++x)
                std::copy(p.samples.begin(), p.samples.end(), bytes + std::ptrdiff_t(y) * pixels.GetStep() + x * 3);
}

bool SetColor(DrivenBlock& block, int n, double r, double g, double b)
{
    return block.SetValue(("rgb_color_" + std::to_string(n)).c_str(), "rgbcolor", nullptr, [&](IDatatype* d) {
        const RGB_COLOR_VALUE value{r, g, b};
        dynamic_cast<IRGBColor&>(*d).SetValue(&value);
    });
}

// The blobs of the labelled set: "label x y w h" each.
std::vector<std::string> LabelledBlobs(IDatatype* output)
{
    auto& set = dynamic_cast<ILabelledSet&>(*output);
    std::vector<std::string> blobs;
    const Held<ILabelledSet::iterator_type> at(set.Begin());
    const Held<ILabelledSet::iterator_type> end(set.End());
    for (; !at->IsEqual(end.get()); at->Next()) {
        const std::vector<std::int32_t> r = RectOf(at->Get());
        blobs.push_back(std::string(at->GetLabel()) + " " + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " +
                        std::to_string(r[2]) + " " + std::to_string(r[3]));
    }
    return blobs;
}

TEST(ExtractColorBlobs, TheDefaultsFindPureRedUnderTheFirstLabel)
{
    DrivenBlock block("extract_color_blobs");
    FeedColours(block, COLOR_MODEL_RGB, {{3, 4, 5, 6, {255, 0, 0}}, {20, 10, 4, 4, {0, 255, 0}}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(LabelledBlobs(block.Output("output")), (std::vector<std::string>{"blob_1 3 4 5 6"}));
    block.Finish();
}

TEST(ExtractColorBlobs, HueRangesDoNotWrapAndAThresholdOf0IsExact)
{
    struct Case {
        const char* name;
        double hueThreshold;
        std::vector<std::string> blobs;
    };
    // HSV input: hue 250 at (2, 2), hue 255 at (30, 20), hue 5 at (10, 25), hue
    // 251 at (15, 2); all of saturation 255. The target: hue byte 250 (353 degrees).
    const std::vector<Case> cases = {
        {"[225, 255] takes 250, 251 and 255, not 5", 0.1, {"blob_1 2 2 29 19"}},
        {"0.0 takes 250 alone", 0.0, {"blob_1 2 2 2 2"}},
    };
    for (const Case& c : cases) {
        DrivenBlock block("extract_color_blobs");
        ASSERT_TRUE(SetColor(block, 1, 1.0, 0.0, 7.0 / 60));
        ASSERT_TRUE(block.SetDouble("hue_threshold_1", c.hueThreshold));
        FeedColours(block, COLOR_MODEL_HSV,
                    {{2, 2, 2, 2, {250, 255, 255}}, {30, 20, 1, 1, {255, 255, 255}}, {10, 25, 3, 3, {5, 255, 255}},
                     {15, 2, 1, 1, {251, 255, 200}}});
        ASSERT_TRUE(block.Start()) << c.name;
        ASSERT_TRUE(block.Execute()) << c.name;
        EXPECT_EQ(LabelledBlobs(block.Output("output")), c.blobs) << c.name;
        block.Finish();
    }
}

TEST(ExtractColorBlobs, ListsTheColoursPresentAndAnRgbAndAnHsvFrameGiveTheSameBlobs)
{
    std::vector<std::vector<std::int32_t>> found[2];
    for (int form = 0; form < 2; ++form) {
        DrivenBlock block("extract_color_blobs");
        ASSERT_TRUE(block.SetInt("output_type", 1));
        ASSERT_TRUE(block.SetInt("num_blobs", 3));
        ASSERT_TRUE(SetColor(block, 1, 0.0, 0.0, 1.0));
        ASSERT_TRUE(SetColor(block, 2, 0.0, 1.0, 0.0));
        ASSERT_TRUE(SetColor(block, 3, 1.0, 1.0, 0.0));
        // Pure green (hue 85) and pure red, in RGB or as HSV bytes.
        if (form == 0)
            FeedColours(block, COLOR_MODEL_RGB, {{5, 6, 7, 3, {0, 255, 0}}, {20, 20, 2, 2, {255, 0, 0}}});
        else
            FeedColours(block, COLOR_MODEL_HSV, {{5, 6, 7, 3, {85, 255, 255}}, {20, 20, 2, 2, {0, 255, 255}}});
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        auto& list = dynamic_cast<IList&>(*block.Output("output"));
        const Held<IList::iterator> at(list.Begin());
        const Held<IList::iterator> end(list.End());
        for (; !at->IsEqual(end.get()); at->Next())
            found[form].push_back(RectOf(at->Get()));
        block.Finish();
    }
    EXPECT_EQ(found[0], (std::vector<std::vector<std::int32_t>>{{5, 6, 7, 3}}));
    EXPECT_EQ(found[1], found[0]);
}

TEST(ExtractColorBlobs, TheBlobCountAndTheSearchTypeReshapeTheParameters)
{
    DrivenBlock block("extract_color_blobs");
    auto* parameters = Pins(block.Block()).GetParameters();
    auto ids = [&] {
        std::vector<std::string> list;
        for (std::int32_t i = 3; i < parameters->GetCount(); ++i)
            list.push_back(parameters->GetAt(i)->GetID());
        return list;
    };
    EXPECT_EQ(ids(), (std::vector<std::string>{"rgb_color_1", "label_1", "hue_threshold_1", "saturation_threshold_1"}));
    int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("num_blobs", 3));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    EXPECT_EQ(ids(), (std::vector<std::string>{"rgb_color_1", "label_1", "rgb_color_2", "label_2", "rgb_color_3",
                                               "label_3", "hue_threshold_1", "saturation_threshold_1",
                                               "hue_threshold_2", "saturation_threshold_2", "hue_threshold_3",
                                               "saturation_threshold_3"}));
    ASSERT_TRUE(block.SetString("label_2", "green"));
    ASSERT_TRUE(block.SetDouble("hue_threshold_1", 0.3));
    changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("num_blobs", 2));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    EXPECT_FALSE(parameters->Contains("rgb_color_3"));
    EXPECT_FALSE(parameters->Contains("hue_threshold_3"));
    EXPECT_EQ(dynamic_cast<IString&>(*parameters->GetItem("label_2")->GetDatatype()).GetValue(), std::string("blob_2"));
    EXPECT_EQ(dynamic_cast<IDouble&>(*parameters->GetItem("hue_threshold_1")->GetDatatype()).GetValue(), 0.1);
    changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("search_type", 2));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    EXPECT_EQ(ids(), (std::vector<std::string>{"rgb_color_1", "label_1", "rgb_color_2", "label_2",
                                               "saturation_threshold_1", "saturation_threshold_2"}));
    ASSERT_TRUE(block.SetInt("num_blobs", -4));
    EXPECT_EQ(parameters->GetCount(), 3);
}

}  // namespace blob_selection_test
