// Builds the matrix example patch through the kernel library and saves it in
// the XML patch format: the 3 x 3 grid of distances from the origin, its
// inverse beside it, and the sums of the rows of the two.
//
//   grid (3 x 3, item (i, j) = sqrt(i*i + j*j))  -> join.input1
//   grid -> inverse                              -> join.input2
//   join ([grid | inverse], 3 x 6) -> sums (over rows, items 0 to 5, 3 x 1)
//   sums -> file (the 3 x 1 column of sums written to math_demo.txt, beside
//           the patch)
//
// The kernel folder must have QevBaseMath registered.
// Usage: qev_make_math_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kGridSize = 3;
constexpr std::int32_t kDoubleItems = 1;  // the "type" of the join
constexpr std::int32_t kSideBySide = 0;   // the "mode" of the join
constexpr std::int32_t kOverRows = 0;     // the "sum_over" of the sums

counted_ref<IPatch> BuildMathDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* grid = b.Add(p, "base", "MatrixDistance", "grid");
    b.SetInt(p, grid, "ParamDim", kGridSize);
    IBlock* inverse = b.Add(p, "base", "MatrixInvert", "inverse");

    IBlock* join = b.Add(p, "base", "matrix_concatenate", "join");
    b.SetInt(p, join, "type", kDoubleItems);
    b.SetInt(p, join, "mode", kSideBySide);

    IBlock* sums = b.Add(p, "base", "matrix_sum_double", "sums");
    b.SetInt(p, sums, "sum_over", kOverRows);
    b.SetInt(p, sums, "begin", 0);
    b.SetInt(p, sums, "end", 2 * kGridSize - 1);

    b.Link(p, grid, "OutputMatrix", inverse, "In");
    b.Link(p, grid, "OutputMatrix", join, "input1");
    b.Link(p, inverse, "Out", join, "input2");
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "math_demo.txt");

    b.Link(p, join, "output", sums, "matrix");
    b.Link(p, sums, "matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildMathDemo); }
