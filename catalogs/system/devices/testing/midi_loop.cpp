#include "catalogs/system/devices/testing/midi_loop.h"

#include <jack/jack.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "common/media/sound_libraries.h"

namespace Qev::system::testing {

namespace {

constexpr int kJackRate = 48000;
// JACK MIDI moves once a cycle (5.3 ms); a cycle the dummy driver runs late
// on a busy machine loses what it carried, so the cycle is not made shorter.
constexpr int kJackPeriod = 256;

// Whether a jackd program is on the PATH (a server without it would be
// waited for in vain).
bool HasJackd()
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/jackd").c_str(), X_OK) == 0)
            return true;
    return false;
}

}  // namespace

MidiLoop::~MidiLoop()
{
    m_sink.reset();
    m_source.reset();
    if (m_xrunWatch)
        media::CloseJackClient(m_xrunWatch);
    m_jack.Stop();
}

bool MidiLoop::Start(std::string& why, Server server)
{
    m_onJack = MachineMidiApi() == RtMidi::UNIX_JACK;
    if (m_onJack && server == Server::kRunning && !std::getenv("JACK_DEFAULT_SERVER")) {
        why = "no ALSA sequencer (/dev/snd/seq) and no JACK server named (JACK_DEFAULT_SERVER is not set)";
        return false;
    }
    if (m_onJack && server == Server::kOwn && (!HasJackd() || !m_jack.Start(kJackRate, kJackPeriod))) {
        why = "no ALSA sequencer (/dev/snd/seq) and jackd (package jackd2) did not start a dummy server";
        return false;
    }
    if (m_onJack) {
        m_xrunWatch = media::OpenJackClient("qevra xruns");
        if (m_xrunWatch)
            jack_on_shutdown(m_xrunWatch, &MidiLoop::ShutDown, this);
        if (m_xrunWatch &&
            (jack_set_xrun_callback(m_xrunWatch, &MidiLoop::CountXrun, this) != 0 || jack_activate(m_xrunWatch) != 0)) {
            media::CloseJackClient(m_xrunWatch);
            m_xrunWatch = nullptr;
        }
        if (!m_xrunWatch) {
            why = "no JACK client to watch the server's xruns";
            return false;
        }
    }
    std::string error;
    m_source = MakeMidiOutClient(kSource, error);
    if (m_source)
        m_sink = MakeMidiInClient(kSink, error);
    if (!m_source || !m_sink) {
        why = "no MIDI client: " + error;
        return false;
    }
    try {
        m_sink->ignoreTypes(false, false, false);
        m_sink->setCallback(&MidiLoop::Heard, this);
        m_source->openVirtualPort("out");
        m_sink->openVirtualPort("in");
    } catch (const RtMidiError& e) {
        why = "no virtual ports: " + e.getMessage();
        return false;
    }
    return true;
}

void MidiLoop::Send(const std::vector<std::uint8_t>& message) { m_source->sendMessage(message.data(), message.size()); }

void MidiLoop::Heard(double, std::vector<unsigned char>* message, void* data)
{
    auto& loop = *static_cast<MidiLoop*>(data);
    const Clock::time_point now = Clock::now();
    {
        std::lock_guard guard(loop.m_lock);
        loop.m_received.push_back({*message, now});
    }
    loop.m_arrived.notify_all();
}

std::vector<MidiLoop::Arrival> MidiLoop::Received()
{
    std::lock_guard guard(m_lock);
    return m_received;
}

std::size_t MidiLoop::ReceivedCount()
{
    std::lock_guard guard(m_lock);
    return m_received.size();
}

void MidiLoop::ClearReceived()
{
    std::lock_guard guard(m_lock);
    m_received.clear();
}

std::size_t MidiLoop::ReceivedInOrder(std::size_t from,
                                      const std::function<std::vector<std::uint8_t>(std::size_t)>& expected)
{
    std::lock_guard guard(m_lock);
    std::size_t index = from;
    while (index < m_received.size() && m_received[index].bytes == expected(index))
        ++index;
    return index;
}

void MidiLoop::TruncateReceived(std::size_t count)
{
    std::lock_guard guard(m_lock);
    if (m_received.size() > count)
        m_received.resize(count);
}

int MidiLoop::CountXrun(void* loop)
{
    static_cast<MidiLoop*>(loop)->m_xruns.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

void MidiLoop::ShutDown(void* loop) { static_cast<MidiLoop*>(loop)->m_shutDown.store(true, std::memory_order_release); }

bool MidiLoop::WaitForReceived(std::size_t count, double seconds)
{
    std::unique_lock guard(m_lock);
    return m_arrived.wait_for(guard, std::chrono::duration<double>(seconds),
                              [&] { return m_received.size() >= count; });
}

bool MidiLoop::Deliver(const Delivery& delivery, std::string& why, double seconds)
{
    using namespace std::chrono_literals;
    for (int sending = 1;; ++sending) {
        const std::size_t xruns = Xruns();
        delivery.send();
        const Clock::time_point limit =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        std::size_t heard = delivery.heard();
        Clock::time_point grown = Clock::now();
        // Until all have come, or the time is up; after an xrun, until nothing
        // has come for a second: what the late cycles still held has come by then.
        while (heard < delivery.expected) {
            const Clock::time_point now = Clock::now();
            if (now > limit || (Xruns() != xruns && now - grown >= 1s))
                break;
            std::this_thread::sleep_for(2ms);
            if (const std::size_t count = delivery.heard(); count != heard) {
                heard = count;
                grown = Clock::now();
            }
        }
        if (heard >= delivery.expected)
            return true;
        std::ostringstream text;
        text << heard << " of " << delivery.expected << " arrived at sending " << sending;
        if (Xruns() == xruns) {
            text << " within " << seconds << " s, and "
                 << (m_onJack ? "the JACK server reported no xrun meanwhile" : "no JACK server lost them")
                 << ": the loss is not the server's. " << Describe();
            why = text.str();
            return false;
        }
        if (sending > kMostResent) {
            text << ", lost in the JACK server's xruns at each of " << sending << " sendings. " << Describe();
            why = text.str();
            return false;
        }
        std::cout << text.str() << ", with " << Xruns() - xruns << " xruns of the JACK server meanwhile: sent again\n";
        delivery.forget();
    }
}

std::string MidiLoop::Describe()
{
    if (!m_onJack)
        return "MIDI through the ALSA sequencer.";
    std::ostringstream text;
    text << "JACK server " << m_jack.Name() << ": " << Xruns() << " xruns since the loop started";
    if (m_shutDown.load(std::memory_order_acquire)) {
        text << "; it shut the loop's xrun watch out (it ended, or dropped the client)";
    } else {
        std::set<std::string> clients;
        if (const char** ports = jack_get_ports(m_xrunWatch, nullptr, nullptr, 0)) {
            for (std::size_t i = 0; ports[i]; ++i) {
                const std::string port = ports[i];
                clients.insert(port.substr(0, port.find(':')));
            }
            jack_free(ports);
        }
        for (const char* client : {kSource, kSink})
            if (!clients.contains(client))
                text << "; the ports of \"" << client << "\" are gone: the server dropped that client";
        text << "; clients with ports:";
        for (const std::string& client : clients)
            text << " \"" << client << "\"";
    }
    text << ". The end of the server's log (" << m_jack.LogPath() << "):\n" << m_jack.LogTail(20);
    return text.str();
}

int PortIndex(RtMidi& client, const std::string& text)
{
    const unsigned count = client.getPortCount();
    for (unsigned index = 0; index < count; ++index)
        if (client.getPortName(index).find(text) != std::string::npos)
            return static_cast<int>(index);
    return -1;
}

bool BareRelay::Open(std::string& error)
{
    m_in = MakeMidiInClient("bare relay in", error);
    m_out = m_in ? MakeMidiOutClient("bare relay out", error) : nullptr;
    if (!m_in || !m_out)
        return false;
    try {
        m_in->ignoreTypes(false, false, false);
        m_in->setCallback(&BareRelay::Relay, this);
        // Each port is looked up just before it opens: an opened port of the
        // relay's own moves the others in the lists.
        const int to = PortIndex(*m_out, MidiLoop::kSink);
        if (to < 0) {
            error = "the loop's sink is not listed";
            return false;
        }
        m_out->openPort(static_cast<unsigned>(to));
        const int from = PortIndex(*m_in, MidiLoop::kSource);
        if (from < 0) {
            error = "the loop's source is not listed";
            return false;
        }
        m_in->openPort(static_cast<unsigned>(from));
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return false;
    }
    return true;
}

BareRelay::~BareRelay()
{
    if (m_in)
        m_in->closePort();
    if (m_out)
        m_out->closePort();
}

void BareRelay::Relay(double, std::vector<unsigned char>* message, void* data)
{
    static_cast<BareRelay*>(data)->m_out->sendMessage(message->data(), message->size());
}

}  // namespace Qev::system::testing
