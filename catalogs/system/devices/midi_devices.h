#pragma once
// The MIDI in and out devices ("midiin_device", "midiout_device"): one object
// per port of the MIDI layer (midi_ports.h), its id the port's decimal index
// (text that is not a number names port 0), shared by every block that names
// the port. Each counts its users: the first opens the port, the last closes
// it, and a Close (CloseDevice) with no user left changes nothing. The last
// Close also forgets every callback still registered.
//
// The input device hands every received message to every registered
// callback, in ascending order of their addresses, on the layer's thread
// while it holds its dispatch lock (a user takes its own lock inside and never
// calls back into the device from there): a short message packed as status
// in bits 0-7 and data in bits 8-15 and 16-23 with the milliseconds since the
// port opened; a system-exclusive message as its bytes, in chunks of at most
// 1024. The device neither parses nor filters what the port delivers.
// Messages that arrive while the port is being closed are dropped.
//
// A port that cannot be opened is a failure, the module's message with the
// port's id and the layer's text, for the user that opened it and for every
// user that comes while it holds the device: they share the failed opening
// and count as users, no second attempt is made until the last has left.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "catalogs/system/devices/midi_ports.h"
#include "sdk/catalog_device.h"

namespace Qev::system {

// The results of a send: as the multimedia MIDI functions number them.
inline constexpr std::uint32_t kMidiSent = 0;
inline constexpr std::uint32_t kMidiError = 1;
inline constexpr std::uint32_t kMidiInvalidHandle = 5;
inline constexpr std::uint32_t kMidiNotReady = 67;
inline constexpr const char* kMidiInvalidHandleText = "The specified device handle is invalid.";
// The size of one chunk of a system-exclusive message.
inline constexpr std::size_t kMidiLongMessageBytes = 1024;

class IMidiInDeviceCallback {
public:
    virtual void OnShortMessage(std::uint32_t message, std::uint32_t timeStamp) = 0;
    virtual void OnLongMessage(const std::uint8_t* data, std::uint32_t count) = 0;

protected:
    ~IMidiInDeviceCallback() = default;
};

class IMidiInDevice : public IDevice {
public:
    // Counts a user and registers a non-null callback (once however often it
    // comes). A failed opening throws the logic exception of the module's
    // message; the user still counts and closes as any other.
    virtual void Open(IMidiInDeviceCallback* callback) = 0;
    // Removes the callback (when registered) and counts the user out.
    virtual void Close(IMidiInDeviceCallback* callback) = 0;

protected:
    ~IMidiInDevice() = default;
};

class IMidiOutDevice : public IDevice {
public:
    // As the input device's Open and Close, without callbacks.
    virtual void OpenDevice() = 0;
    virtual void CloseDevice() = 0;
    // Sends the packed short message at once: kMidiSent, kMidiNotReady when
    // the layer's queue is full, kMidiInvalidHandle while the port is not
    // open, else kMidiError with the layer's text in `error`.
    virtual std::uint32_t SendShortMessage(std::uint32_t message, std::string& error) = 0;
    std::uint32_t SendShortMessage(std::uint32_t message)
    {
        std::string error;
        return SendShortMessage(message, error);
    }
    std::uint32_t SendShortMessage(const std::uint32_t* message) { return SendShortMessage(*message); }

protected:
    ~IMidiOutDevice() = default;
};

class CMidiInDeviceImpl final : public CDeviceImpl<IMidiInDevice>, private IMidiInputSink {
public:
    explicit CMidiInDeviceImpl(const OBJECT_CREATIONCTX* context) : CDeviceImpl(context) {}
    ~CMidiInDeviceImpl() override;

    void Open(IMidiInDeviceCallback* callback) override;
    void Close(IMidiInDeviceCallback* callback) override;

protected:
    virtual void DispatchShortMessage(std::uint32_t message, std::uint32_t timeStamp);
    virtual void DispatchLongMessage(const std::uint8_t* data, std::size_t count);

private:
    void OnMidiReceived(const std::uint8_t* bytes, std::size_t count, std::uint32_t milliseconds) override;

    // Guards the users, the failure and the opening and closing; taken
    // before m_dispatchLock, never by the layer's thread.
    std::recursive_mutex m_usersLock;
    int m_users = 0;
    std::string m_failure;
    std::unique_ptr<IMidiInputPort> m_port;
    // Guards the callbacks and the closing; held while the users hear a message.
    std::mutex m_dispatchLock;
    std::set<IMidiInDeviceCallback*> m_callbacks;
    bool m_closing = false;
};

class CMidiOutDeviceImpl final : public CDeviceImpl<IMidiOutDevice> {
public:
    explicit CMidiOutDeviceImpl(const OBJECT_CREATIONCTX* context) : CDeviceImpl(context) {}

    void OpenDevice() override;
    void CloseDevice() override;
    using IMidiOutDevice::SendShortMessage;
    std::uint32_t SendShortMessage(std::uint32_t message, std::string& error) override;

private:
    // Guards the users and the opening and closing; sends take no lock (the
    // port is there from the first user's opening to the last one's closing).
    std::recursive_mutex m_usersLock;
    int m_users = 0;
    std::string m_failure;
    std::unique_ptr<IMidiOutputPort> m_port;
};

// The layer's index of a device id: its decimal value, 0 for text that is
// not a number.
std::int32_t MidiPortIndex(const std::string& id);

}  // namespace Qev::system
