// Builds the I-CubeX example patch through the kernel library and saves it
// in the XML patch format: a microDig on COM3 connected, then started with
// channel 0 alone streamed every millisecond, each 16-sample column of
// channel 0 written to a text file beside the patch.
//
//   tick (bang generator, every 100 ms) -> count (Counter: real, 0 to 3)
//   count -> connect (ThresholdCrossing, upward at 0.5) -> digitizer.CONNECT
//   count -> start (ThresholdCrossing, upward at 2.5) -> digitizer.START
//   digitizer (MicroDig: port 3, BITMAP 1, INTERVAL 1) .output0 -> file
//         (doublematrix_to_file: "icubex_demo.txt")
//
// CONNECT takes the device about 1.2 s (the set-up and the reset with their
// pauses) and START 1 s more; the patch runs for about 4 s. The file then
// holds the last 16 samples of channel 0, 16 x 1: successive values of the
// device's ramp. The kernel folder must have QevBaseDatatypes, QevBase and
// QevICubeX registered, and COM3 placed on the device by the serial port
// table of the user's settings.
// Usage: qev_make_icubex_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 1000000;  // 100 ms in 100-ns ticks
constexpr std::int32_t kUpward = 1;
constexpr std::int32_t kChannelZero = 1;
constexpr std::int32_t kEveryMillisecond = 1;

counted_ref<IPatch> BuildICubeXDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* count = b.AddTickedCount(p, kTickPeriod, 0.0, 3.0);
    IBlock* connect = b.Add(p, "base", "ThresholdCrossing", "connect");
    b.SetInt(p, connect, "Mode", kUpward);
    b.SetDouble(p, connect, "Threshold", 0.5);
    IBlock* start = b.Add(p, "base", "ThresholdCrossing", "start");
    b.SetInt(p, start, "Mode", kUpward);
    b.SetDouble(p, start, "Threshold", 2.5);
    IBlock* digitizer = b.Add(p, "icubex", "MicroDig", "digitizer");
    b.SetString(p, digitizer, "device_name", "3");
    b.SetInt(p, digitizer, "BITMAP", kChannelZero);
    b.SetInt(p, digitizer, "INTERVAL", kEveryMillisecond);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "icubex_demo.txt");

    b.Link(p, count, "Output", connect, "Input");
    b.Link(p, count, "Output", start, "Input");
    b.LinkToParameter(p, connect, "Output", digitizer, "CONNECT");
    b.LinkToParameter(p, start, "Output", digitizer, "START");
    b.Link(p, digitizer, "output0", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildICubeXDemo); }
