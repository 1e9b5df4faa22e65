// The threads of the block as they meet while the simulated microDig streams
// at 1 kHz: the link's reader pushing messages into the parser and the frame
// ring (dropping input while stopped), a consumer taking 16 frames at a time,
// and a control thread starting and stopping as the block does (rings
// emptied on the reader's thread; a start takes the stream again only once
// the reader has seen the device acknowledge the start's reset: the device
// handles what it is sent in its own time, and a stop's stream-off messages,
// channel by channel, leave data messages of fewer channels before it).
// Every frame taken is one message whole of every channel: channel 5 is
// channel 0 plus 500 in the simulator's ramp. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "catalogs/icubex/microdig_link.h"
#include "catalogs/icubex/microdig_protocol.h"
#include "catalogs/icubex/testing/simulated_microdig.h"

namespace microdig_streaming_test {

using namespace Qev::icubex;
using Qev::icubex::testing::SimulatedMicroDig;

class Receiver final : public CMicroDigLink::Sink, public MessageListener {
public:
    void OnBytes(const std::uint8_t* bytes, std::size_t count) override
    {
        std::size_t done = 0;
        while (done < count) {
            if (stopped.load()) {
                acks.Push(bytes + done, count - done);
                parser.Clear();
                return;
            }
            done += parser.PushMessage(bytes + done, count - done, frames, *this);
        }
    }
    void OnReset() override
    {
        parser.Clear();
        frames.Discard();
    }
    void OnReaderEnded(bool) override {}
    void OnStatus(std::uint8_t) override {}
    void OnBattery(std::uint8_t) override {}
    void OnResetAck() override { acks.Note(); }

    MicroDigParser parser;
    ResetAckWatch acks;
    FrameRing frames;
    std::atomic<bool> stopped{false};
};

void Send(CMicroDigLink& link, const Bytes& bytes) { EXPECT_TRUE(link.Send(bytes.data(), bytes.size())); }

TEST(MicroDigStreaming, StartAndStopWhileStreamingNeverMixFrames)
{
    SimulatedMicroDig device;
    ASSERT_TRUE(device.IsOpen());
    Receiver receiver;
    CMicroDigLink link;
    std::string error;
    ASSERT_TRUE(link.Open(device.Path(), receiver, error)) << error;
    std::atomic<bool> done{false};
    std::atomic<int> handed{0};
    std::atomic<int> broken{0};
    std::thread consumer([&] {
        Frame frames[16];
        while (!done) {
            if (!receiver.frames.Take(frames, 16)) {
                if (receiver.stopped.load())
                    receiver.frames.DropWaiting();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            ++handed;
            for (const Frame& f : frames)
                if (f.values[5] != (f.values[0] + 500) % 1024)
                    ++broken;
        }
    });
    for (int round = 0; round < 4; ++round) {
        const std::uint64_t acknowledged = receiver.acks.Count();
        Send(link, {kSystemReset});
        if (!receiver.acks.WaitPast(acknowledged, 20000)) {
            ADD_FAILURE() << "round " << round << ": the device did not acknowledge the reset";
            break;
        }
        link.RunReset();
        Send(link, IntervalMessage(1));
        for (int c = 0; c < kChannelCount; ++c) {
            Send(link, StreamMessage(c, true));
            Send(link, ResolutionMessage(c));
        }
        receiver.stopped = false;
        const int before = handed.load();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (handed.load() < before + 3 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        receiver.stopped = true;
        link.RunReset();
        for (int c = 0; c < kChannelCount; ++c)
            Send(link, StreamMessage(c, false));
    }
    done = true;
    consumer.join();
    link.Close();
    EXPECT_GE(handed.load(), 12);
    EXPECT_EQ(broken.load(), 0);
}

}  // namespace microdig_streaming_test
