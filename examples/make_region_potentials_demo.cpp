// Builds the region potentials example patch through the kernel library and
// saves it in the XML patch format: the silhouette of the hit regions
// example (two_blobs_scene.h), its hit regions over a mask of three regions,
// and the potential of each region, made a text that the remote test client
// reads.
//
//   picture (the scene's silhouette)
//     -> regions (HitRegionDetector: Mask 6 x 8, rows 0 to 3 of the left half
//                 region 0, rows 0 to 3 of the right half region 1, rows 4
//                 and 5 region 2; Thresholds 1 x 3 (10, 10, 10))
//   regions.OutputList
//     -> potentials (RegionDependingPotentials: the same grid, mask and
//                    number of regions; linear increment/decrement with
//                    increment 2 and decrement 0.5; only the region values
//                    returned)
//   potentials.RegionValues -> values (FormatGenericAsString)
//
// The two halves hold more than 10 silhouette pixels each, the bottom rows
// none: regions 0 and 1 are hit, region 2 is missed, and "values" reads the
// row "2 2 -0.5".
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseStrings,
// QevBaseImaging and QevGestureProcessing registered.
// Usage: qev_make_region_potentials_demo <kernel library> <output file>
#include "examples/two_blobs_scene.h"

namespace {

using namespace Qev;
using namespace Qev::examples::two_blobs_scene;

constexpr std::int32_t kBottom = 4;  // the first row of region 2
constexpr std::int32_t kRegions = 3;
constexpr std::int32_t kThreshold = 10;
constexpr std::int32_t kIncrDecr = 0;
constexpr double kIncrement = 2.0;
constexpr double kDecrement = 0.5;

std::int32_t Region(std::int32_t r, std::int32_t c) { return r >= kBottom ? 2 : (c < kHalf ? 0 : 1); }

counted_ref<IPatch> BuildRegionPotentialsDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    const Scene scene = AddScene(b, p);

    IBlock* regions = b.Add(p, "QevGP", "HitRegionDetector", "regions");
    b.SetIntMatrix(p, regions, "Mask", kRows, kColumns, &Region);
    b.SetIntMatrix(p, regions, "Thresholds", 1, kRegions, [](std::int32_t, std::int32_t) { return kThreshold; });

    IBlock* potentials = b.Add(p, "QevGP", "RegionDependingPotentials", "potentials");
    b.SetInt(p, potentials, "CellsAlongX", kColumns);
    b.SetInt(p, potentials, "CellsAlongY", kRows);
    b.SetInt(p, potentials, "NumOfRegions", kRegions);
    b.SetIntMatrix(p, potentials, "Mask", kRows, kColumns, &Region);
    b.SetInt(p, potentials, "PotentialType", kIncrDecr);
    b.SetDouble(p, potentials, "IncrementFactor", kIncrement);
    b.SetDouble(p, potentials, "DecrementFactor", kDecrement);
    b.SetBool(p, potentials, "OutputRegionValues", true);
    b.SetBool(p, potentials, "OutputPotentialMatrix", false);

    IBlock* values = b.Add(p, "base", "format_generic_as_string", "values");

    LinkScene(b, p, scene);
    b.Link(p, scene.picture, "output_video_stream", regions, "InputImage");
    b.Link(p, regions, "OutputList", potentials, "InputPositions");
    b.Link(p, potentials, "RegionValues", values, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildRegionPotentialsDemo); }
