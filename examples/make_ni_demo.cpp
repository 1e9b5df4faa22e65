// Builds the National Instruments example patch through the kernel library
// and saves it in the XML patch format: two analog inputs of a USB-6210
// acquired in buffers of 1000 samples at 10 kHz, the mean of each channel of
// a buffer written to a text file beside the patch.
//
//   daq (USB6210: RSE, 2 channels on AI-0 and AI-1, 10000 Hz, 1000 samples)
//     -> mean (statistical_operation: mean, 1 x 2)
//     -> file (doublematrix_to_file: "ni_demo.txt")
//
// With the simulated device (QEV_NIDAQ_SIMULATED=1) sample k of input p is
// 0.1 (p + 1) + 0.01 (k mod 10) volts, so each buffer's means are 0.145 and
// 0.245. The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath
// and QevNationalInstruments registered.
// Usage: qev_make_ni_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kRSE = 1;
constexpr std::int32_t kMean = 2;

counted_ref<IPatch> BuildNIDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* daq = b.Add(p, "NationalInstruments", "USB6210", "daq");
    b.SetInt(p, daq, "Terminal Configuration", kRSE);
    b.SetInt(p, daq, "Number of channels", 2);
    b.SetInt(p, daq, "ChannelPort_1", 0);
    b.SetInt(p, daq, "ChannelPort_2", 1);
    b.SetDouble(p, daq, "Sample Frequency", 10000.0);
    b.SetInt(p, daq, "Number of samples", 1000);

    IBlock* mean = b.Add(p, "base", "statistical_operation", "mean");
    b.SetInt(p, mean, "Type", kMean);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "ni_demo.txt");

    b.Link(p, daq, "output_data", mean, "Input Buffer ");
    b.Link(p, mean, "Result", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildNIDemo); }
