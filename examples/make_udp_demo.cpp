// Builds the UDP example through the kernel library and saves it in the XML
// patch format: a count sent as text by a UdpClient to a loopback port,
// received in the same patch by a UdpServer, and the strings received joined.
//
//   tick (every 10 ms) -> count (Counter: integer, bounded, 1 to 4 by 1)
//                      -> text (FormatIntAsString) -> send (UdpClient:
//                         Host 127.0.0.1, UDP Port 41177, Type String)
//   recv (UdpServer: UDP Port 41177, Type String) -> lines
//                      (ConcatenateStringsToMultipleLines: the last 4)
//                      -> join (ReplaceString: line feeds by ";")
//
// Each count travels as its digits and a NUL in one datagram; once the count
// has reached 4, join holds "1;2;3;4" (or "2;3;4" when the count written at
// the patch's start goes out before the server listens).
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseStrings and
// QevSystem registered.
// Usage: qev_make_udp_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 100000;  // 10 ms in 100-ns ticks
constexpr std::int32_t kInteger = 0;
constexpr std::int32_t kBounded = 1;
constexpr std::int32_t kFirst = 1;
constexpr std::int32_t kLast = 4;
constexpr std::int32_t kPort = 41177;
constexpr std::int32_t kString = 0;
constexpr std::int32_t kLines = 4;

counted_ref<IPatch> BuildUdpDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* count = b.Add(p, "base", "Counter", "count");
    b.SetInt(p, count, "Type", kInteger);
    b.SetInt(p, count, "TypeCounter", kBounded);
    b.SetInt(p, count, "Begin", kFirst);
    b.SetInt(p, count, "Step", 1);
    b.SetInt(p, count, "End", kLast);
    IBlock* text = b.Add(p, "base", "format_int_as_string", "text");
    IBlock* send = b.Add(p, "system", "client_upd", "send");
    b.SetString(p, send, "Host", "127.0.0.1");
    b.SetInt(p, send, "UDP Port", kPort);
    b.SetInt(p, send, "Type", kString);
    IBlock* recv = b.Add(p, "system", "server_udp", "recv");
    b.SetInt(p, recv, "UDP Port", kPort);
    b.SetInt(p, recv, "Type", kString);
    IBlock* lines = b.Add(p, "base", "concatenate_strings_to_multiple_lines", "lines");
    b.SetInt(p, lines, "first_character", kLines);
    IBlock* join = b.Add(p, "base", "replace_string", "join");
    b.SetString(p, join, "find", "\n");
    b.SetString(p, join, "replace_with", ";");

    b.Link(p, tick, "bang", count, "Input");
    b.Link(p, count, "Output", text, "input");
    b.Link(p, text, "output", send, "input_data");
    b.Link(p, recv, "output_data", lines, "input_string");
    b.Link(p, lines, "output_string", join, "input_string");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildUdpDemo); }
