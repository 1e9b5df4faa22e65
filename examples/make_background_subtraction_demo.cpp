// Builds the background subtraction example patch through the kernel library
// and saves it in the XML patch format: frames of a coloured background with
// a bright square that moves once the background is learned, into the
// brightness/chromaticity distortion block in Auto mode, its foreground mask
// written to a text file beside the patch.
//
//   tick (bang every 10 ms) -> steps (Counter 0 ... 6, bounded)
//        -> layer.active_input; tick -> sync-in of every generator below
//   scene (16 x 12 double matrix) -> background (MatrixDisplay: RGB, the
//        matrix on the value channel of a blue hue)
//   grain_a, grain_b (the faint grain of two frames), square_1 ... square_3
//        (grain_a with a 4 x 4 square of 1 at columns 2, 6 and 10)
//        -> layer (input_selector of 7: grain_a, grain_b, grain_a, grain_b,
//        square_1, square_2, square_3) -> overlay (MatrixDisplay: RGB grey)
//   background + overlay (arith_op: Sum) -> subtraction
//        (bg_brightness_cromaticity_distortion: Auto, 3 training images,
//        folder ".": the patch's own)
//   subtraction.foreground -> mask (ImageToMatrix)
//        -> file ("background_subtraction_demo.txt")
//   steps -> last (ThresholdCrossing, 5.5, upward)
//        -> subtraction.save_training_data (the statistics folder beside the patch)
//
// The first frames hold the background and its grain alone: the block trains
// on three of them, then sees the white square step across the scene and
// stop at columns 10 to 13, rows 4 to 7, the foreground it reports (255 there,
// 0 elsewhere in the 12 x 16 matrix of the file).
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevFiltering registered.
// Usage: qev_make_background_subtraction_demo <kernel library> <output file>
#include "examples/grain_scene.h"
#include "examples/patch_builder.h"

namespace {

using namespace Qev;
using namespace Qev::examples::grain_scene;

constexpr std::int32_t kSquareColumns[] = {2, 6, 10};
constexpr TIME kTickPeriod = 100000;  // 10 ms in 100-ns ticks
constexpr std::int32_t kBounded = 1;
constexpr std::int32_t kAuto = 2;
constexpr std::int32_t kTrainingImages = 3;
constexpr std::int32_t kLastStep = 6;
constexpr std::int32_t kUpward = 1;

counted_ref<IPatch> BuildBackgroundSubtractionDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    const auto [tick, steps] = b.AddTickedSteps(p, kTickPeriod, kLastStep, kBounded);

    IBlock* background = AddBackground(b, p, tick);

    IBlock* layer = b.Add(p, "input_selector", "layer");
    b.SetInt(p, layer, "num_inputs", kLastStep + 1);
    b.LinkToParameter(p, steps, "Output", layer, "active_input");
    AddLayerFrame(b, p, tick, layer, "grain_a", [](std::int32_t r, std::int32_t c) { return Grain(r, c, 0); },
                  {"input_1", "input_3"});
    AddLayerFrame(b, p, tick, layer, "grain_b", [](std::int32_t r, std::int32_t c) { return Grain(r, c, 1); },
                  {"input_2", "input_4"});
    const char* squareLabels[] = {"square_1", "square_2", "square_3"};
    const char* squareInputs[] = {"input_5", "input_6", "input_7"};
    for (int k = 0; k < 3; ++k) {
        const std::int32_t left = kSquareColumns[k];
        AddLayerFrame(
            b, p, tick, layer, squareLabels[k],
            [left](std::int32_t r, std::int32_t c) { return SquareOnGrain(r, c, left); },
            {squareInputs[k]});
    }
    IBlock* frame = AddFrame(b, p, background, layer);

    IBlock* subtraction = b.Add(p, "base", "bg_brightness_cromaticity_distortion", "subtraction");
    b.SetInt(p, subtraction, "working_mode", kAuto);
    b.SetInt(p, subtraction, "training_set_size", kTrainingImages);
    // A relative folder name reads as relative to the patch.
    b.SetString(p, subtraction, "folder_name", ".");
    b.Link(p, frame, "output", subtraction, "video_stream");
    // Once the square reaches its last place, long after the training: the
    // statistics folder saved beside the patch.
    IBlock* last = b.Add(p, "base", "ThresholdCrossing", "last");
    b.SetInt(p, last, "Mode", kUpward);
    b.SetDouble(p, last, "Threshold", kLastStep - 0.5);
    b.Link(p, steps, "Output", last, "Input");
    b.LinkToParameter(p, last, "Output", subtraction, "save_training_data");

    IBlock* mask = b.Add(p, "base", "image_to_matrix", "mask");
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "background_subtraction_demo.txt");
    b.Link(p, subtraction, "foreground", mask, "input_image");
    b.Link(p, mask, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildBackgroundSubtractionDemo); }
