#pragma once
// The machine's MIDI system for the tests and the benchmark of the MIDI
// devices and blocks: the ALSA sequencer where it is there, else a JACK
// server of the loop's own (the dummy driver); and a client of the test's
// own with two virtual ports, "qevra source" (an output whose messages the
// system's MIDI inputs can read) and "qevra sink" (an input that records
// what the system's MIDI outputs send, with the arrival times). On JACK the
// loop also counts the server's xruns: a cycle the server ran late loses the
// MIDI it carried; Deliver sends again what was lost so.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "catalogs/system/devices/rtmidi_api.h"

namespace Qev::system::testing {

using Clock = std::chrono::steady_clock;

class MidiLoop {
public:
    static constexpr const char* kSource = "qevra source";
    static constexpr const char* kSink = "qevra sink";

    ~MidiLoop();
    // The MIDI system and the two ports; false with the reason when there is
    // neither a sequencer nor a JACK server to be had, or the ports fail.
    // Off the sequencer the ports are on a JACK server of the loop's own, or
    // (kRunning) on the one JACK_DEFAULT_SERVER names, which the caller runs.
    enum class Server { kOwn, kRunning };
    bool Start(std::string& why, Server server = Server::kOwn);
    bool OnJack() const { return m_onJack; }

    // One message out of the source port.
    void Send(const std::vector<std::uint8_t>& message);
    // The messages the sink has received, and the times they came.
    struct Arrival {
        std::vector<std::uint8_t> bytes;
        Clock::time_point at;
    };
    std::vector<Arrival> Received();
    std::size_t ReceivedCount();
    void ClearReceived();
    // Forgets the messages received after the first `count`.
    void TruncateReceived(std::size_t count);
    // `from` and the count of the messages received after the first `from`
    // that are, one by one, those that `expected` gives for their index (the
    // run of them that came in order).
    std::size_t ReceivedInOrder(std::size_t from,
                                const std::function<std::vector<std::uint8_t>(std::size_t)>& expected);
    // Waits up to `seconds` for the sink to have received `count` messages.
    bool WaitForReceived(std::size_t count, double seconds);

    // The xruns the JACK server has reported since Start (0 off JACK).
    std::size_t Xruns() const { return m_xruns.load(std::memory_order_acquire); }

    // Messages sent through the MIDI system and what tells that they came:
    // `send` sends them all once; `heard` is how many have arrived where they
    // go (the loop's sink, a device's callback); `expected` is the count once
    // all have; `forget` drops what a sending that lost some left there,
    // before they are sent again.
    struct Delivery {
        std::function<void()> send;
        std::function<std::size_t()> heard;
        std::size_t expected = 1;
        std::function<void()> forget = [] {};
    };
    // Sends and waits up to `seconds` until all have arrived. When the JACK
    // server reports an xrun meanwhile (a late cycle loses the MIDI it
    // carried), the wait ends once nothing has come for a second, and what
    // is missing then is sent again (after `forget`), kMostResent times at
    // most. A loss without an xrun (or off JACK) is not sent again. False
    // when they did not all arrive, with what came, whether there were
    // xruns, and the JACK server's state (Describe) in `why`.
    static constexpr int kMostResent = 4;
    bool Deliver(const Delivery& delivery, std::string& why, double seconds = 20.0);

    // On JACK: whether the server shut the loop's clients out (its xrun
    // watch told of a shutdown, or the ports of "qevra source" and "qevra
    // sink" are gone from the server), the clients the server still has
    // ports of, its xruns, and the end of its log. Off JACK: that the
    // sequencer is used.
    std::string Describe();

private:
    static void Heard(double, std::vector<unsigned char>* message, void* loop);
    static int CountXrun(void* loop);
    static void ShutDown(void* loop);

    Qev::testing::JackServer m_jack;
    bool m_onJack = false;
    jack_client_t* m_xrunWatch = nullptr;
    std::atomic<std::size_t> m_xruns{0};
    std::atomic<bool> m_shutDown{false};
    std::unique_ptr<RtMidiOut> m_source;
    std::unique_ptr<RtMidiIn> m_sink;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<Arrival> m_received;
};

// The index of the first port whose name holds the text in the client's
// list; -1 when none does.
int PortIndex(RtMidi& client, const std::string& text);

// A relay of bare RtMidi clients: every message the input port receives is
// sent at once on the output port, from RtMidi's callback.
class BareRelay {
public:
    // False with RtMidi's text when a port cannot be opened.
    bool Open(std::string& error);
    ~BareRelay();

private:
    static void Relay(double, std::vector<unsigned char>* message, void* relay);

    std::unique_ptr<RtMidiIn> m_in;
    std::unique_ptr<RtMidiOut> m_out;
};

}  // namespace Qev::system::testing
