// The MIDI layer over RtMidi (midi_ports.h, rtmidi_api.h). Every open port is
// a client of its own; RtMidi's errors come through each client's error
// callback, so that none is written to the process's error output.
//
// On JACK, RtMidi unregisters a port while the server's process thread may
// still be reading it, which can crash the process when a port is closed
// under a stream of messages. There every port is a virtual port of a client
// kept for as long as its server runs, wired to the chosen port by a client
// of the layer's own: closing a port unwires it, and a later opening takes it
// again. No port is unregistered while its server runs.
#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "catalogs/system/devices/midi_ports.h"
#include "catalogs/system/devices/rtmidi_api.h"
#include "common/media/jack_activation.h"
#include "common/media/sound_libraries.h"
#include "common/system/library_import.h"

namespace Qev::system {

namespace {

constexpr const char* kSequencerNode = "/dev/snd/seq";
constexpr const char* kInputClientName = "Qevra Midi In";
constexpr const char* kOutputClientName = "Qevra Midi Out";
constexpr const char* kUnexpectedError = "Unexpected error";
constexpr const char* kNoJackServer = "The JACK server is not running";
constexpr const char* kWiringClientName = "Qevra Midi";

// RtMidi's JACK clients write their first failure, before an error callback
// can be set, to the error output: the server is looked for first, through
// one client of the process kept open while its server runs (and the server
// named stays the same). Every opening and closing of a client has the
// server wait for an answer of each of its clients, one at a time, and for
// its next cycle: on a loaded machine, where the clients answer late, a
// client opened and closed for each look kept the server from serving every
// process for seconds.
class ServerProbe {
public:
    static ServerProbe& The()
    {
        // Never destroyed: the client is closed at the process's exit.
        static auto* probe = new ServerProbe;
        return *probe;
    }

    // Whether the server that JACK_DEFAULT_SERVER names runs.
    bool Runs()
    {
        std::lock_guard guard(m_lock);
        return Open();
    }

    // The MIDI ports of the running server with those flags, as
    // jack_get_ports lists them (RtMidi's JACK clients list them so); none
    // when no server runs.
    std::optional<std::vector<std::string>> Ports(unsigned long flags)
    {
        std::lock_guard guard(m_lock);
        if (!Open())
            return std::nullopt;
        std::vector<std::string> names;
        if (const char** ports = jack_get_ports(m_client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
            for (const char** port = ports; *port; ++port)
                names.emplace_back(*port);
            jack_free(ports);
        }
        return names;
    }

private:
    // The probe's client on the server named now, opened when there is none
    // (or its server went); under m_lock.
    bool Open()
    {
        const char* named = std::getenv("JACK_DEFAULT_SERVER");
        const std::string server = named ? named : "";
        if (m_client && (m_gone || server != m_server)) {
            media::CloseJackClient(m_client);
            m_client = nullptr;
        }
        if (m_client)
            return true;
        m_gone = false;
        m_client = media::OpenJackClient("Qevra Midi probe");
        if (!m_client)
            return false;
        jack_on_shutdown(m_client, &ServerProbe::Gone, this);
        m_server = server;
        return true;
    }

    static void Gone(void* data) { static_cast<ServerProbe*>(data)->m_gone = true; }

    std::mutex m_lock;
    jack_client_t* m_client = nullptr;
    std::atomic<bool> m_gone{false};
    std::string m_server;
};

bool JackServerRuns() { return ServerProbe::The().Runs(); }

// The texts of a client's errors since the last look; debugging warnings are
// not errors.
class ErrorTrap {
public:
    template <class Client>
    void Watch(Client& client)
    {
        client.setErrorCallback(&ErrorTrap::Heard, this);
    }
    std::optional<std::string> Take()
    {
        std::lock_guard guard(m_lock);
        std::optional<std::string> text = std::move(m_text);
        m_text.reset();
        return text;
    }

private:
    static void Heard(RtMidiError::Type type, const std::string& text, void* data)
    {
        if (type == RtMidiError::DEBUG_WARNING)
            return;
        auto& trap = *static_cast<ErrorTrap*>(data);
        std::lock_guard guard(trap.m_lock);
        if (!trap.m_text)
            trap.m_text = text.empty() ? kUnexpectedError : text;
    }

    std::mutex m_lock;
    std::optional<std::string> m_text;
};

// RtMidi opens and closes its JACK clients itself: each client it opens is
// closed at the process's exit, its closes are CloseJackClient's
// (jack_client_close.h) and its activations the layer's (jack_activation.h),
// while the module is loaded. One copy of the layer
// routes them, the first to come (a test program links one beside the
// module's), so that the copy that opened a client is the one that closes it.
void RouteRtMidiClosesThroughTheLayer()
{
    static const bool first = [] {
        const std::optional<LibraryImport> open = LibraryImport::Find("librtmidi.so", "jack_client_open");
        return open && open->Get() == reinterpret_cast<void*>(&jack_client_open);
    }();
    if (!first)
        return;
    static const ImportRedirect open("librtmidi.so", "jack_client_open",
                                     reinterpret_cast<void*>(&media::OpenedJackClient),
                                     reinterpret_cast<void*>(&jack_client_open));
    static const ImportRedirect close("librtmidi.so", "jack_client_close",
                                      reinterpret_cast<void*>(&media::CloseJackClient),
                                      reinterpret_cast<void*>(&jack_client_close));
    media::RouteJackActivations("librtmidi.so");
}

template <class Client>
std::unique_ptr<Client> MakeClient(const std::string& clientName, std::string& error)
{
    media::QuietSoundLibraries();
    const RtMidi::Api api = MachineMidiApi();
    if (api == RtMidi::UNIX_JACK && !JackServerRuns()) {
        error = kNoJackServer;
        return nullptr;
    }
    if (api == RtMidi::UNIX_JACK)
        RouteRtMidiClosesThroughTheLayer();
    try {
        // On JACK the client opens as it is made.
        const media::JackClientOpening opening(clientName.c_str());
        return std::make_unique<Client>(api, opening.Name());
    } catch (const RtMidiError& e) {
        error = e.getMessage();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty())
        error = kUnexpectedError;
    return nullptr;
}

// The names of the ports of each direction as last listed: the ids the
// enumerators gave out. Ports that come and go in between (a client's own
// ports among them) move the others in the layer's list; an id is opened as
// the port listed under it while that port is there.
template <class Client>
class ListedNames {
public:
    static void Set(const std::vector<std::optional<std::string>>& names)
    {
        ListedNames& listed = The();
        std::lock_guard guard(listed.m_lock);
        listed.m_names = names;
    }
    // The name of the port listed under the index, if one was.
    static std::string Name(std::int32_t index)
    {
        ListedNames& listed = The();
        std::lock_guard guard(listed.m_lock);
        if (index < 0 || static_cast<std::size_t>(index) >= listed.m_names.size())
            return {};
        return listed.m_names[static_cast<std::size_t>(index)].value_or("");
    }
    // The client's current index of the port listed under the index, or the
    // index itself.
    static unsigned Current(Client& client, unsigned index)
    {
        std::optional<std::string> name;
        {
            ListedNames& listed = The();
            std::lock_guard guard(listed.m_lock);
            if (index < listed.m_names.size())
                name = listed.m_names[index];
        }
        if (!name)
            return index;
        const unsigned count = client.getPortCount();
        for (unsigned current = 0; current < count; ++current)
            if (client.getPortName(current) == *name)
                return current;
        return index;
    }

private:
    static ListedNames& The()
    {
        static ListedNames listed;
        return listed;
    }

    std::mutex m_lock;
    std::vector<std::optional<std::string>> m_names;
};

// The ports of one direction, named as RtMidi names them.
template <class Client>
class PortList final : public IIndexedDeviceBackend {
public:
    explicit PortList(const char* clientName)
    {
        if (MachineMidiApi() == RtMidi::UNIX_JACK) {
            // The names RtMidi's clients list, as the server lists them to
            // the probe: a client of each list's own was opened and closed
            // (ServerProbe).
            constexpr bool kInput = std::is_same_v<Client, RtMidiIn>;
            const std::optional<std::vector<std::string>> ports =
                ServerProbe::The().Ports(kInput ? JackPortIsOutput : JackPortIsInput);
            if (!ports)
                return;
            m_names.assign(ports->begin(), ports->end());
        } else {
            std::string error;
            std::unique_ptr<Client> client = MakeClient<Client>(clientName, error);
            if (!client)
                return;
            ErrorTrap trap;
            trap.Watch(*client);
            const unsigned count = client->getPortCount();
            for (unsigned index = 0; index < count; ++index) {
                std::string name = client->getPortName(index);
                // A port gone since it was counted, or one without a name, fails its query.
                if (trap.Take() || name.empty())
                    m_names.emplace_back();
                else
                    m_names.emplace_back(std::move(name));
            }
        }
        ListedNames<Client>::Set(m_names);
    }
    std::int32_t GetDeviceCount() override { return static_cast<std::int32_t>(m_names.size()); }
    std::optional<std::string> GetProductName(std::int32_t index) override
    {
        return m_names.at(static_cast<std::size_t>(index));
    }

private:
    std::vector<std::optional<std::string>> m_names;
};

// Opens the port of the client; std::runtime_error with RtMidi's text.
template <class Client>
void OpenPort(Client& client, ErrorTrap& trap, std::int32_t index)
{
    if (index < 0)
        throw std::runtime_error("Invalid port number");
    client.openPort(ListedNames<Client>::Current(client, static_cast<unsigned>(index)));
    if (std::optional<std::string> error = trap.Take())
        throw std::runtime_error(*error);
    if (!client.isPortOpen())
        throw std::runtime_error(kUnexpectedError);
}

// Hands each message of an input client to the sink that listens, if any;
// setting the sink waits for a message being handed over.
class InputDelivery {
public:
    void Listen(IMidiInputSink* sink)
    {
        std::lock_guard guard(m_lock);
        m_sink = sink;
        m_opened = std::chrono::steady_clock::now();
    }
    void Watch(RtMidiIn& client)
    {
        // Every message reaches the device: system-exclusive, timing and sensing ones too.
        client.ignoreTypes(false, false, false);
        client.setCallback(&InputDelivery::Received, this);
    }

private:
    static void Received(double, std::vector<unsigned char>* message, void* data)
    {
        auto& delivery = *static_cast<InputDelivery*>(data);
        if (!message || message->empty())
            return;
        std::lock_guard guard(delivery.m_lock);
        if (!delivery.m_sink)
            return;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - delivery.m_opened);
        delivery.m_sink->OnMidiReceived(message->data(), message->size(),
                                        static_cast<std::uint32_t>(elapsed.count()));
    }

    std::mutex m_lock;
    IMidiInputSink* m_sink = nullptr;
    std::chrono::steady_clock::time_point m_opened;
};

// Sends one message at a time through the client (RtMidi's encoder is the
// client's own).
MidiSendResult SendThrough(RtMidiOut& client, ErrorTrap& trap, std::mutex& lock, const std::uint8_t* bytes,
                           std::size_t count, std::string& error)
{
    std::lock_guard guard(lock);
    client.sendMessage(bytes, count);
    std::optional<std::string> failure = trap.Take();
    if (!failure)
        return MidiSendResult::kSent;
    // The sequencer's output pool is full: what the sender sees as a busy port.
    if (failure->find("error sending MIDI message to port") != std::string::npos)
        return MidiSendResult::kBusy;
    error = *failure;
    return MidiSendResult::kFailed;
}

// ---- The ALSA sequencer: a client a port -------------------------------------------

class InputPort final : public IMidiInputPort {
public:
    InputPort(std::int32_t index, IMidiInputSink* sink)
    {
        std::string error;
        m_client = MakeClient<RtMidiIn>(kInputClientName, error);
        if (!m_client)
            throw std::runtime_error(error);
        m_trap.Watch(*m_client);
        m_delivery.Watch(*m_client);
        m_delivery.Listen(sink);
        OpenPort(*m_client, m_trap, index);
    }
    ~InputPort() override
    {
        m_delivery.Listen(nullptr);
        m_client->closePort();
        m_client->cancelCallback();
    }

private:
    ErrorTrap m_trap;
    InputDelivery m_delivery;
    std::unique_ptr<RtMidiIn> m_client;
};

class OutputPort final : public IMidiOutputPort {
public:
    explicit OutputPort(std::int32_t index)
    {
        std::string error;
        m_client = MakeClient<RtMidiOut>(kOutputClientName, error);
        if (!m_client)
            throw std::runtime_error(error);
        m_trap.Watch(*m_client);
        OpenPort(*m_client, m_trap, index);
    }
    ~OutputPort() override { m_client->closePort(); }

    MidiSendResult Send(const std::uint8_t* bytes, std::size_t count, std::string& error) override
    {
        return SendThrough(*m_client, m_trap, m_sendLock, bytes, count, error);
    }

private:
    std::mutex m_sendLock;
    ErrorTrap m_trap;
    std::unique_ptr<RtMidiOut> m_client;
};

class RtMidiBackend final : public IMidiBackend {
public:
    std::unique_ptr<IMidiInputPort> OpenInput(std::int32_t index, IMidiInputSink* sink) override
    {
        return std::make_unique<InputPort>(index, sink);
    }
    std::unique_ptr<IMidiOutputPort> OpenOutput(std::int32_t index) override
    {
        return std::make_unique<OutputPort>(index);
    }
};

// ---- JACK: kept virtual ports, wired and unwired -----------------------------------

// A virtual port of a client of its own, kept while its server runs.
template <class Client>
struct KeptPort {
    std::unique_ptr<Client> client;
    ErrorTrap trap;
    std::string name;  // the port's full JACK name
    std::string wiredTo;
    InputDelivery delivery;  // inputs only
    std::mutex sendLock;     // outputs only
};

// The layer's own client, which wires the kept ports to the chosen ones, and
// the kept ports not in use. When the server goes, the ports made on it are
// left as they are (their clients went with it) and new ones are made on the
// next server.
class JackPorts {
public:
    static JackPorts& The()
    {
        // Never destroyed: kept clients are never closed while the process runs.
        static auto* ports = new JackPorts;
        return *ports;
    }

    template <class Client>
    std::pair<KeptPort<Client>*, std::uint64_t> Take(std::int32_t index, const std::string& wantedName)
    {
        if (index < 0)
            throw std::runtime_error("Invalid port number");
        std::unique_lock guard(m_lock);
        const std::uint64_t generation = Wiring();
        std::vector<KeptPort<Client>*>& idle = Idle<Client>();
        KeptPort<Client>* port = nullptr;
        if constexpr (std::is_same_v<Client, RtMidiIn>) {
            if (!idle.empty()) {
                port = idle.back();
                idle.pop_back();
            }
        } else if (!wantedName.empty()) {
            // An output is taken again only for the port it last sent to, so
            // that what it still held goes where it was sent.
            for (auto it = idle.begin(); it != idle.end(); ++it)
                if ((*it)->wiredTo == wantedName) {
                    port = *it;
                    idle.erase(it);
                    break;
                }
        }
        guard.unlock();
        if (!port)
            port = Make<Client>();
        try {
            const std::string source = PortToWire(*port, index);
            Wire(*port, source);
        } catch (...) {
            Give<Client>(port, generation);
            throw;
        }
        return {port, generation};
    }

    template <class Client>
    void Give(KeptPort<Client>* port, std::uint64_t generation)
    {
        std::lock_guard guard(m_lock);
        // An input hears nothing more; an output stays wired to the port that
        // gets what it still holds, and is taken again only for that port.
        if constexpr (std::is_same_v<Client, RtMidiIn>) {
            if (!port->wiredTo.empty() && m_client && generation == m_generation)
                jack_disconnect(m_client, port->wiredTo.c_str(), port->name.c_str());
            port->wiredTo.clear();
        }
        if (generation == m_generation && !m_lost)
            Idle<Client>().push_back(port);
        else
            m_abandoned.emplace_back(port);
    }

private:
    // The generation of the running server's ports; opens the layer's client
    // when there is none (or the last one's server went).
    std::uint64_t Wiring()
    {
        if (m_client && !m_lost)
            return m_generation;
        // The kept ports of a server that went stay as they are.
        Abandon(m_idleInputs);
        Abandon(m_idleOutputs);
        if (m_client)
            m_abandoned.push_back(m_client);
        m_client = nullptr;
        m_lost = false;
        if (!JackServerRuns())
            throw std::runtime_error(kNoJackServer);
        jack_client_t* client = media::OpenJackClient(kWiringClientName);
        if (!client)
            throw std::runtime_error(kNoJackServer);
        // Never activated: it owns no port, and a client in the server's
        // graph is one more that every change of the graph waits for.
        jack_on_shutdown(client, &JackPorts::ServerWent, this);
        m_client = client;
        return ++m_generation;
    }

    static void ServerWent(void* data) { static_cast<JackPorts*>(data)->m_lost = true; }

    // A port of a server that went is left as it is, never used again.
    template <class Client>
    void Abandon(std::vector<KeptPort<Client>*>& ports)
    {
        m_abandoned.insert(m_abandoned.end(), ports.begin(), ports.end());
        ports.clear();
    }

    template <class Client>
    std::vector<KeptPort<Client>*>& Idle()
    {
        if constexpr (std::is_same_v<Client, RtMidiIn>)
            return m_idleInputs;
        else
            return m_idleOutputs;
    }

    template <class Client>
    KeptPort<Client>* Make()
    {
        constexpr bool kInput = std::is_same_v<Client, RtMidiIn>;
        auto port = std::make_unique<KeptPort<Client>>();
        std::string error;
        port->client = MakeClient<Client>(kInput ? kInputClientName : kOutputClientName, error);
        if (!port->client)
            throw std::runtime_error(error);
        port->trap.Watch(*port->client);
        if constexpr (kInput)
            port->delivery.Watch(*port->client);
        // A name no other port of the server has: the process and a count.
        static std::atomic<unsigned> made{0};
        const std::string shortName =
            std::string(kInput ? "in " : "out ") + std::to_string(::getpid()) + "." + std::to_string(++made);
        port->client->openVirtualPort(shortName);
        if (std::optional<std::string> failure = port->trap.Take())
            throw std::runtime_error(*failure);
        port->name = FullName(shortName, kInput);
        return port.release();
    }

    // The full name of the port whose own name is given.
    std::string FullName(const std::string& shortName, bool input)
    {
        std::string pattern = ":" + shortName + "$";
        for (std::size_t at = pattern.find('.'); at != std::string::npos; at = pattern.find('.', at + 2))
            pattern.insert(at, "\\");
        std::lock_guard guard(m_lock);
        const char** names = m_client ? jack_get_ports(m_client, pattern.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                                       input ? JackPortIsInput : JackPortIsOutput)
                                      : nullptr;
        std::string name = names && names[0] ? names[0] : "";
        if (names)
            jack_free(names);
        if (name.empty())
            throw std::runtime_error(kUnexpectedError);
        return name;
    }

    // The port to wire to: the one listed under the index, found by the
    // port's own client.
    template <class Client>
    static std::string PortToWire(KeptPort<Client>& port, std::int32_t index)
    {
        const unsigned current = ListedNames<Client>::Current(*port.client, static_cast<unsigned>(index));
        std::string name = current < port.client->getPortCount() ? port.client->getPortName(current) : "";
        port.trap.Take();
        if (name.empty())
            throw std::runtime_error("Invalid port number");
        return name;
    }

    template <class Client>
    void Wire(KeptPort<Client>& port, const std::string& other)
    {
        constexpr bool kInput = std::is_same_v<Client, RtMidiIn>;
        std::lock_guard guard(m_lock);
        if (!m_client || m_lost)
            throw std::runtime_error(kNoJackServer);
        // Wired again even to the port it was wired to: that port may have
        // gone and come back since.
        port.wiredTo.clear();
        const int status = kInput ? jack_connect(m_client, other.c_str(), port.name.c_str())
                                  : jack_connect(m_client, port.name.c_str(), other.c_str());
        if (status != 0 && status != EEXIST)
            throw std::runtime_error("Cannot connect to the port " + other);
        port.wiredTo = other;
    }

    std::mutex m_lock;
    jack_client_t* m_client = nullptr;
    std::atomic<bool> m_lost{false};
    std::uint64_t m_generation = 0;
    std::vector<KeptPort<RtMidiIn>*> m_idleInputs;
    std::vector<KeptPort<RtMidiOut>*> m_idleOutputs;
    std::vector<const void*> m_abandoned;
};

class JackInputPort final : public IMidiInputPort {
public:
    JackInputPort(std::int32_t index, IMidiInputSink* sink)
    {
        std::tie(m_port, m_generation) = JackPorts::The().Take<RtMidiIn>(index, {});
        m_port->delivery.Listen(sink);
    }
    ~JackInputPort() override
    {
        m_port->delivery.Listen(nullptr);
        JackPorts::The().Give(m_port, m_generation);
    }

private:
    KeptPort<RtMidiIn>* m_port;
    std::uint64_t m_generation;
};

class JackOutputPort final : public IMidiOutputPort {
public:
    explicit JackOutputPort(std::int32_t index)
    {
        std::tie(m_port, m_generation) =
            JackPorts::The().Take<RtMidiOut>(index, ListedNames<RtMidiOut>::Name(index));
    }
    ~JackOutputPort() override { JackPorts::The().Give(m_port, m_generation); }

    MidiSendResult Send(const std::uint8_t* bytes, std::size_t count, std::string& error) override
    {
        return SendThrough(*m_port->client, m_port->trap, m_port->sendLock, bytes, count, error);
    }

private:
    KeptPort<RtMidiOut>* m_port;
    std::uint64_t m_generation;
};

class JackBackend final : public IMidiBackend {
public:
    std::unique_ptr<IMidiInputPort> OpenInput(std::int32_t index, IMidiInputSink* sink) override
    {
        media::QuietSoundLibraries();
        return std::make_unique<JackInputPort>(index, sink);
    }
    std::unique_ptr<IMidiOutputPort> OpenOutput(std::int32_t index) override
    {
        media::QuietSoundLibraries();
        return std::make_unique<JackOutputPort>(index);
    }
};

}  // namespace

RtMidi::Api MachineMidiApi()
{
    return ::access(kSequencerNode, R_OK | W_OK) == 0 ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

std::unique_ptr<RtMidiIn> MakeMidiInClient(const std::string& clientName, std::string& error)
{
    return MakeClient<RtMidiIn>(clientName, error);
}

std::unique_ptr<RtMidiOut> MakeMidiOutClient(const std::string& clientName, std::string& error)
{
    return MakeClient<RtMidiOut>(clientName, error);
}

std::shared_ptr<IMidiBackend> MakeRtMidiBackend()
{
    if (MachineMidiApi() == RtMidi::UNIX_JACK)
        return std::make_shared<JackBackend>();
    return std::make_shared<RtMidiBackend>();
}
std::shared_ptr<IIndexedDeviceBackend> MakeRtMidiInputList()
{
    return std::make_shared<PortList<RtMidiIn>>(kInputClientName);
}
std::shared_ptr<IIndexedDeviceBackend> MakeRtMidiOutputList()
{
    return std::make_shared<PortList<RtMidiOut>>(kOutputClientName);
}

}  // namespace Qev::system
