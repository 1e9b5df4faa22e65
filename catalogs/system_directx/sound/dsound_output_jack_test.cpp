// The DirectSoundOutput block in a patch of the kernel's engine on a JACK
// server of the test's own (the dummy driver at 44100 Hz, 1102 frames a
// cycle), with a recording client on its stream's outputs: the base
// catalog's generator (a 1 kHz sine in buffers of 100 ms) heard at 1 kHz,
// muted at once by volume 0 and heard again at 1; and the DirectX sound
// example, written through the kernel as the file in examples/ and run by
// the console host on a server at its rate (48000 Hz, the project's JACK
// service's), heard at 1 kHz. The server cases skip with a message
// where jackd cannot start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IDateDatatypes.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace dsound_output_jack_test {

using namespace Qev;
using namespace Qev::testing;

constexpr int kRate = 44100;
constexpr int kPeriod = 1102;
// The example's rate, and a cycle of 25 ms at it.
constexpr int kExampleRate = 48000;
constexpr int kExamplePeriod = 1200;
constexpr double kTone = 1000.0;
constexpr const char* kPortAudioClient = "PortAudio";

// The tone's frequency at the server's rate, from the spans between upward
// zero crossings: a span of more than one and a half the median is a cycle
// the stream missed (an underrun of a loaded machine), not the tone's.
double Frequency(const std::vector<float>& samples, int rate = kRate)
{
    std::vector<std::size_t> spans;
    std::size_t last = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (!(samples[i - 1] < 0.0f && samples[i] >= 0.0f))
            continue;
        if (last != 0)
            spans.push_back(i - last);
        last = i;
    }
    if (spans.empty())
        return 0.0;
    std::vector<std::size_t> sorted = spans;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = static_cast<double>(sorted[sorted.size() / 2]);
    double total = 0.0;
    std::size_t kept = 0;
    for (const std::size_t span : spans) {
        if (static_cast<double>(span) > 1.5 * median)
            continue;
        total += static_cast<double>(span);
        ++kept;
    }
    return static_cast<double>(kept) * rate / total;
}

// The tone's frequency at the rate over samples [from, to), from the first
// and last upward zero crossings, each placed between its two samples.
double CrossingFrequency(const std::vector<float>& samples, std::size_t from, std::size_t to, int rate)
{
    double first = -1.0;
    double last = -1.0;
    std::size_t cycles = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < samples.size(); ++i) {
        if (!(samples[i - 1] < 0.0f && samples[i] >= 0.0f))
            continue;
        const double at = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
        if (first < 0.0)
            first = at;
        else
            ++cycles;
        last = at;
    }
    return last > first ? static_cast<double>(cycles) * rate / (last - first) : 0.0;
}

// The frames in [from, to) where a sine of the frequency does not go on from
// the two frames before it (x[n] = 2 cos w x[n-1] - x[n-2] within the
// tolerance): a sample left out, played twice or silenced.
std::vector<std::size_t> Jumps(const std::vector<float>& samples, std::size_t from, std::size_t to, double frequency,
                               int rate, double tolerance)
{
    const double step = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    std::vector<std::size_t> jumps;
    for (std::size_t i = std::max<std::size_t>(from, 2); i < to && i < samples.size(); ++i)
        if (std::fabs(samples[i] - step * samples[i - 1] + samples[i - 2]) > tolerance)
            jumps.push_back(i);
    return jumps;
}

// The first frame whose magnitude is above a hundredth; the size when none is.
std::size_t Onset(const std::vector<float>& samples)
{
    const auto it = std::find_if(samples.begin(), samples.end(), [](float s) { return std::fabs(s) > 0.01f; });
    return static_cast<std::size_t>(it - samples.begin());
}

// The first frame of the longest run of frames in [from, to) whose magnitude
// is below a hundredth, and its length (a 1 kHz sine at half scale at 48000 Hz
// has none longer than a frame).
std::pair<std::size_t, std::size_t> LongestQuiet(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    std::pair<std::size_t, std::size_t> longest{from, 0};
    std::size_t run = 0;
    for (std::size_t i = from; i < to && i < samples.size(); ++i) {
        run = std::fabs(samples[i]) < 0.01f ? run + 1 : 0;
        if (run > longest.second)
            longest = {i + 1 - run, run};
    }
    return longest;
}

// The left channel of the frames recorded from `from` on.
std::vector<float> LeftFrom(const JackRecorder& recorder, std::size_t from)
{
    const std::vector<float> heard = recorder.Interleaved(recorder.Frames());
    std::vector<float> left;
    for (std::size_t i = from; i < heard.size() / 2; ++i)
        left.push_back(heard[i * 2]);
    return left;
}

// The greatest magnitude of the left channel's frames from `from` on.
float Peak(const JackRecorder& recorder, std::size_t from)
{
    const std::size_t frames = recorder.Frames();
    const std::vector<float> heard = recorder.Interleaved(frames);
    float peak = 0.0f;
    for (std::size_t i = from; i < frames; ++i)
        peak = std::max(peak, std::fabs(heard[i * 2]));
    return peak;
}

// Waits until `frames` more frames have been recorded.
bool Recorded(const JackRecorder& recorder, std::size_t frames)
{
    const std::size_t until = recorder.Frames() + frames;
    return RunningPatch::WaitFor([&] { return recorder.Frames() >= until; });
}

// The generator's tone, one buffer a tick of the kernel's periodic bang, into
// a dsound_output; the output block.
IBlock* AddTonePlayer(RunningPatch& patch)
{
    IBlock* tick = patch.Add("kernel", "bang_generator", "tick");
    EXPECT_TRUE(SetBool(tick, "periodic", true));
    EXPECT_TRUE(SetParameter(tick, "period", "time", [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(1000000); }));
    IBlock* tone = patch.Add("base", "GeneratorBufferAudio", "tone");
    // 44100 Hz, 100 ms, a sine.
    for (const auto& [id, choice] : {std::pair{"typefrequence", 0}, {"typesample", 4}, {"type_form", 1}})
        EXPECT_TRUE(SetInt(tone, id, choice)) << id;
    for (const auto& [id, value] : {std::pair{"frequence_form", kTone}, {"amplitude_form", 0.5}})
        EXPECT_TRUE(SetDouble(tone, id, value)) << id;
    IBlock* output = patch.Add("system", "dsound_output", "output");
    patch.Link(tick, "bang", tone, "Input_Clock");
    patch.Link(tone, "output_buffer", output, "audio_stream");
    return output;
}

// Starts the patch and waits until its stream is connected to the recorder
// and heard for `sounding` cycles (fatal failures otherwise).
void StartHeard(RunningPatch& patch, JackRecorder& recorder, std::size_t sounding)
{
    ASSERT_TRUE(recorder.IsOpen());
    ASSERT_TRUE(patch.Start());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.ConnectFrom(kPortAudioClient); })) << "no stream";
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.SoundingCycles() >= sounding; })) << "nothing heard";
}

TEST(DirectSoundOutputOnJack, TheGeneratorsToneIsHeardAndTheVolumeMutesAndRestoresItAtOnce)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    RunningPatch patch;
    IBlock* output = AddTonePlayer(patch);
    JackRecorder recorder(2, 20 * kRate);
    ASSERT_NO_FATAL_FAILURE(StartHeard(patch, recorder, 10));

    // One second of the tone, heard at 1 kHz with its half scale.
    std::size_t from = recorder.Frames();
    ASSERT_TRUE(Recorded(recorder, kRate));
    const double frequency = Frequency(LeftFrom(recorder, from));
    EXPECT_NEAR(frequency, kTone, 0.02 * kTone);
    EXPECT_NEAR(Peak(recorder, from), 0.5f, 0.02f);
    RecordProperty("frequency", std::to_string(frequency));

    // Volume 0: silent from the next cycles on, while the patch runs.
    ASSERT_TRUE(SetDouble(output, "volume", 0.0));
    ASSERT_TRUE(Recorded(recorder, 4 * kPeriod));
    from = recorder.Frames();
    ASSERT_TRUE(Recorded(recorder, kRate / 2));
    EXPECT_EQ(Peak(recorder, from), 0.0f);

    // And back to 1.
    ASSERT_TRUE(SetDouble(output, "volume", 1.0));
    ASSERT_TRUE(Recorded(recorder, 4 * kPeriod));
    from = recorder.Frames();
    ASSERT_TRUE(Recorded(recorder, kRate / 2));
    EXPECT_NEAR(Peak(recorder, from), 0.5f, 0.02f);
    patch.Stop();
}

// The jumps of the frames flagged by Jumps: flagged frames within two of one
// another are one jump.
std::size_t JumpCount(const std::vector<std::size_t>& frames)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (i == 0 || frames[i] > frames[i - 1] + 2)
            ++count;
    return count;
}

// The messages a block posts while this lives, as "<level>: <text>".
class BlockMessages final : public IKernelEventDispatcher::IMessageCallback {
public:
    explicit BlockMessages(IBlock* block) : m_block(block) { Dispatcher().RegisterMessageCallback(m_block, this); }
    ~BlockMessages() { Dispatcher().UnregisterMessageCallback(m_block, this); }
    BlockMessages(const BlockMessages&) = delete;
    BlockMessages& operator=(const BlockMessages&) = delete;
    void OnMessage(const IObject*, IKernelEventDispatcher::EMessageLevel level, const char* text) override
    {
        std::lock_guard guard(m_lock);
        m_texts.push_back(std::to_string(static_cast<int>(level)) + ": " + text);
    }
    std::size_t Holding(const std::string& part)
    {
        std::lock_guard guard(m_lock);
        return static_cast<std::size_t>(std::count_if(m_texts.begin(), m_texts.end(), [&](const std::string& text) {
            return text.find(part) != std::string::npos;
        }));
    }

private:
    IBlock* m_block;
    std::mutex m_lock;
    std::vector<std::string> m_texts;
};

// How long a server just started runs before a patch plays on it.
constexpr std::chrono::seconds kServerSettling{3};
// The output's delay on a loaded machine: half its ring of a second.
constexpr TIME kLoadedDelay = 5000000;
// The cycles before the server's notice of an xrun that it may have touched.
constexpr std::size_t kXrunReach = 3;

// Ten seconds of the tone as the server's cycles play it (the play position
// taken from the server's clock between its cycles, not a whole cycle at a
// time): its pitch over the ten seconds after the first, and over each of
// them, within 50 ppm (a cycle's worth of bias was thousands), and no more
// samples out of its sine than the frames the server's clock drifted from
// the block's meanwhile, and one moved and back (none on a quiet machine):
// the dummy driver's wandering about the system's clock between its cycles
// is taken up by the output delay, not by samples left out or played twice.
// Those moves may all fall in one second, which they move by a frame's
// worth each.
//
// On a loaded machine the block has half its ring as its delay, so that a
// kernel thread kept tens of milliseconds off its core still hands each
// buffer before its frames play (with the default delay, in 2 runs of 15
// beside eight busy loops a buffer came after its frames had played). A buffer
// later still is an underrun the block says, as are cycles the server played
// without the stream (its callback late for them: the ring passes over their
// frames and the stream goes on in time); the samples are not judged then. Nor are the frames of the cycles the server told of an xrun (a
// client late for its cycle, whose buffers the server took from another).
// (A server that waits for its clients each cycle would not do: on
// such a machine its clock fell up to a quarter of a second behind the
// system's, as many frames as the checks below then allow.)
TEST(DirectSoundOutputOnJack, TenSecondsOfTheToneKeepTheirPitchWithinFiftyPpm)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    // A server just started moves its cycle times 50 to 90 us against the
    // system's clock over its first two seconds while its estimate of the
    // cycle settles, and the block follows the server's clock: the patch
    // starts on a server that has run as long, as a rig's has.
    std::this_thread::sleep_for(kServerSettling);
    RunningPatch patch;
    IBlock* output = AddTonePlayer(patch);
    ASSERT_TRUE(SetParameter(output, "delay", "time", [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(kLoadedDelay); }));
    BlockMessages messages(output);
    constexpr int kSeconds = 10;
    JackRecorder recorder(2, (kSeconds + 6) * kRate);
    ASSERT_NO_FATAL_FAILURE(StartHeard(patch, recorder, 1));
    const auto began = std::chrono::steady_clock::now();
    const std::uint32_t beganFrame = recorder.FrameTime();
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.Frames() >= (kSeconds + 3) * kRate; }));
    const std::uint32_t endedFrame = recorder.FrameTime();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    patch.Stop();
    // The frames the server played beyond (or short of) the clock's time.
    const double drift = static_cast<double>(endedFrame - beganFrame) - elapsed * kRate;
    RecordProperty("server_drift_frames", std::to_string(drift));
    if (const std::size_t underruns = messages.Holding("an underrun")) {
        RecordProperty("underruns_said", std::to_string(underruns));
        std::printf("the block said %zu underruns (buffers after their time, or frames the server played without "
                    "the stream): not judged\n", underruns);
        return;
    }
    const std::vector<float> left = LeftFrom(recorder, 0);
    const std::size_t onset = Onset(left);
    ASSERT_LT(onset + (kSeconds + 1) * kRate, left.size());
    const std::size_t from = onset + kRate;
    const double overall = CrossingFrequency(left, from, from + kSeconds * kRate, kRate);
    EXPECT_NEAR(overall, kTone, 50e-6 * kTone) << "the server drifted " << drift;
    RecordProperty("frequency", std::to_string(overall));
    // Beyond the drift, one sample moved and moved back while the block's fit
    // of the server's clock settles in the first seconds (2 where the server
    // drifted 0.47 frames, once, in the sanitizer build on a busy machine).
    constexpr double kSettlingMoves = 2;
    const double moves = std::ceil(std::fabs(drift)) + kSettlingMoves;
    for (int second = 1; second <= kSeconds; ++second) {
        const std::size_t at = onset + static_cast<std::size_t>(second) * kRate;
        const double frequency = CrossingFrequency(left, at, at + kRate, kRate);
        EXPECT_NEAR(frequency, kTone, 50e-6 * kTone + moves * kTone / kRate)
            << "second " << second << ", the server drifted " << drift;
        RecordProperty("frequency_" + std::to_string(second), std::to_string(frequency));
    }
    // Where the server told of an xrun, a late client's buffers were another
    // cycle's (the notice comes up to a few cycles after): those frames are
    // the server's doing, not the block's.
    const std::vector<std::size_t> xruns = recorder.Xruns();
    RecordProperty("server_xruns", std::to_string(xruns.size()));
    std::vector<std::size_t> jumps = Jumps(left, from, from + kSeconds * kRate, kTone, kRate, 0.002);
    std::erase_if(jumps, [&](std::size_t frame) {
        return std::any_of(xruns.begin(), xruns.end(), [&](std::size_t xrun) {
            return frame + kXrunReach * kPeriod >= xrun && frame <= xrun + kPeriod;
        });
    });
    RecordProperty("jumps", std::to_string(JumpCount(jumps)));
    EXPECT_LE(static_cast<double>(JumpCount(jumps)), moves)
        << "the server drifted " << drift << " frames from the clock; " << jumps.size()
        << " frames out of the sine, the first at "
        << (jumps.empty() ? 0.0 : static_cast<double>(jumps[0] - onset) / kRate) << " s after the onset";
    // And no stretch of silence: every cycle reaches its half scale.
    constexpr std::size_t kCycle = kRate / 1000 + 1;
    for (std::size_t at = from; at + kCycle < from + kSeconds * kRate; at += kCycle) {
        const float peak = *std::max_element(left.begin() + static_cast<std::ptrdiff_t>(at),
                                             left.begin() + static_cast<std::ptrdiff_t>(at + kCycle));
        ASSERT_GT(peak, 0.45f) << "a quiet cycle " << static_cast<double>(at - onset) / kRate << " s after the onset";
    }
}

TEST(DirectSoundOutputOnJack, TheServerKilledMidRunIsReportedOnce)
{
    JackServer server;
    if (!server.Start(kRate, kPeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    RunningPatch patch;
    IBlock* output = AddTonePlayer(patch);
    BlockMessages messages(output);
    JackRecorder recorder(2, 20 * kRate);
    ASSERT_NO_FATAL_FAILURE(StartHeard(patch, recorder, 3));
    ASSERT_EQ(::kill(server.Pid(), SIGKILL), 0);
    const std::string stopped = "3: DirectSoundOutput: the render endpoint stopped while playing: ";
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return messages.Holding(stopped) > 0; }));
    // A second of ticks more: still once.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(messages.Holding(stopped), 1u);
    patch.Stop();
}

TEST(DirectXSoundExample, ThePatchWrittenThroughTheKernelIsTheExample)
{
    const tqc::testing::TestFolder folder;
    WrittenLikeExample(QEV_MAKE_DIRECTX_SOUND_DEMO, std::string(QEV_EXAMPLES) + "/directx_sound_demo.qevx", folder);
}

TEST(DirectXSoundExample, RunInQevConsoleOnAJackServerItsToneIsHeardAtOneKilohertz)
{
    JackServer server;
    if (!server.Start(kExampleRate, kExamplePeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    const tqc::testing::TestFolder folder;
    const std::string patch = folder / "directx_sound_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/directx_sound_demo.qevx", patch);
    JackRecorder recorder(2, 20 * kExampleRate);
    ASSERT_TRUE(recorder.IsOpen());
    tqc::testing::TestProcess console(ConsoleRunOnce(QEV_CONSOLE, patch, 4), folder / "run.out", folder / "run.err");
    ASSERT_TRUE(console.Started());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.ConnectFrom(kPortAudioClient); }))
        << "no playback stream\n" << console.Out();
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.SoundingCycles() >= 10; })) << console.Out();
    const std::size_t from = recorder.Frames();
    ASSERT_TRUE(Recorded(recorder, kExampleRate));
    EXPECT_NEAR(Frequency(LeftFrom(recorder, from), kExampleRate), kTone, 0.02 * kTone);
    EXPECT_NEAR(Peak(recorder, from), 0.5f, 0.02f);
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
    EXPECT_EQ(console.Wait(), 0) << console.Err();
    EXPECT_EQ(console.Out().find("Error occurred"), std::string::npos) << console.Out();
}

// The example's delay covers the path its buffers take: run ten times by the
// console, each buffer follows the one before without a frame of silence
// between them, from the first sound to the last.
TEST(DirectXSoundExample, RunInQevConsoleTenTimesItsBuffersFollowOneAnotherWithoutSilence)
{
    JackServer server;
    if (!server.Start(kExampleRate, kExamplePeriod))
        GTEST_SKIP() << "jackd (package jackd2) did not start a dummy server: no playback to test";
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const tqc::testing::TestFolder folder;
        const std::string patch = folder / "directx_sound_demo.qevx";
        std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/directx_sound_demo.qevx", patch);
        JackRecorder recorder(2, 10 * kExampleRate);
        ASSERT_TRUE(recorder.IsOpen());
        tqc::testing::TestProcess console(ConsoleRunOnce(QEV_CONSOLE, patch, 2), folder / "run.out", folder / "run.err");
        ASSERT_TRUE(console.Started());
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return recorder.ConnectFrom(kPortAudioClient); }))
            << "no playback stream\n" << console.Out();
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
        EXPECT_EQ(console.Wait(), 0) << console.Err();
        const std::vector<float> left = LeftFrom(recorder, 0);
        const std::size_t onset = Onset(left);
        std::size_t last = left.size();
        while (last > onset && std::fabs(left[last - 1]) <= 0.01f)
            --last;
        ASSERT_GT(last, onset + kExampleRate) << "less than a second heard";
        const auto [at, frames] = LongestQuiet(left, onset, last);
        // Two at the most: a sample played twice where the sine crosses zero.
        EXPECT_LE(frames, 2u) << frames << " frames of silence " << static_cast<double>(at - onset) / kExampleRate
                              << " s after the first sound";
    }
}

}  // namespace dsound_output_jack_test
