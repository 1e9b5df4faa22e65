// Builds the points distance example patch through the kernel library and
// saves it in the XML patch format: three 2D points, one per matrix row, and
// their distances to the corners of the unit square written to a text file
// beside the patch.
//
//   points (3 x 2 double matrix: (0.5, 0.5), (3, 4), (1, 1))
//        -> distances (PointsDistance: 2-norm, reference points the unit
//           square's corners (0, 0), (1, 0), (0, 1), (1, 1))
//        -> file ("points_distance_demo.txt")
//
// Item (j, i) of the 4 x 3 matrix in the file is the distance of point i to
// corner j: sqrt(0.5) in the first column, 5, sqrt(20), sqrt(18), sqrt(13)
// in the second, sqrt(2), 1, 1, 0 in the third.
// The kernel folder must have QevBaseMath registered.
// Usage: qev_make_points_distance_demo <kernel library> <output file>
#include <array>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

using Point = std::array<double, 2>;
constexpr Point kPoints[] = {{0.5, 0.5}, {3, 4}, {1, 1}};
constexpr Point kCorners[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
constexpr std::int32_t kEuclidean = 1;  // the "norm_type"

counted_ref<IPatch> BuildPointsDistanceDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* points = b.Add(p, "doublematrix_generator", "points");
    b.SetDoubleMatrix(p, points, "value", std::size(kPoints), 2,
                      [](std::int32_t r, std::int32_t c) { return kPoints[r][c]; });
    IBlock* distances = b.Add(p, "base", "points_distance", "distances");
    b.SetDoubleMatrix(p, distances, "reference_points", std::size(kCorners), 2,
                      [](std::int32_t r, std::int32_t c) { return kCorners[r][c]; });
    b.SetInt(p, distances, "norm_type", kEuclidean);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "points_distance_demo.txt");

    b.Link(p, points, "output", distances, "input_points");
    b.Link(p, distances, "output_distances", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildPointsDistanceDemo); }
