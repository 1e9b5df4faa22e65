#pragma once
// A JACK server of a test's own on the dummy driver (no sound card, no
// real-time scheduling), and a JACK client that records what another
// client's outputs play: what the sound tests and the benchmark of the audio
// output compare with what they fed.
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace Qev::testing {

class JackServer {
public:
    // How long the server waits for a late client before it goes on without
    // it (jackd -t): JACK's default of half a second is short on a machine
    // whose cores are all busy, where a client's thread may wait that long
    // for a core.
    static constexpr int kClientTimeoutMs = 5000;

    // Starts `jackd --no-realtime -t <kClientTimeoutMs> -n <name> -d dummy
    // -r <rate> -p <period>`, points JACK_DEFAULT_SERVER at it
    // (JACK_NO_START_SERVER=1: no client starts a server of its own), and
    // waits until PortAudio lists its device, or (kClient) until a client of
    // a name of this process's own opens on it (at most 20 s; a server that
    // ends at once because the machine runs as many as JACK allows is started
    // again as others end, 120 s at the most). false when the server did not
    // come up. (PortAudio's client has one name in every
    // process: its openings wait on one another across processes, where many
    // processes open clients at once.) The server's output goes to LogPath(): a file
    // <name>.log in the folder QEV_JACK_LOGS names, which is kept (the test
    // services' folder, see scripts/services.sh), else a file of the
    // temporary folder that Stop removes.
    // kSynchronous (jackd -S) makes each cycle wait for its clients (up to
    // kClientTimeoutMs) where the asynchronous server goes on without a late
    // one and gives its connections the buffers of another cycle: a test that
    // reads a client's stream whole, through a loop of its ports, on a machine
    // whose cores are all busy.
    enum class Ready { kPortAudioDevice, kClient };
    enum class Graph { kAsynchronous, kSynchronous };
    bool Start(int rate, int period, Ready ready = Ready::kPortAudioDevice, Graph graph = Graph::kAsynchronous);
    // Ends the server by its process id (TERM, then KILL after five seconds).
    // Before each start and after each end, what servers of the user whose
    // process is gone left in /dev/shm (their registry entries, segments,
    // semaphores and sockets) is freed, so that a killed or crashed run does
    // not use JACK's few server entries up for the next (FreeLeftovers).
    void Stop();
    // Ends the server as Stop does, leaving what it and its clients left in
    // /dev/shm for the test to look at (the next Stop frees it).
    void End();

    // scripts/jack_cleanup.py, its report added to `log` (none: dropped);
    // whether it ran and succeeded.
    static bool FreeLeftovers(const std::string& log = "");
    ~JackServer() { Stop(); }

    // The files of the server's in /dev/shm (its sockets "jack_<name>_...",
    // its clients' semaphores "jack_sem.<uid>_<name>_<client>"), and, of
    // those, the clients whose semaphores are there (whose names begin with
    // `prefix`): after a Stop, what the server and its clients left behind.
    std::vector<std::string> Files() const;
    std::vector<std::string> ClientsLeft(const std::string& prefix = "") const;
    // Removes the server's files left after a Stop (its own run's only).
    void RemoveFilesLeft() const;

    const std::string& Name() const { return m_name; }
    pid_t Pid() const { return m_pid; }
    const std::string& LogPath() const { return m_log; }
    // The last `lines` lines of the server's output so far.
    std::string LogTail(std::size_t lines) const;

    // How long a start waits for a server slot where the machine runs as
    // many JACK servers as it can.
    static constexpr double kCrowdedSeconds = 120.0;

private:
    static constexpr double kReadySeconds = 20.0;
    bool Spawn(int rate, int period, Graph graph);
    bool WaitReady(Ready ready) const;
    bool Answers(double seconds) const;

    std::string m_name;
    std::string m_log;
    bool m_logKept = false;
    pid_t m_pid = -1;
    bool m_ended = false;  // ended, its leftovers not freed yet
};

// Waits up to `seconds` until PortAudio (initialised afresh for each look)
// has a default output device; whether it has.
bool PortAudioHasOutputDevice(double seconds);

// A client of the server named by JACK_DEFAULT_SERVER with one input per
// channel, recording up to `capacity` frames (0: none, the cycles are only
// counted) from the moment it is connected.
class JackRecorder {
public:
    JackRecorder(int channels, std::size_t capacity);
    ~JackRecorder();
    JackRecorder(const JackRecorder&) = delete;
    JackRecorder& operator=(const JackRecorder&) = delete;

    bool IsOpen() const { return m_client != nullptr; }
    // Connects the outputs of the first client whose name starts with
    // `client` (its output i to input i) and waits until the server runs
    // the connections (20 s at most); false when there is none, or they do
    // not take effect.
    bool ConnectFrom(const std::string& client);
    // Whether every input is joined to some output now (a client that went
    // away leaves them unjoined).
    bool IsConnected() const;
    // The number of outputs of the first client whose name starts with `client`.
    std::size_t OutputsOf(const std::string& client) const;
    // Frames recorded so far (the process callback's count).
    std::size_t Frames() const { return m_frames.load(std::memory_order_acquire); }
    // The first `frames` recorded frames, interleaved.
    std::vector<float> Interleaved(std::size_t frames) const;
    // The number of server cycles seen since the recorder was made, and of
    // those, once connected, in which the first input was not silent.
    std::size_t Cycles() const { return m_cycles.load(std::memory_order_acquire); }
    // The server's frame time now (its estimate between cycles), wrapping
    // at 2^32 frames.
    std::uint32_t FrameTime() const;
    std::size_t SoundingCycles() const { return m_sounding.load(std::memory_order_acquire); }
    // The frames recorded when the server told its clients of an xrun (a
    // client not done within its cycle, whose buffers the asynchronous
    // server gave another cycle's: the recording there is not what was
    // played), in order, from the first recorded frame on.
    std::vector<std::size_t> Xruns() const;

private:
    static int Process(unsigned frames, void* recorder);
    static int Xrun(void* recorder);

    jack_client_t* m_client = nullptr;
    std::vector<jack_port_t*> m_ports;
    std::vector<std::vector<float>> m_channels;
    std::atomic<bool> m_recording{false};
    std::atomic<std::size_t> m_frames{0};
    std::atomic<std::size_t> m_cycles{0};
    std::atomic<std::size_t> m_sounding{0};
    mutable std::mutex m_xrunLock;
    std::vector<std::size_t> m_xruns;
};

// A client of the server named by JACK_DEFAULT_SERVER with one output that
// plays a sine of the frequency and amplitude, from its making to its end,
// into the inputs it is connected to.
class JackTone {
public:
    JackTone(double frequency, float amplitude);
    ~JackTone();
    JackTone(const JackTone&) = delete;
    JackTone& operator=(const JackTone&) = delete;

    bool IsOpen() const { return m_client != nullptr; }
    // Connects the output to every input of the first client whose name
    // starts with `client` and waits until the server runs the connections
    // (20 s at most); false when it has none, or they do not take effect.
    bool ConnectTo(const std::string& client);

private:
    static int Process(unsigned frames, void* tone);

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    double m_step = 0.0;  // radians a frame
    double m_phase = 0.0;
    float m_amplitude;
};

}  // namespace Qev::testing
