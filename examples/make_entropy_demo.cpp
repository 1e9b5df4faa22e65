// Builds the entropy example patch through the kernel library and saves it
// in the XML patch format: a sine of 16 samples a cycle, four cycles per
// buffer, coarse grained by 2 and its sample entropy written to a text file
// beside the patch.
//
//   tick (every 100 ms) -> tone (AudioGenerator: 1600 samples per second,
//                          buffers of 64 samples, sine 100 Hz, amplitude 1)
//                       -> coarse (CoarseGraining: factor 2)
//                       -> entropy (SampleEntropy: m 2, r 0.2, normalised)
//                       -> file ("entropy_demo.txt")
//
// The 1 x 1 matrix in the file is the sample entropy at template length 1 of
// the 32 means of the sine's sample pairs, normalised.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevGestureProcessing registered.
// Usage: qev_make_entropy_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "examples/sine_buffers.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 1000000;  // 100 ms in 100-ns ticks
constexpr examples::SineBuffers kSine = {1600, 64, 100.0};
constexpr std::int32_t kFactor = 2;
constexpr std::int32_t kM = 2;
constexpr double kR = 0.2;

counted_ref<IPatch> BuildEntropyDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* tone = examples::AddSineBuffers(b, p, "tone", kSine);
    IBlock* coarse = b.Add(p, "QevGP", "coarsegraining", "coarse");
    b.SetInt(p, coarse, "coarsegrainingfactor", kFactor);
    IBlock* entropy = b.Add(p, "QevGP", "sampleentropy", "entropy");
    b.SetInt(p, entropy, "sampleentropym", kM);
    b.SetDouble(p, entropy, "sampleentropyr", kR);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "entropy_demo.txt");

    b.Link(p, tick, "bang", tone, "Input_Clock");
    b.Link(p, tone, "output_buffer", coarse, "coarsegraininginput");
    b.Link(p, coarse, "coarsegrainingoutput", entropy, "sampleentropyinput");
    b.Link(p, entropy, "sampleentropyoutput", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildEntropyDemo); }
