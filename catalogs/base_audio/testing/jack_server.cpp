#include "catalogs/base_audio/testing/jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <portaudio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/files/programs.h"
#include "common/media/sound_libraries.h"

namespace Qev::testing {

namespace {

using Clock = std::chrono::steady_clock;

bool WaitForExit(pid_t pid, double seconds)
{
    const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended == -1 && errno == ECHILD))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < limit);
    return false;
}

// Waits until each port has at least `count` connections in the graph the
// server runs, 20 s at most. A connection made takes effect at the server's
// next switch of graphs, which waits for the clients that run late (up to the
// server's client timeout): what a client plays before then is not heard.
bool WaitConnected(const std::vector<jack_port_t*>& ports, int count)
{
    const auto limit = Clock::now() + std::chrono::seconds(20);
    const auto connected = [&](jack_port_t* port) { return jack_port_connected(port) >= count; };
    while (!std::all_of(ports.begin(), ports.end(), connected)) {
        if (Clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Connects the ports; a connection that an earlier look made (one that saw
// only some of a client's ports, registered one after the other) counts.
bool Connect(jack_client_t* client, const char* from, const char* to)
{
    const int result = jack_connect(client, from, to);
    return result == 0 || result == EEXIST;
}

}  // namespace

bool PortAudioHasOutputDevice(double seconds)
{
    const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        if (media::StartPortAudio() == paNoError) {
            const bool found = Pa_GetDefaultOutputDevice() != paNoDevice;
            media::StopPortAudio();
            if (found)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < limit);
    return false;
}

bool JackServer::FreeLeftovers(const std::string& log)
{
    tqc::ProgramOptions options;
    options.err = log.empty() ? tqc::ProgramStream::kDiscard : tqc::ProgramStream::kAppend;
    options.errFile = log;
    return tqc::RunProgram({"python3", QEV_JACK_CLEANUP_SCRIPT}, options) == 0;
}

bool JackServer::Start(int rate, int period, Ready ready, Graph graph)
{
    Stop();
    m_name = "qev_test_" + std::to_string(getpid());
    const char* logs = std::getenv("QEV_JACK_LOGS");
    m_logKept = logs && *logs;
    if (m_logKept) {
        m_log = std::string(logs) + "/" + m_name + ".log";
    } else {
        const char* temporary = std::getenv("TMPDIR");
        m_log = std::string(temporary && *temporary ? temporary : "/tmp") + "/" + m_name + ".jackd.log";
    }
    // JACK runs a few servers on a machine at the most: a server that ends
    // at once because as many are running ("Too many servers already
    // active") is started again once one of the others is gone, for
    // kCrowdedSeconds at the most.
    const auto crowdedLimit = Clock::now() + std::chrono::duration<double>(kCrowdedSeconds);
    std::mt19937 random(static_cast<unsigned>(getpid()));
    for (;;) {
        FreeLeftovers(m_log);
        const std::size_t logged = LogTail(1000000).size();
        if (!Spawn(rate, period, graph))
            return false;
        if (WaitReady(ready))
            return true;
        const bool crowded = LogTail(1000000).substr(logged).find("Too many servers") != std::string::npos;
        Stop();
        if (!crowded || Clock::now() > crowdedLimit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 800));
    }
}

bool JackServer::Spawn(int rate, int period, Graph graph)
{
    const std::string timeoutText = std::to_string(kClientTimeoutMs);
    const std::string rateText = std::to_string(rate);
    const std::string periodText = std::to_string(period);
    m_pid = fork();
    if (m_pid == 0) {
        // The server ends with the test (a test ended by its time-out would
        // leave it running, holding one of JACK's few server entries).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The server's output stays out of the test's: in its log, added to
        // what the servers of this process wrote before.
        const int null = open("/dev/null", O_RDWR);
        int log = open(m_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log < 0)
            log = null;
        if (null >= 0)
            dup2(null, 0);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        if (graph == Graph::kSynchronous)
            execlp("jackd", "jackd", "--no-realtime", "-S", "-t", timeoutText.c_str(), "-n", m_name.c_str(), "-d",
                   "dummy", "-r", rateText.c_str(), "-p", periodText.c_str(), static_cast<char*>(nullptr));
        else
            execlp("jackd", "jackd", "--no-realtime", "-t", timeoutText.c_str(), "-n", m_name.c_str(), "-d", "dummy",
                   "-r", rateText.c_str(), "-p", periodText.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_pid < 0)
        return false;
    setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    return true;
}

// Until the server answers as `ready` says, kReadySeconds at the most, or
// its process ended.
bool JackServer::WaitReady(Ready ready) const
{
    const auto limit = Clock::now() + std::chrono::duration<double>(kReadySeconds);
    do {
        if (ready == Ready::kPortAudioDevice ? PortAudioHasOutputDevice(0) : Answers(0))
            return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < limit);
    return false;
}

bool JackServer::Answers(double seconds) const
{
    // A client name of this process alone: no other process opens it, on
    // this server or another, so its opening takes no lock.
    const std::string client = "qev_ready_" + std::to_string(getpid());
    const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        if (jack_client_t* opened = jack_client_open(
                client.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackServerName), nullptr,
                m_name.c_str())) {
            media::CloseJackClient(opened);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < limit);
    return false;
}

void JackServer::End()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    if (!WaitForExit(m_pid, 5.0)) {
        kill(m_pid, SIGKILL);
        WaitForExit(m_pid, 5.0);
    }
    m_pid = -1;
    m_ended = true;
}

void JackServer::Stop()
{
    End();
    if (!m_ended)
        return;
    m_ended = false;
    FreeLeftovers(m_logKept ? m_log : "");
    if (!m_logKept)
        unlink(m_log.c_str());
}

std::vector<std::string> JackServer::Files() const
{
    std::vector<std::string> files;
    if (m_name.empty())
        return files;
    const std::string semaphore = "jack_sem." + std::to_string(getuid()) + "_" + m_name + "_";
    const std::string socket = "jack_" + m_name + "_";
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", failed)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(semaphore) || name.starts_with(socket))
            files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> JackServer::ClientsLeft(const std::string& prefix) const
{
    const std::string semaphore = "jack_sem." + std::to_string(getuid()) + "_" + m_name + "_";
    std::vector<std::string> clients;
    for (const std::string& file : Files())
        if (file.starts_with(semaphore + prefix))
            clients.push_back(file.substr(semaphore.size()));
    return clients;
}

void JackServer::RemoveFilesLeft() const
{
    if (m_pid > 0)
        return;
    for (const std::string& file : Files())
        unlink(("/dev/shm/" + file).c_str());
}

std::string JackServer::LogTail(std::size_t lines) const
{
    std::ifstream file(m_log);
    std::deque<std::string> last;
    for (std::string line; std::getline(file, line);) {
        last.push_back(line);
        if (last.size() > lines)
            last.pop_front();
    }
    std::string text;
    for (const std::string& line : last)
        text += line + "\n";
    return text;
}

JackRecorder::JackRecorder(int channels, std::size_t capacity)
    : m_channels(static_cast<std::size_t>(channels), std::vector<float>(capacity))
{
    m_client = media::OpenJackClient("qev_recorder");
    if (!m_client)
        return;
    for (int c = 0; c < channels; ++c) {
        const std::string name = "in_" + std::to_string(c);
        m_ports.push_back(jack_port_register(m_client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    }
    jack_set_process_callback(m_client, &JackRecorder::Process, this);
    jack_set_xrun_callback(m_client, &JackRecorder::Xrun, this);
    if (jack_activate(m_client) != 0) {
        media::CloseJackClient(m_client);
        m_client = nullptr;
    }
}

JackRecorder::~JackRecorder()
{
    if (m_client) {
        jack_deactivate(m_client);
        media::CloseJackClient(m_client);
    }
}

bool JackRecorder::ConnectFrom(const std::string& client)
{
    if (!m_client)
        return false;
    const char** outputs = jack_get_ports(m_client, ("^" + client).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (!outputs)
        return false;
    std::size_t count = 0;
    bool connected = true;
    for (; outputs[count] && count < m_ports.size(); ++count)
        connected = Connect(m_client, outputs[count], jack_port_name(m_ports[count])) && connected;
    jack_free(outputs);
    connected = connected && count == m_ports.size() && WaitConnected(m_ports, 1);
    m_recording.store(connected, std::memory_order_release);
    return connected;
}

bool JackRecorder::IsConnected() const
{
    if (!m_client || m_ports.empty())
        return false;
    for (jack_port_t* port : m_ports)
        if (jack_port_connected(port) <= 0)
            return false;
    return true;
}

std::size_t JackRecorder::OutputsOf(const std::string& client) const
{
    if (!m_client)
        return 0;
    const char** outputs = jack_get_ports(m_client, ("^" + client).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    std::size_t count = 0;
    while (outputs && outputs[count])
        ++count;
    if (outputs)
        jack_free(outputs);
    return count;
}

std::uint32_t JackRecorder::FrameTime() const { return m_client ? jack_frame_time(m_client) : 0; }

int JackRecorder::Process(unsigned frames, void* data)
{
    auto& recorder = *static_cast<JackRecorder*>(data);
    recorder.m_cycles.fetch_add(1, std::memory_order_acq_rel);
    if (!recorder.m_recording.load(std::memory_order_acquire))
        return 0;
    const std::size_t start = recorder.m_frames.load(std::memory_order_relaxed);
    const std::size_t capacity = recorder.m_channels.empty() ? 0 : recorder.m_channels[0].size();
    const std::size_t count = std::min<std::size_t>(frames, capacity - std::min(capacity, start));
    for (std::size_t c = 0; c < recorder.m_ports.size(); ++c) {
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(recorder.m_ports[c], frames));
        if (c == 0 && std::any_of(samples, samples + frames, [](float x) { return x != 0.0f; }))
            recorder.m_sounding.fetch_add(1, std::memory_order_acq_rel);
        std::copy(samples, samples + count, recorder.m_channels[c].begin() + static_cast<std::ptrdiff_t>(start));
    }
    recorder.m_frames.store(start + count, std::memory_order_release);
    return 0;
}

int JackRecorder::Xrun(void* data)
{
    auto& recorder = *static_cast<JackRecorder*>(data);
    const std::lock_guard guard(recorder.m_xrunLock);
    recorder.m_xruns.push_back(recorder.m_frames.load(std::memory_order_acquire));
    return 0;
}

std::vector<std::size_t> JackRecorder::Xruns() const
{
    const std::lock_guard guard(m_xrunLock);
    return m_xruns;
}

std::vector<float> JackRecorder::Interleaved(std::size_t frames) const
{
    frames = std::min(frames, Frames());
    std::vector<float> samples(frames * m_channels.size());
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < m_channels.size(); ++c)
            samples[f * m_channels.size() + c] = m_channels[c][f];
    return samples;
}

JackTone::JackTone(double frequency, float amplitude) : m_amplitude(amplitude)
{
    m_client = media::OpenJackClient("qev_tone");
    if (!m_client)
        return;
    m_step = 2.0 * std::numbers::pi * frequency / static_cast<double>(jack_get_sample_rate(m_client));
    m_port = jack_port_register(m_client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(m_client, &JackTone::Process, this);
    if (!m_port || jack_activate(m_client) != 0) {
        media::CloseJackClient(m_client);
        m_client = nullptr;
    }
}

JackTone::~JackTone()
{
    if (m_client) {
        jack_deactivate(m_client);
        media::CloseJackClient(m_client);
    }
}

bool JackTone::ConnectTo(const std::string& client)
{
    if (!m_client)
        return false;
    const char** inputs = jack_get_ports(m_client, ("^" + client).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
    if (!inputs)
        return false;
    bool connected = inputs[0] != nullptr;
    int count = 0;
    for (; inputs[count]; ++count)
        connected = Connect(m_client, jack_port_name(m_port), inputs[count]) && connected;
    jack_free(inputs);
    return connected && WaitConnected({m_port}, count);
}

int JackTone::Process(unsigned frames, void* data)
{
    auto& tone = *static_cast<JackTone*>(data);
    auto* samples = static_cast<float*>(jack_port_get_buffer(tone.m_port, frames));
    for (unsigned f = 0; f < frames; ++f) {
        samples[f] = tone.m_amplitude * static_cast<float>(std::sin(tone.m_phase));
        tone.m_phase = std::fmod(tone.m_phase + tone.m_step, 2.0 * std::numbers::pi);
    }
    return 0;
}

}  // namespace Qev::testing
