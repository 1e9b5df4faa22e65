// The ASIO device over a JACK server of the test's own (the dummy driver at
// 48000 Hz, 256-frame periods): the device's playback ports joined to its
// capture ports with libjack, a 1 kHz tone written through the queues comes
// back on the input; a rate the server does not run at is refused.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "common/media/jack_client_close.h"
#include "catalogs/steinberg/device/testing/device_fixture.h"
#include "sdk/testing/catalog_kernel.h"

namespace asio_jack_test {

using namespace Qev;
using namespace Qev::steinberg;
using namespace Qev::steinberg::testing;

constexpr int kRate = 48000;
constexpr int kPeriod = 256;

class JackDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new Qev::testing::JackServer;
        // A synchronous server: the tone's loop through the device's ports is
        // whole however late the machine runs the device's thread (the
        // asynchronous one goes on without a late client, and its ports then
        // carry another cycle's buffer).
        using Server = Qev::testing::JackServer;
        if (!server->Start(kRate, kPeriod, Server::Ready::kPortAudioDevice, Server::Graph::kSynchronous)) {
            skipped = "jackd did not start: " + server->LogTail(5);
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << skipped;
    }
    static std::string DeviceID() { return "jack:" + server->Name(); }

    static inline Qev::testing::JackServer* server = nullptr;
    static inline std::string skipped;
};

TEST_F(JackDevice, ARateTheServerDoesNotRunAtIsRefused)
{
    auto device = MakeDevice(DeviceID());
    device->SetSampleRate(44100);
    EXPECT_EQ(OpenError(*device, false),
              "Initialization of ASIO device 'JACK (" + server->Name() +
                  ")' failed: ASIO::canSampleRate(44100) failed, error=-995; the device takes " +
                  std::to_string(kRate) + " Hz\n");
    device->Close(false);
}

TEST_F(JackDevice, AToneWrittenComesBackThroughTheLoop)
{
    auto device = MakeDevice(DeviceID());
    device->SetSampleRate(kRate);
    ASSERT_EQ(OpenError(*device, false), "");
    ASSERT_EQ(OpenError(*device, true), "");
    EXPECT_EQ(device->GetBufferSize(), kPeriod);
    const std::int32_t channels = device->GetInputChannelCount();
    ASSERT_GE(channels, 1);

    // Our playback ports into our capture ports.
    jack_status_t status{};
    jack_client_t* patcher = jack_client_open("asio_test_patcher", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                              &status, server->Name().c_str());
    ASSERT_NE(patcher, nullptr);
    ASSERT_EQ(jack_connect(patcher, "QevSteinberg:out_1", "QevSteinberg:in_1"), 0);
    jack_port_t* in = jack_port_by_name(patcher, "QevSteinberg:in_1");
    ASSERT_NE(in, nullptr);
    // The connection takes effect at the server's next graph switch.
    const auto connected = [&] { return jack_port_connected_to(in, "QevSteinberg:out_1") != 0; };
    ASSERT_TRUE(Qev::testing::RunningPatch::WaitFor(connected));

    CountingRequest request;
    device->SetActivationRequest(&request);
    ASSERT_TRUE(Qev::testing::RunningPatch::WaitFor([&] { return request.count.load() >= 4; }));

    // Everything captured so far is silence; drop it, then queue the tone.
    auto read = MakeAudio(channels, kPeriod, kRate);
    while (device->ReadAudio(read.get())) {
    }
    const int drained = request.count.load();
    constexpr int kBuffers = 60;
    auto tone = MakeAudio(1, kBuffers * kPeriod, kRate);
    for (int i = 0; i < kBuffers * kPeriod; ++i)
        Series(*tone).GetChannelData(0)[i] = 0.5 * std::sin(2 * std::numbers::pi * 1000.0 * i / kRate);
    device->WriteAudio(tone.get());
    // Callbacks that came while the tone was being queued (each adds a
    // captured buffer before the one in which the tone starts to play).
    const int between = request.count.load() - drained;

    std::vector<double> heard;
    const auto enough = [&] {
        while (device->ReadAudio(read.get())) {
            const double* samples = Series(*read).GetChannelData(0);
            heard.insert(heard.end(), samples, samples + kPeriod);
        }
        return heard.size() >= static_cast<std::size_t>((kBuffers + 8) * kPeriod);
    };
    ASSERT_TRUE(Qev::testing::RunningPatch::WaitFor(enough));
    device->SetActivationRequest(nullptr);
    Qev::media::CloseJackClient(patcher);
    // Neither queue was full: the tone's 60 buffers are within the output's
    // bound, and the captured ones were read as they came.
    std::int64_t droppedOutput = 0, droppedInput = 0;
    device->DroppedOutputBuffers(&droppedOutput);
    device->DroppedInputBuffers(&droppedInput);
    EXPECT_EQ(droppedOutput, 0);
    EXPECT_EQ(droppedInput, 0);
    device->Close(false);
    device->Close(true);

    // The onset, in whole buffers after the last buffer drained. The first
    // tone buffer plays in one of the callbacks that came while it was being
    // queued, or the next one; JACK runs a client's own output into its own
    // input one period later.
    std::size_t onset = 0;
    while (onset < heard.size() && std::abs(heard[onset]) < 1e-3)
        ++onset;
    ASSERT_LT(onset, heard.size()) << "no tone came back";
    const long buffers = static_cast<long>(onset / kPeriod);
    EXPECT_GE(buffers, 1);
    // One more for a callback between the last read and the count.
    EXPECT_LE(buffers, 2 + between) << between << " callbacks while queuing";
    std::printf("tone back %ld buffer(s) after the drain, %d callback(s) while queuing, at sample %zu of its buffer\n",
                buffers, between, onset % kPeriod);

    // Its frequency over 40 buffers from the onset: rising zero crossings.
    const std::size_t span = 40 * kPeriod;
    ASSERT_LE(onset + span, heard.size());
    int rising = 0;
    for (std::size_t i = onset + 1; i < onset + span; ++i)
        if (heard[i - 1] < 0 && heard[i] >= 0)
            ++rising;
    const double frequency = rising * static_cast<double>(kRate) / static_cast<double>(span);
    EXPECT_NEAR(frequency, 1000.0, 10.0);
    double peak = 0;
    for (std::size_t i = onset; i < onset + span; ++i)
        peak = std::max(peak, std::abs(heard[i]));
    EXPECT_NEAR(peak, 0.5, 0.01);
}

}  // namespace asio_jack_test
