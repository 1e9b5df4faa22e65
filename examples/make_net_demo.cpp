// Builds the patch-to-patch network example through the kernel library and
// saves it in the XML patch format: a counter's values sent by a NetSender on
// a loopback port, received in the same patch by a NetReceiver and written as
// a 1 x 1 matrix to a text file beside the patch.
//
//   tick (every 10 ms) -> count (Counter: real, bounded, 1 to 4 by 1)
//                      -> send (NetSender: TCP Port 41133)
//   recv (NetReceiver: Host 127.0.0.1, TCP Port 41133) -> cell (Matrix
//                      Composer: 1 x 1) -> file ("net_demo.txt")
//   send's sync-out -> recv's sync-in
//
// The receiver connects when the patch starts, once the sender listens (the
// sync link places it after the sender; two blocks that no link orders are
// taken in no particular order), learns from the sender that
// the values are doubles and retypes its output; once the count has reached
// 4 the file holds [4]. (The gallery test puts a free port in a copy.)
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevSystem registered.
// Usage: qev_make_net_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 100000;  // 10 ms in 100-ns ticks
constexpr double kFirst = 1.0;
constexpr double kLast = 4.0;
constexpr std::int32_t kByRow = 0;
constexpr std::int32_t kPort = 41133;

counted_ref<IPatch> BuildNetDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* count = b.AddTickedCount(p, kTickPeriod, kFirst, kLast);
    IBlock* send = b.Add(p, "system", "net_sender", "send");
    b.SetInt(p, send, "TCP Port", kPort);
    IBlock* recv = b.Add(p, "system", "net_receiver", "recv");
    b.SetString(p, recv, "Host", "127.0.0.1");
    b.SetInt(p, recv, "TCP Port", kPort);
    IBlock* cell = b.Add(p, "base", "Matrix Composer", "cell");
    b.SetInt(p, cell, "mode", kByRow);
    b.SetInt(p, cell, "Rows", 1);
    b.SetInt(p, cell, "Columns", 1);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "net_demo.txt");

    b.Link(p, count, "Output", send, "input_data");
    // The receiver connects at its Init: the sender must be listening by then.
    b.LinkSync(p, send, recv);
    b.Link(p, recv, "output_data", cell, "input_00");
    b.Link(p, cell, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildNetDemo); }
