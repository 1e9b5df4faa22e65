// Builds the message-broker example patch through the kernel library and
// saves it in the XML patch format: a counter's doubles sent by an
// ActiveMQSender as map messages (item "x") to a topic, received in the same
// patch by an ActiveMQReceiver and written as a 1 x 1 matrix to a text file
// beside the patch.
//
//   tick (every 10 ms) -> count (Counter: real, bounded, 1 to 4 by 1)
//                      -> send (ActiveMQSender: feature "x", Double)
//   recv (ActiveMQReceiver: feature "x", Double) -> cell (Matrix Composer: 1 x 1)
//                      -> file ("broker_demo.txt")
//
// Both blocks reach the broker's STOMP connector at 127.0.0.1:61613 (the
// gallery test puts the port of its broker in a copy). Once the count has
// reached 4 the file holds [4].
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevSystem registered.
// Usage: qev_make_broker_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 100000;  // 10 ms in 100-ns ticks
constexpr double kFirst = 1.0;
constexpr double kLast = 4.0;
constexpr std::int32_t kByRow = 0;
constexpr std::int32_t kStompPort = 61613;
constexpr const char* kTopic = "Qevra broker demo";

counted_ref<IPatch> BuildBrokerDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* count = b.AddTickedCount(p, kTickPeriod, kFirst, kLast);
    IBlock* send = b.Add(p, "system", "ActiveMQSender", "send");
    b.SetInt(p, send, "ActiveMQSenderPort", kStompPort);
    b.SetString(p, send, "ActiveMQSenderTopic", kTopic);
    b.SetString(p, send, "ActiveMQSenderFeatureId1", "x");
    IBlock* recv = b.Add(p, "system", "ActiveMQReceiver", "recv");
    b.SetInt(p, recv, "ActiveMQReceiverPort", kStompPort);
    b.SetString(p, recv, "ActiveMQReceiverTopic", kTopic);
    b.SetString(p, recv, "ActiveMQReceiverFeatureId1", "x");
    IBlock* cell = b.Add(p, "base", "Matrix Composer", "cell");
    b.SetInt(p, cell, "mode", kByRow);
    b.SetInt(p, cell, "Rows", 1);
    b.SetInt(p, cell, "Columns", 1);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "broker_demo.txt");

    b.Link(p, count, "Output", send, "ActiveMQSenderInput1");
    b.Link(p, recv, "ActiveMQReciverOutput1", cell, "input_00");
    b.Link(p, cell, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildBrokerDemo); }
