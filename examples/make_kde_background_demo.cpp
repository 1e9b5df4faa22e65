// Builds the kernel density background subtraction example patch through the
// kernel library and saves it in the XML patch format: frames of a coloured
// background, first alone while the block estimates its kernel widths, then
// with a bright square that moves across it, into the non-parametric
// background subtraction block; its foreground mask written to a text file
// beside the patch.
//
//   tick (bang every 10 ms) -> steps (Counter 0 ... 10, bounded)
//        -> layer.active_input; tick -> sync-in of every generator below
//   tick -> estimating (Counter 4, 3, ... 0, bounded)
//        -> subtraction.compute_kernel_width (true while above 0)
//   scene (16 x 12 double matrix) -> background (MatrixDisplay: RGB, the
//        matrix on the value channel of a blue hue)
//   grain_a, grain_b (the faint grain of two frames), square_1 ... square_3
//        (grain_a with a 4 x 4 square of 1 at columns 2, 6 and 10)
//        -> layer (input_selector of 11: grain_a, grain_b four times over,
//        square_1, square_2, square_3) -> overlay (MatrixDisplay: RGB grey)
//   background + overlay (arith_op: Sum) -> subtraction
//        (background_subtraction_korvale: 2 samples, kernel tables)
//   subtraction.output_foreground_mask -> mask (ImageToMatrix)
//        -> file ("kde_background_demo.txt")
//
// The block estimates the kernel widths on the first frames of the empty
// scene, takes the next two frames (one of each grain) as its samples, and
// then sees the white square step across the scene and stop at columns 10 to
// 13, rows 4 to 7: the foreground it reports (255 there, 0 elsewhere in the
// 12 x 16 matrix of the file).
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevFiltering registered.
// Usage: qev_make_kde_background_demo <kernel library> <output file>
#include "examples/grain_scene.h"
#include "examples/patch_builder.h"

namespace {

using namespace Qev;
using namespace Qev::examples::grain_scene;

constexpr std::int32_t kSquareColumns[] = {2, 6, 10};
constexpr TIME kTickPeriod = 100000;  // 10 ms in 100-ns ticks
constexpr std::int32_t kBounded = 1;
constexpr std::int32_t kEmptyFrames = 8;
constexpr std::int32_t kLastStep = kEmptyFrames + 2;
constexpr std::int32_t kEstimationCount = 4;
constexpr std::int32_t kSamples = 2;

counted_ref<IPatch> BuildKdeBackgroundDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    const auto [tick, steps] = b.AddTickedSteps(p, kTickPeriod, kLastStep, kBounded);

    IBlock* background = AddBackground(b, p, tick);

    IBlock* layer = b.Add(p, "input_selector", "layer");
    b.SetInt(p, layer, "num_inputs", kLastStep + 1);
    b.LinkToParameter(p, steps, "Output", layer, "active_input");
    std::vector<std::string> grainA, grainB;
    for (std::int32_t k = 1; k <= kEmptyFrames; ++k)
        (k % 2 ? grainA : grainB).push_back("input_" + std::to_string(k));
    AddLayerFrame(b, p, tick, layer, "grain_a", [](std::int32_t r, std::int32_t c) { return Grain(r, c, 0); },
                  grainA);
    AddLayerFrame(b, p, tick, layer, "grain_b", [](std::int32_t r, std::int32_t c) { return Grain(r, c, 1); },
                  grainB);
    const char* squareLabels[] = {"square_1", "square_2", "square_3"};
    for (int k = 0; k < 3; ++k) {
        const std::int32_t left = kSquareColumns[k];
        AddLayerFrame(
            b, p, tick, layer, squareLabels[k],
            [left](std::int32_t r, std::int32_t c) { return SquareOnGrain(r, c, left); },
            {"input_" + std::to_string(kEmptyFrames + 1 + k)});
    }
    IBlock* frame = AddFrame(b, p, background, layer);

    IBlock* subtraction = b.Add(p, "base", "background_subtraction_korvale", "subtraction");
    b.SetInt(p, subtraction, "background_model_samples", kSamples);
    b.SetBool(p, subtraction, "normalize_output", false);
    b.Link(p, frame, "output", subtraction, "input");
    // Estimation while the count is above 0: the first frames only.
    IBlock* estimating = b.Add(p, "base", "Counter", "estimating");
    b.SetInt(p, estimating, "Begin", kEstimationCount);
    b.SetInt(p, estimating, "Step", -1);
    b.SetInt(p, estimating, "End", 0);
    b.SetInt(p, estimating, "TypeCounter", kBounded);
    b.Link(p, tick, "bang", estimating, "Input");
    b.LinkToParameter(p, estimating, "Output", subtraction, "compute_kernel_width");

    IBlock* mask = b.Add(p, "base", "image_to_matrix", "mask");
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "kde_background_demo.txt");
    b.Link(p, subtraction, "output_foreground_mask", mask, "input_image");
    b.Link(p, mask, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildKdeBackgroundDemo); }
