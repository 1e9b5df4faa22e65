// Builds the CPR example patch through the kernel library and saves it in
// the XML patch format: two sines of 16 samples a cycle, a quarter cycle
// apart, in buffers of four cycles; the generalised autocorrelation of each
// (RR(0.5, tau) for tau 1 to 10) and the CPR matrix of the two curves written
// to a text file beside the patch.
//
//   tick (every 100 ms) -> sine, cosine (AudioGenerator: 1600 samples per
//                          second, buffers of 64 samples, 100 Hz, phase 0
//                          and 0.25 cycles)
//                       -> rr_sine, rr_cosine (GeneralisedAutoCorrelation:
//                          epsilon 0.5, tau min 1, spread 10)
//                       -> cpr (CPRMatrix, 2 inputs)
//                       -> file ("cpr_demo.txt")
//
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevGestureProcessingSynchronization registered.
// Usage: qev_make_cpr_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "examples/sine_buffers.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 1000000;  // 100 ms in 100-ns ticks
constexpr examples::SineBuffers kSine = {1600, 64, 100.0};
constexpr double kEpsilon = 0.5;

IBlock* AddAutoCorrelation(examples::PatchBuilder& b, IPatch& p, const char* label)
{
    IBlock* rr = b.Add(p, "QevGP", "generalised_auto_correlation", label);
    b.SetDouble(p, rr, "epsilon", kEpsilon);
    return rr;
}

counted_ref<IPatch> BuildCprDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* sine = examples::AddSineBuffers(b, p, "sine", kSine);
    examples::SineBuffers quarter = kSine;
    quarter.phase = 0.25;
    IBlock* cosine = examples::AddSineBuffers(b, p, "cosine", quarter);
    IBlock* rrSine = AddAutoCorrelation(b, p, "rr_sine");
    IBlock* rrCosine = AddAutoCorrelation(b, p, "rr_cosine");
    IBlock* cpr = b.Add(p, "QevGP", "CorrelationsMatrix", "cpr");
    b.SetInt(p, cpr, "nInputs", 2);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "cpr_demo.txt");

    b.Link(p, tick, "bang", sine, "Input_Clock");
    b.Link(p, tick, "bang", cosine, "Input_Clock");
    b.Link(p, sine, "output_buffer", rrSine, "input");
    b.Link(p, cosine, "output_buffer", rrCosine, "input");
    b.Link(p, rrSine, "output_function_of_tau", cpr, "pin#1");
    b.Link(p, rrCosine, "output_function_of_tau", cpr, "pin#2");
    b.Link(p, cpr, "pin#1", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildCprDemo); }
