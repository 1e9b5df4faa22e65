// Builds the region potentials example patch through the kernel library and
// saves it in the XML patch format: the silhouette of the hit regions
// example, its hit regions over a mask of three regions, and the potential
// of each region, made a text that the remote test client reads.
//
//   left (doublematrix_generator: 6 x 8, 15 ones in the left half)  -> sum.input_1
//   right (doublematrix_generator: 6 x 8, 11 ones in the right half) -> sum.input_2
//   sum (Arithmetic: Sum) -> picture (MatrixToImage - double: 8 bits unsigned)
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
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kRows = 6;
constexpr std::int32_t kColumns = 8;
constexpr std::int32_t kHalf = kColumns / 2;
constexpr std::int32_t kBottom = 4;  // the first row of region 2
constexpr std::int32_t kRegions = 3;
constexpr std::int32_t kThreshold = 10;
constexpr std::int32_t kEightBits = 0;
constexpr std::int32_t kIncrDecr = 0;
constexpr double kIncrement = 2.0;
constexpr double kDecrement = 0.5;

// The left blob: the top 4 x 4 corner but its last pixel (15 pixels).
double LeftBlob(std::int32_t r, std::int32_t c) { return r < 4 && c < kHalf && !(r == 3 && c == 3) ? 1.0 : 0.0; }
// The right blob: two full rows of the right half and 3 pixels of a third
// (11 pixels).
double RightBlob(std::int32_t r, std::int32_t c)
{
    return c >= kHalf && (r < 2 || (r == 2 && c < kColumns - 1)) ? 1.0 : 0.0;
}
std::int32_t Region(std::int32_t r, std::int32_t c) { return r >= kBottom ? 2 : (c < kHalf ? 0 : 1); }

counted_ref<IPatch> BuildRegionPotentialsDemo(examples::PatchBuilder& b)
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

    b.Link(p, left, "output", sum, "input_1");
    b.Link(p, right, "output", sum, "input_2");
    b.Link(p, sum, "output", picture, "input_video_stream");
    b.Link(p, picture, "output_video_stream", regions, "InputImage");
    b.Link(p, regions, "OutputList", potentials, "InputPositions");
    b.Link(p, potentials, "RegionValues", values, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildRegionPotentialsDemo); }
