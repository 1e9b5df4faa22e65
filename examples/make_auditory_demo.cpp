// Builds the auditory model example patch through the kernel library and
// saves it in the XML patch format: a 1 kHz sine at 22050 Hz split by the
// 64-band gammatone filter bank, its cochleogram (each band rectified, times
// 10) written to a text file beside the patch.
//
//   tick (every 23 ms) -> tone (AudioGenerator: 22050 Hz, 512 samples, sine
//                         1000 Hz, amplitude 0.5)
//                      -> bank (FilterBank: Gammatone - bands: 64)
//                      -> cochleogram (Cochleogram: gain 10)
//                      -> file ("auditory_demo.txt")
//
// The 64 x 512 matrix in the file holds the bands of the last buffer, highest
// centre frequency first; the rows of the bands about 1 kHz carry the most.
//
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevAuditory registered.
// Usage: qev_make_auditory_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "examples/sine_buffers.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 230000;  // 23 ms in 100-ns ticks, about a buffer's length
constexpr examples::SineBuffers kSine = {22050, 512, 1000.0};
constexpr double kAmplitude = 0.5;
constexpr std::int32_t kGammatone64 = 1;

counted_ref<IPatch> BuildAuditoryDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* tone = examples::AddSineBuffers(b, p, "tone", kSine);
    b.SetDouble(p, tone, "amplitude_form", kAmplitude);
    IBlock* bank = b.Add(p, "base", "filter_bank", "bank");
    b.SetInt(p, bank, "filter", kGammatone64);
    IBlock* cochleogram = b.Add(p, "base", "cochleogram", "cochleogram");
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "auditory_demo.txt");

    b.Link(p, tick, "bang", tone, "Input_Clock");
    b.Link(p, tone, "output_buffer", bank, "input_buffer");
    b.Link(p, bank, "output_buffer", cochleogram, "input_buffer");
    b.Link(p, cochleogram, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildAuditoryDemo); }
