// Builds the self-organising map example patch through the kernel library and
// saves it in the XML patch format: thirty 2D points about three centres, one
// row a tick, trained on by a Kohonen map whose weights are written to a file.
//
//   points (30 x 2 double matrix: row r about centre r % 3)
//        -> row (Matrix Extract, 1 x 2 from the row the counter names)
//        -> som (Kohonen Map: 4 x 4 nodes, patterns of 2, 150 training
//           iterations, then running)
//   tick (a bang every 2 ms) -> steps (Counter: 0 to 29, circular)
//                            -> row.start_row
//   provide (a bang every 20 ms) -> som."Provide map"
//   som.KohonenMapOutputMapMatrix (8 x 4: weight i of node (r, c) at
//        (i * 4 + r, c)) -> file (kohonen_demo.txt, beside the patch)
//
// The kernel folder must have QevBase, QevBaseMath and QevMachineLearning
// registered.
// Usage: qev_make_kohonen_demo <kernel library> <output file>
#include <cmath>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kPoints = 30;
constexpr std::int32_t kCentres = 3;
constexpr double kCentre[kCentres][2] = {{0.15, 0.15}, {0.85, 0.15}, {0.5, 0.85}};
constexpr double kSpread = 0.05;
constexpr std::int32_t kSide = 4;
constexpr std::int32_t kPatternLength = 2;
constexpr std::int32_t kIterations = 5 * kPoints;
// The counter's step reaches the map through the extract's requested
// activation: a tick that came before it (an engine late by a period)
// would step the counter past a point, so the tick leaves a loaded machine
// time for it.
constexpr TIME kTickPeriod = 20000;      // 2 ms in 100-ns ticks
constexpr TIME kProvidePeriod = 200000;  // 20 ms
constexpr std::int32_t kCircular = 2;

// Row r: a point on a small circle about centre r % 3.
double PointItem(std::int32_t r, std::int32_t c)
{
    const double angle = 0.7 * (r / kCentres);
    const double* centre = kCentre[r % kCentres];
    return c == 0 ? centre[0] + kSpread * std::cos(angle) : centre[1] + kSpread * std::sin(angle);
}

counted_ref<IPatch> BuildKohonenDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* points = b.Add(p, "doublematrix_generator", "points");
    b.SetDoubleMatrix(p, points, "value", kPoints, kPatternLength, &PointItem);

    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* steps = b.Add(p, "base", "Counter", "steps");
    b.SetInt(p, steps, "TypeCounter", kCircular);
    b.SetInt(p, steps, "Begin", 0);
    b.SetInt(p, steps, "End", kPoints - 1);

    IBlock* row = b.Add(p, "base", "matrix_extract", "row");
    b.SetInt(p, row, "size_row", 1);
    b.SetInt(p, row, "size_column", kPatternLength);

    IBlock* som = b.Add(p, "QevML", "kohonenmap", "som");
    b.SetInt(p, som, "KohonenMapParameterRows", kSide);
    b.SetInt(p, som, "KohonenMapParameterCols", kSide);
    b.SetInt(p, som, "KohonenMapParameterInputPatternLength", kPatternLength);
    b.SetInt(p, som, "KohonenMapParameterIterations", kIterations);

    IBlock* provide = b.Add(p, "bang_generator", "provide");
    b.SetBool(p, provide, "periodic", true);
    b.SetTime(p, provide, "period", kProvidePeriod);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "kohonen_demo.txt");

    b.Link(p, tick, "bang", steps, "Input");
    b.LinkToParameter(p, steps, "Output", row, "start_row");
    b.Link(p, points, "output", row, "input_matrix");
    b.Link(p, row, "output_matrix", som, "KohonenMapInput");
    b.LinkToParameter(p, provide, "bang", som, "KohonenMapParameterProvideMap");
    b.Link(p, som, "KohonenMapOutputMapMatrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildKohonenDemo); }
