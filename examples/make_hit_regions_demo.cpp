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
#include "examples/two_blobs_scene.h"

namespace {

using namespace Qev;
using namespace Qev::examples::two_blobs_scene;

constexpr std::int32_t kThreshold = 10;

counted_ref<IPatch> BuildHitRegionsDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    const Scene scene = AddScene(b, p);

    IBlock* regions = b.Add(p, "QevGP", "HitRegionDetector", "regions");
    b.SetIntMatrix(p, regions, "Mask", kRows, kColumns, [](std::int32_t, std::int32_t c) { return c < kHalf ? 0 : 1; });
    b.SetIntMatrix(p, regions, "Thresholds", 1, 2, [](std::int32_t, std::int32_t) { return kThreshold; });
    b.SetBool(p, regions, "OutOccValues", true);

    IBlock* hits = b.Add(p, "base", "format_generic_as_string", "hits");
    IBlock* pairs = b.Add(p, "base", "format_generic_as_string", "pairs");
    IBlock* occupations = b.Add(p, "base", "replace_string", "occupations");
    b.SetString(p, occupations, "find", "\n");
    b.SetString(p, occupations, "replace_with", "");

    LinkScene(b, p, scene);
    b.Link(p, scene.picture, "output_video_stream", regions, "InputImage");
    b.Link(p, regions, "OutputList", hits, "input");
    b.Link(p, regions, "OutputOccList", pairs, "input");
    b.Link(p, pairs, "output", occupations, "input_string");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildHitRegionsDemo); }
