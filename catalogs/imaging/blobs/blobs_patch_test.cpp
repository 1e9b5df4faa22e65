// The blob blocks in a patch run by the kernel's engine: a picture made from
// a matrix runs through Extract Blobs, and the selection and shaping blocks
// work on the blobs it finds (the sub-blob's region from a fixture module's
// source block, testing/region_source_module.cpp); Extract Colour Blobs reads
// the same picture. A grey picture of a stick figure runs through Extract
// Single Blob into the body blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "qev/IBlob2D.h"
#include "qev/ILabelledSet.h"
#include "qev/IList.h"
#include "qev/IMatrix.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace blobs_patch_test {

using namespace Qev;
using namespace Qev::testing;

using Rect = std::vector<std::int32_t>;  // x, y, width, height

constexpr std::int32_t kWidth = 40;
constexpr std::int32_t kHeight = 30;
constexpr std::int32_t kMapOnV = 2;  // MatrixDisplay's Mode
constexpr std::int32_t kBwItem = 0;  // MatrixDisplay's color_model

// The value on the block's output once the block has stamped it, else null.
IDatatype* Stamped(IBlock* block, const char* outputID)
{
    IDatatype* datatype = Pins(block).GetOutputs()->GetItem(outputID)->GetDatatype();
    return datatype && datatype->GetCreationTime() != 0 ? datatype : nullptr;
}

Rect RectOf(IDatatype* blob)
{
    std::int32_t rect[4];
    dynamic_cast<IBlob2D&>(*blob).GetBoundingRect(rect);
    return {rect[0], rect[1], rect[2], rect[3]};
}

// The rectangles of a list's blobs in list order, or of the one blob.
std::vector<Rect> RectsOf(IDatatype* value)
{
    auto* list = dynamic_cast<IList*>(value);
    if (!list)
        return {RectOf(value)};
    std::vector<Rect> rects;
    const Held<IList::iterator> at(list->Begin());
    const Held<IList::iterator> end(list->End());
    for (; !at->IsEqual(end.get()); at->Next())
        rects.push_back(RectOf(at->Get()));
    return rects;
}

bool SetDouble(IBlock* block, const char* id, double value)
{
    return SetParameter(block, id, "double", [&](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(value); });
}

// A picture of width x height RGB pixels, pure red (hue 0 at full value)
// over the rectangles and black elsewhere, made from a matrix of 1s and 0s;
// BW 8-bit with grey, white over the rectangles.
IBlock* AddPicture(RunningPatch& patch, const std::vector<Rect>& rects, bool grey = false, std::int32_t width = kWidth,
                   std::int32_t height = kHeight)
{
    IBlock* matrix = patch.Add("kernel", "doublematrix_generator", "matrix");
    EXPECT_TRUE(SetParameter(matrix, "value", "double-matrix", [&](IDatatype* d) {
        d->Init(MatrixInitInfo("double-matrix", height, width).get());
        auto& values = dynamic_cast<IMatrix<double>&>(*d);
        for (std::int32_t r = 0; r < height; ++r)
            for (std::int32_t c = 0; c < width; ++c)
                values.SetValue(r, c, 0.0);
        for (const Rect& rect : rects)
            for (std::int32_t y = rect[1]; y < rect[1] + rect[3]; ++y)
                for (std::int32_t x = rect[0]; x < rect[0] + rect[2]; ++x)
                    values.SetValue(y, x, 1.0);
    }));
    IBlock* picture = patch.Add("base", "MatrixDisplay", "picture");
    EXPECT_TRUE(SetInt(picture, "Width", width));
    EXPECT_TRUE(SetInt(picture, "Height", height));
    EXPECT_TRUE(SetInt(picture, "Mode", kMapOnV));
    if (grey) {
        EXPECT_TRUE(SetInt(picture, "color_model", kBwItem));
        EXPECT_TRUE(SetDouble(picture, "S", 0.0));
    }
    patch.Link(matrix, "output", picture, "InputMatrix");
    return picture;
}

// A 10 x 7 and a 3 x 3 rectangle: Extract Blobs finds both, the largest is
// taken from its list, halved about its centre (5 x 3, moved by (2, 2)) and
// cut by the fixture's region of the image (0, 0, 8, 30) down to its left four
// columns; the one blob of Extract Colour Blobs' red target covers both
// rectangles and holds the pixels of both.
TEST(BlobsPatch, EachBlockRunsOnWhatExtractBlobsFinds)
{
    const Rect large{4, 5, 10, 7}, small{30, 20, 3, 3};
    RunningPatch patch;
    IBlock* picture = AddPicture(patch, {large, small});
    IBlock* blobs = patch.Add("base", "extract_blobs", "blobs");
    IBlock* colours = patch.Add("base", "extract_color_blobs", "colours");
    IBlock* largest = patch.Add("base", "extract blob from list", "largest");
    IBlock* resize = patch.Add("base", "resize_blob", "resize");
    IBlock* region = patch.Add("imaging_fixture", "region_source", "region");
    IBlock* part = patch.Add("base", "extractsubblob", "part");
    ASSERT_TRUE(SetInt(colours, "output_type", 1));
    ASSERT_TRUE(SetDouble(resize, "param_scale_factor", 0.5));
    patch.Link(picture, "OutputImage", blobs, "input_video_stream");
    patch.Link(picture, "OutputImage", colours, "input");
    patch.Link(blobs, "output_blob_list", largest, "input_list");
    patch.Link(largest, "output_blob", resize, "input_blob");
    patch.Link(largest, "output_blob", part, "extractsubblob_blobinput");
    patch.Link(region, "output", part, "extractsubblob_roiinput");
    ASSERT_TRUE(patch.Start());

    const struct {
        IBlock* block;
        const char* output;
        std::vector<Rect> rects;  // of the list's blobs, or of the blob
    } cases[] = {
        {blobs, "output_blob_list", {small, large}},
        {colours, "output", {{4, 5, 29, 18}}},
        {largest, "output_blob", {large}},
        {resize, "output_blob", {{6, 7, 5, 3}}},
        {part, "extractsubblob_bloboutputgeneric", {{4, 5, 4, 7}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return Stamped(c.block, c.output) != nullptr; })) << c.output;
        EXPECT_EQ(RectsOf(Stamped(c.block, c.output)), c.rects) << c.output;
    }
    EXPECT_EQ(dynamic_cast<IBlob2D&>(*Stamped(part, "extractsubblob_bloboutputgeneric")).GetPixelCount(), 4 * 7);
    EXPECT_TRUE(dynamic_cast<IBool&>(*Stamped(part, "extractsubblob_blobpresentoutput")).GetValue());
    EXPECT_EQ(dynamic_cast<IDouble&>(*Stamped(resize, "output_scale_factor")).GetValue(), 0.5);
    Held<IList::iterator> red(dynamic_cast<IList&>(*Stamped(colours, "output")).Begin());
    EXPECT_EQ(dynamic_cast<IBlob2D&>(*red->Get()).GetPixelCount(), 10 * 7 + 3 * 3);
}

// A stick figure (head, trunk, arms held out, legs) on a grey picture:
// Extract Single Blob makes it a blob, Centroids Calc finds its points,
// Centroids To Lines joins them into a skeleton and Blob Sub-regions cuts the
// blob into its six parts.
TEST(BlobsPatch, TheBodyBlocksRunOnASingleBlob)
{
    constexpr std::int32_t kPictureWidth = 71, kPictureHeight = 110;
    const std::vector<Rect> figure = {{30, 5, 11, 12}, {25, 17, 21, 48}, {5, 20, 20, 6},
                                      {46, 20, 20, 6}, {25, 65, 8, 40},  {38, 65, 8, 40}};
    RunningPatch patch;
    IBlock* picture = AddPicture(patch, figure, true, kPictureWidth, kPictureHeight);
    IBlock* single = patch.Add("base", "extract_single_blob", "silhouette");
    IBlock* body = patch.Add("base", "centroids_calc", "body");
    IBlock* lines = patch.Add("base", "centroids_to_lines", "lines");
    IBlock* regions = patch.Add("base", "BlobSubRegionsId", "regions");
    ASSERT_TRUE(SetInt(lines, "draw_type", 1));
    patch.Link(picture, "OutputImage", single, "input");
    patch.Link(single, "output", body, "input_blob");
    patch.Link(single, "output", regions, "input_blob");
    patch.Link(body, "output_list", lines, "input_blob");
    ASSERT_TRUE(patch.Start());

    ASSERT_TRUE(RunningPatch::WaitFor([&] { return Stamped(lines, "output_list") != nullptr; }));
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return Stamped(regions, "bloblistoutput") != nullptr; }));
    EXPECT_EQ(RectOf(Stamped(single, "output")), (Rect{5, 5, 61, 100}));
    auto& skeleton = dynamic_cast<ILabelledSet&>(*Stamped(lines, "output_list"));
    EXPECT_EQ(skeleton.GetCount(), 12);
    // From the centre of gravity (30, 45) to the head (29, 11) of the figure's
    // mask, in the picture's fractions.
    auto& spine = dynamic_cast<IGraphicLine2DDouble&>(*skeleton.GetItem("cog_head"));
    EXPECT_EQ(spine.GetX1(), 35.0 / kPictureWidth);
    EXPECT_EQ(spine.GetY1(), 50.0 / kPictureHeight);
    EXPECT_EQ(spine.GetX2(), 34.0 / kPictureWidth);
    EXPECT_EQ(spine.GetY2(), 16.0 / kPictureHeight);
    // Right leg, left leg, trunk, right arm, left arm, head.
    EXPECT_EQ(RectsOf(Stamped(regions, "bloblistoutput")),
              (std::vector<Rect>{{25, 61, 10, 44}, {35, 61, 10, 44}, {27, 16, 16, 45}, {5, 20, 22, 6}, {43, 20, 23, 6},
                                 {27, 5, 16, 11}}));
    // While the patch runs, the silhouette type and the output type are
    // refused, and the signature stays as it is.
    EXPECT_FALSE(SetInt(body, "silhouette", 2));
    EXPECT_FALSE(SetInt(body, "output_type", 1));
    EXPECT_TRUE(Pins(body).GetParameters()->Contains("head"));
    EXPECT_STREQ(Pins(body).GetOutputs()->GetItem("output_list")->GetDatatypeClass()->GetID(),
                 "geometric_labelled_set_2d_double");
}

}  // namespace blobs_patch_test
