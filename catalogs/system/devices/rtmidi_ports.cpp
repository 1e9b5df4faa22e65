// The MIDI layer over RtMidi (midi_ports.h, rtmidi_api.h). Every open port is
// a client of its own; RtMidi's errors come through each client's error
// callback, so that none is written to the process's error output.
#include <jack/jack.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/system/devices/midi_ports.h"
#include "catalogs/system/devices/rtmidi_api.h"
#include "common/media/sound_libraries.h"

namespace Qev::system {

namespace {

constexpr const char* kSequencerNode = "/dev/snd/seq";
constexpr const char* kInputClientName = "Qevra Midi In";
constexpr const char* kOutputClientName = "Qevra Midi Out";
constexpr const char* kUnexpectedError = "Unexpected error";
constexpr const char* kNoJackServer = "The JACK server is not running";

// RtMidi's JACK clients write their first failure, before an error callback
// can be set, to the error output: the server is looked for first.
bool JackServerRuns()
{
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("Qevra Midi probe", JackNoStartServer, &status);
    if (!probe)
        return false;
    jack_client_close(probe);
    return true;
}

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

template <class Client>
std::unique_ptr<Client> MakeClient(const std::string& clientName, std::string& error)
{
    media::QuietSoundLibraries();
    const RtMidi::Api api = MachineMidiApi();
    if (api == RtMidi::UNIX_JACK && !JackServerRuns()) {
        error = kNoJackServer;
        return nullptr;
    }
    try {
        return std::make_unique<Client>(api, clientName);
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

class InputPort final : public IMidiInputPort {
public:
    InputPort(std::int32_t index, IMidiInputSink* sink) : m_sink(sink)
    {
        std::string error;
        m_client = MakeClient<RtMidiIn>(kInputClientName, error);
        if (!m_client)
            throw std::runtime_error(error);
        m_trap.Watch(*m_client);
        // Every message reaches the device: system-exclusive, timing and sensing ones too.
        m_client->ignoreTypes(false, false, false);
        m_client->setCallback(&InputPort::Received, this);
        m_opened = std::chrono::steady_clock::now();
        OpenPort(*m_client, m_trap, index);
    }
    ~InputPort() override
    {
        // Closing waits for a message being handed over.
        m_client->closePort();
        m_client->cancelCallback();
    }

private:
    static void Received(double, std::vector<unsigned char>* message, void* data)
    {
        auto& port = *static_cast<InputPort*>(data);
        if (!message || message->empty())
            return;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - port.m_opened);
        port.m_sink->OnMidiReceived(message->data(), message->size(), static_cast<std::uint32_t>(elapsed.count()));
    }

    IMidiInputSink* m_sink;
    ErrorTrap m_trap;
    std::chrono::steady_clock::time_point m_opened;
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
        // RtMidi's encoder is the client's own: one message at a time.
        std::lock_guard guard(m_sendLock);
        m_client->sendMessage(bytes, count);
        std::optional<std::string> failure = m_trap.Take();
        if (!failure)
            return MidiSendResult::kSent;
        // The sequencer's output pool is full: what the sender sees as a busy port.
        if (failure->find("error sending MIDI message to port") != std::string::npos)
            return MidiSendResult::kBusy;
        error = *failure;
        return MidiSendResult::kFailed;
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

std::shared_ptr<IMidiBackend> MakeRtMidiBackend() { return std::make_shared<RtMidiBackend>(); }
std::shared_ptr<IIndexedDeviceBackend> MakeRtMidiInputList()
{
    return std::make_shared<PortList<RtMidiIn>>(kInputClientName);
}
std::shared_ptr<IIndexedDeviceBackend> MakeRtMidiOutputList()
{
    return std::make_shared<PortList<RtMidiOut>>(kOutputClientName);
}

}  // namespace Qev::system
