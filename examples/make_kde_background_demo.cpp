// Builds the kernel density background subtraction example patch through the
// kernel library and saves it in the XML patch format: frames of a coloured
// background under a noise of up to 20 grey levels of its own in every frame,
// first empty while the block estimates its kernel widths and takes its
// samples, then with a bright square that moves across it, into the
// non-parametric background subtraction block; its foreground mask written to
// a text file beside the patch.
//
//   tick (bang every 10 ms) -> steps (Counter 0 ... 18, bounded)
//        -> layer.active_input and the sync-in of every generator below
//   tick -> estimating (Counter 6, 5, ... 0, bounded)
//        -> subtraction.compute_kernel_width (true while above 0)
//   scene (16 x 12 double matrix) -> background (MatrixDisplay: RGB, the
//        matrix on the value channel of a blue hue)
//   noise_0 ... noise_15 (the noise of sixteen frames), square_1 ...
//        square_3 (the noise of three more with a 4 x 4 square of 1 at
//        columns 2, 6 and 10) -> layer (input_selector of 19)
//        -> overlay (MatrixDisplay: RGB grey)
//   background + overlay (arith_op: Sum) -> subtraction
//        (background_subtraction_korvale: 10 samples, kernel tables,
//        probability threshold 0.1)
//   subtraction.output_foreground_mask -> mask (ImageToMatrix)
//        -> file ("kde_background_demo.txt")
//
// The block estimates the kernel widths on the first six frames of the empty
// scene, takes the next ten as its samples, and then sees the white square
// step across the scene and stop at columns 10 to 13, rows 4 to 7: the
// foreground it reports (255 there, 0 elsewhere in the 12 x 16 matrix of the
// file). On such noise a model of two samples, or the threshold 0.5, marks
// most of the background as foreground too: a pixel's noise seldom falls as
// near to two samples as the kernel's half height.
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
constexpr const char* kStepsOutput = "Output";
constexpr std::int32_t kEmptyFrames = 16;
constexpr std::int32_t kLastStep = kEmptyFrames + 2;
constexpr std::int32_t kEstimationCount = 6;
constexpr std::int32_t kSamples = 10;
// A pixel is foreground below a tenth of the kernel's peak, averaged over the
// samples.
constexpr double kProbabilityThreshold = 0.1;

counted_ref<IPatch> BuildKdeBackgroundDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    const auto [tick, steps] = b.AddTickedSteps(p, kTickPeriod, kLastStep, kBounded);

    // The frames come with the count, not the tick: the bounded count stops at
    // its last step, and the frames with it, so that the last mask is that of
    // the last frame however long the patch runs (a frame on every tick let
    // the model take the stopped square as background in time).
    IBlock* background = AddBackground(b, p, steps, kStepsOutput);

    IBlock* layer = b.Add(p, "input_selector", "layer");
    b.SetInt(p, layer, "num_inputs", kLastStep + 1);
    b.LinkToParameter(p, steps, "Output", layer, "active_input");
    for (std::int32_t k = 0; k < kEmptyFrames; ++k)
        AddLayerFrame(
            b, p, steps, layer, ("noise_" + std::to_string(k)).c_str(),
            [k](std::int32_t r, std::int32_t c) { return Noise(r, c, k); }, {"input_" + std::to_string(k + 1)},
            kStepsOutput);
    for (std::int32_t k = 0; k < 3; ++k) {
        const std::int32_t left = kSquareColumns[k];
        const std::int32_t noise = kEmptyFrames + k;
        AddLayerFrame(
            b, p, steps, layer, ("square_" + std::to_string(k + 1)).c_str(),
            [left, noise](std::int32_t r, std::int32_t c) { return SquareOnNoise(r, c, left, noise); },
            {"input_" + std::to_string(kEmptyFrames + 1 + k)}, kStepsOutput);
    }
    IBlock* frame = AddFrame(b, p, background, layer);

    IBlock* subtraction = b.Add(p, "base", "background_subtraction_korvale", "subtraction");
    b.SetInt(p, subtraction, "background_model_samples", kSamples);
    b.SetBool(p, subtraction, "normalize_output", false);
    b.SetDouble(p, subtraction, "probability_threshold", kProbabilityThreshold);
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
