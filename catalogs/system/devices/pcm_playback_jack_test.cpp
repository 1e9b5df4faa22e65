// The PortAudio playback layer on a JACK server of the test's own (the dummy
// driver at 48000 Hz, 1024 frames a cycle) with a recording client: written
// buffers are played in order, each told back once after it was played, with
// silence between; openings the layer refuses; streams closed one after
// another beside a running one while the server's graph changes; the server
// going away is told once and refuses later writes. The cases skip with a message where jackd
// cannot start.
#include <jack/jack.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "common/media/jack_client_close.h"
#include "catalogs/system/devices/pcm_playback.h"

namespace {

using namespace Qev::system;
using Qev::testing::JackRecorder;
using Qev::testing::JackServer;

constexpr int kRate = 48000;
constexpr int kPeriod = 1024;
constexpr int kFrames = 1920;
constexpr const char* kPortAudioClient = "PortAudio";

class Sink final : public IPlaybackSink {
public:
    void OnPlayed(const void* data) override
    {
        std::lock_guard guard(m_lock);
        m_played.push_back(data);
    }
    void OnPlaybackStopped(const std::string& reason) override
    {
        std::lock_guard guard(m_lock);
        m_stops.push_back(reason);
    }
    std::vector<const void*> Played()
    {
        std::lock_guard guard(m_lock);
        return m_played;
    }
    std::vector<std::string> Stops()
    {
        std::lock_guard guard(m_lock);
        return m_stops;
    }

private:
    std::mutex m_lock;
    std::vector<const void*> m_played;
    std::vector<std::string> m_stops;
};

// Waits for the condition, 20 s at most: a machine whose cores are all busy
// may run the server's cycles and the stream's thread late.
template <class Condition>
bool WaitFor(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

CaptureFormat Mono16(std::int32_t rate = kRate) { return CaptureFormat{rate, kFrames, 1, kCapture16BitsSigned, 2}; }

// The runs of equal non-silent samples, as (value, length).
std::vector<std::pair<float, std::size_t>> SoundingRuns(const std::vector<float>& samples)
{
    std::vector<std::pair<float, std::size_t>> runs;
    for (float sample : samples) {
        if (sample == 0.0f)
            continue;
        if (!runs.empty() && std::fabs(runs.back().first - sample) < 1e-6f)
            ++runs.back().second;
        else
            runs.emplace_back(sample, 1);
    }
    return runs;
}

class PlaybackOnJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_server.Start(kRate, kPeriod))
            GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    }

    JackServer m_server;
    Sink m_sink;
};

TEST_F(PlaybackOnJack, WrittenBuffersArePlayedInOrderAndEachIsToldBackOnce)
{
    JackRecorder recorder(1, static_cast<std::size_t>(kRate) * 5);
    ASSERT_TRUE(recorder.IsOpen());
    std::unique_ptr<IPlaybackStream> stream = MakePortAudioPlayback()->Open(0, Mono16(), &m_sink);
    ASSERT_TRUE(recorder.ConnectFrom(kPortAudioClient));
    ASSERT_TRUE(WaitFor([&] { return recorder.Frames() > 2u * kPeriod; })) << "nothing recorded";

    // Four buffers, each of one value of its own.
    std::vector<std::vector<std::int16_t>> buffers;
    for (int k = 1; k <= 4; ++k)
        buffers.emplace_back(kFrames, static_cast<std::int16_t>(1000 * k));
    std::vector<const void*> written;
    for (const auto& buffer : buffers) {
        ASSERT_TRUE(stream->Write(buffer.data()));
        written.push_back(buffer.data());
    }
    ASSERT_TRUE(WaitFor([&] { return m_sink.Played().size() == written.size(); })) << m_sink.Played().size();
    EXPECT_EQ(m_sink.Played(), written);
    // The last buffer was taken by PortAudio when it was told back: a few
    // cycles more reach the recorder.
    const std::size_t after = recorder.Frames() + 4u * kPeriod;
    ASSERT_TRUE(WaitFor([&] { return recorder.Frames() >= after; }));
    const auto runs = SoundingRuns(recorder.Interleaved(recorder.Frames()));
    ASSERT_EQ(runs.size(), buffers.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        EXPECT_NEAR(runs[k].first, 1000.0f * static_cast<float>(k + 1) / 32768.0f, 1e-4f) << k;
        EXPECT_EQ(runs[k].second, static_cast<std::size_t>(kFrames)) << k;
    }
    stream.reset();
    EXPECT_EQ(m_sink.Played().size(), written.size()) << "nothing more once closed";
    EXPECT_TRUE(m_sink.Stops().empty());
}

// An opening the layer refuses: the device index and the rate, and its text.
struct Refusal {
    std::int32_t index;
    std::int32_t rate;
    const char* text;
};

class PlaybackRefusal : public PlaybackOnJack, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PlaybackRefusal, ThrowsTheLayersText)
{
    try {
        MakePortAudioPlayback()->Open(GetParam().index, Mono16(GetParam().rate), &m_sink);
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(Openings, PlaybackRefusal,
                         ::testing::Values(Refusal{7, kRate, "Invalid device"},
                                           Refusal{-1, kRate, "Invalid device"},
                                           Refusal{0, 44100, "Invalid sample rate"}));

// Streams opened and closed one after another beside a stream that keeps the
// process's client open, while another client of the server connects and
// disconnects its own ports without a pause: each change has the server tell
// every client of new latencies, which the JACK library handles on the
// client's notification thread by going over the client's ports. A stream
// that closes leaves its port on the client, disconnected, for the
// next one (a port taken off the client while that thread went over them
// crashed the process now and then: one run in four of the sweep of the
// system catalog's first shard in the sanitizer build); the client's ports
// go when its last stream does.
TEST_F(PlaybackOnJack, StreamsClosedBesideAnotherWhileTheServerChangesLeaveTheirPortsToTheNext)
{
    JackRecorder recorder(1, 0);
    ASSERT_TRUE(recorder.IsOpen());
    jack_client_t* changer = jack_client_open("qev_latency_changer", JackNoStartServer, nullptr);
    ASSERT_NE(changer, nullptr);
    jack_port_t* out = jack_port_register(changer, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_port_t* in = jack_port_register(changer, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ASSERT_TRUE(out && in);
    ASSERT_EQ(jack_activate(changer), 0);
    const std::string from = jack_port_name(out);
    const std::string to = jack_port_name(in);
    std::atomic<bool> changing{true};
    std::atomic<int> changes{0};
    std::thread changes_thread([&] {
        while (changing.load()) {
            jack_connect(changer, from.c_str(), to.c_str());
            jack_disconnect(changer, from.c_str(), to.c_str());
            changes.fetch_add(1);
        }
    });

    std::unique_ptr<IPlaybackStream> kept = MakePortAudioPlayback()->Open(0, Mono16(), &m_sink);
    constexpr int kClosings = 30;
    for (int i = 0; i < kClosings; ++i) {
        std::unique_ptr<IPlaybackStream> stream = MakePortAudioPlayback()->Open(0, Mono16(), &m_sink);
        const std::vector<std::int16_t> buffer(kFrames, 1000);
        EXPECT_TRUE(stream->Write(buffer.data())) << i;
        stream.reset();
        // The closed stream's port waits for the next: never more than two.
        ASSERT_EQ(recorder.OutputsOf(kPortAudioClient), 2u) << i;
    }
    changing = false;
    changes_thread.join();
    EXPECT_GT(changes.load(), kClosings) << "the server changed less often than the streams closed";
    EXPECT_TRUE(m_sink.Stops().empty());
    kept.reset();
    EXPECT_EQ(recorder.OutputsOf(kPortAudioClient), 0u) << "the last stream closed the client";
    jack_deactivate(changer);
    Qev::media::CloseJackClient(changer);
}

// Last of the cases: the stream a dead server leaves behind stays in the
// process's JACK client.
TEST_F(PlaybackOnJack, AServerGoneIsToldOnceAndLaterWritesAreRefused)
{
    std::unique_ptr<IPlaybackStream> stream = MakePortAudioPlayback()->Open(0, Mono16(), &m_sink);
    m_server.Stop();
    ASSERT_TRUE(WaitFor([&] { return !m_sink.Stops().empty(); })) << "the stop was not told";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_sink.Stops(), std::vector<std::string>{"the JACK server went away"});
    const std::vector<std::int16_t> buffer(kFrames, 1000);
    EXPECT_FALSE(stream->Write(buffer.data()));
    const auto before = std::chrono::steady_clock::now();
    stream.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10)) << "closes without hanging";
}

}  // namespace
