// Builds the hit regions example patch through the kernel library and saves
// it in the XML patch format: a silhouette of two blobs, made a black and
// white picture, over a mask of two halves; the hit regions and their
// occupation values made texts that the remote test client reads.
//
//   left (doublematrix_generator: 6 x 8, 15 ones in the left half)  -> sum.input_1
//   right (doublematrix_generator: 6 x 8, 11 ones in the right half) -> sum.input_2
//   sum (Arithmetic: Sum) -> picture (MatrixToImage - double: 8 bits unsigned)
//     -> regions (HitRegionDetector: Mask 6 x 8, 0 left of column 4, 1 from
//                 it; Thresholds 1 x 2 (10, 10); occupation values returned)
//   regions.OutputList -> hits (FormatGenericAsString)
//   regions.OutputOccList -> pairs (FormatGenericAsString)
//     -> occupations (ReplaceString: the line feeds after each pair removed)
//
// Both halves hold more than 10 silhouette pixels, so "hits" reads "0;1" and
// "occupations" "0 15;1 11".
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseStrings,
// QevBaseImaging and QevGestureProcessing registered.
// Usage: qev_make_hit_regions_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kRows = 6;
constexpr std::int32_t kColumns = 8;
constexpr std::int32_t kHalf = kColumns / 2;
constexpr std::int32_t kThreshold = 10;
constexpr std::int32_t kEightBits = 0;

// The left blob: the top 4 x 4 corner but its last pixel (15 pixels).
double LeftBlob(std::int32_t r, std::int32_t c) { return r < 4 && c < kHalf && !(r == 3 && c == 3) ? 1.0 : 0.0; }
// The right blob: two full rows of the right half and 3 pixels of a third
// (11 pixels).
double RightBlob(std::int32_t r, std::int32_t c)
{
    return c >= kHalf && (r < 2 || (r == 2 && c < kColumns - 1)) ? 1.0 : 0.0;
}

counted_ref<IPatch> BuildHitRegionsDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* left = b.Add(p, "doublematrix_generator", "left");
    b.SetDoubleMatrix(p, left, "value", kRows, kColumns, &LeftBlob);
    IBlock* right = b.Add(p, "doublematrix_generator", "right");
    b.SetDoubleMatrix(p, right, "value", kRows, kColumns, &RightBlob);
    IBlock* sum = b.Add(p, "arith_op", "sum");
    IBlock* picture = b.Add(p, "base", "double_matrix_to_image", "picture");
    b.SetInt(p, picture, "pixel_model", kEightBits);

    IBlock* regions = b.Add(p, "QevGP", "HitRegionDetector", "regions");
    b.SetIntMatrix(p, regions, "Mask", kRows, kColumns, [](std::int32_t, std::int32_t c) { return c < kHalf ? 0 : 1; });
    b.SetIntMatrix(p, regions, "Thresholds", 1, 2, [](std::int32_t, std::int32_t) { return kThreshold; });
    b.SetBool(p, regions, "OutOccValues", true);

    IBlock* hits = b.Add(p, "base", "format_generic_as_string", "hits");
    IBlock* pairs = b.Add(p, "base", "format_generic_as_string", "pairs");
    IBlock* occupations = b.Add(p, "base", "replace_string", "occupations");
    b.SetString(p, occupations, "find", "\n");
    b.SetString(p, occupations, "replace_with", "");

    b.Link(p, left, "output", sum, "input_1");
    b.Link(p, right, "output", sum, "input_2");
    b.Link(p, sum, "output", picture, "input_video_stream");
    b.Link(p, picture, "output_video_stream", regions, "InputImage");
    b.Link(p, regions, "OutputList", hits, "input");
    b.Link(p, regions, "OutputOccList", pairs, "input");
    b.Link(p, pairs, "output", occupations, "input_string");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildHitRegionsDemo); }
