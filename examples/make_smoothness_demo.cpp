// Builds the smoothness example patch through the kernel library and saves it
// in the XML patch format: a slow sine from the audio generator (one cycle
// per buffer of 64 samples) as the 1-channel movement of three smoothness
// index blocks, the index, the curvature and the velocity of each buffer
// gathered into a row written to a text file beside the patch.
//
//   tick (every 100 ms) -> tone (AudioGenerator: 1600 samples per second,
//                          buffers of 64 samples, sine 25 Hz, amplitude 1)
//   tone -> index (SmoothnessIndex: Smoothness Index, buffers of 2 values)
//        -> curvature (SmoothnessIndex: Curvature)
//        -> velocity (SmoothnessIndex: Velocity)
//   index, curvature, velocity -> row (Matrix Composer: all items at once,
//                                 1 x 3) -> file ("smoothness_demo.txt")
//
// Every buffer holds the same cycle, so from the second buffer on the index
// is its upper limit 100; the curvature and the velocity are those of the
// cubic fitted over the 15 samples 48 .. 62 of the cycle, at sample 55.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevGestureProcessing registered.
// Usage: qev_make_smoothness_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "examples/sine_buffers.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 1000000;  // 100 ms in 100-ns ticks
constexpr examples::SineBuffers kSine = {1600, 64, 25.0};
constexpr std::int32_t kBufferLength = 2;
constexpr std::int32_t kAllItems = 2;
constexpr const char* kLabels[] = {"index", "curvature", "velocity"};
constexpr const char* kComposerInputs[] = {"input_00", "input_01", "input_02"};
constexpr std::int32_t kOutputs = 3;

counted_ref<IPatch> BuildSmoothnessDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* tone = examples::AddSineBuffers(b, p, "tone", kSine);
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kAllItems);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", kOutputs);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "smoothness_demo.txt");

    b.Link(p, tick, "bang", tone, "Input_Clock");
    for (std::int32_t i = 0; i < kOutputs; ++i) {
        IBlock* smoothness = b.Add(p, "QevGP", "smoothnessindex", kLabels[i]);
        b.SetInt(p, smoothness, "stdlength", kBufferLength);
        b.SetInt(p, smoothness, "outputtype", i);
        b.Link(p, tone, "output_buffer", smoothness, "input");
        b.Link(p, smoothness, "output", row, kComposerInputs[i]);
    }
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildSmoothnessDemo); }
