#include "catalogs/system/devices/midi_devices.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "catalogs/system/system_messages.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev::system {

namespace {

constexpr std::uint8_t kSystemExclusive = 0xF0;

// The layer's port, or the text of its refusal.
template <class Port, class Open>
std::string Opened(std::unique_ptr<Port>& port, Open&& open)
{
    try {
        port = open();
        return {};
    } catch (const std::exception& e) {
        return *e.what() ? e.what() : "Unexpected error";
    }
}

[[noreturn]] void ThrowOpenFailure(int textID, const std::string& deviceID, const std::string& reason)
{
    throw CLogicExceptionImpl(LoadResourceString(textID).c_str(), deviceID.c_str(), reason.c_str());
}

}  // namespace

std::int32_t MidiPortIndex(const std::string& id)
{
    return static_cast<std::int32_t>(std::strtol(id.c_str(), nullptr, 10));
}

// ---- Input -------------------------------------------------------------------------

CMidiInDeviceImpl::~CMidiInDeviceImpl()
{
    // Before the members go: the layer's thread calls into them.
    m_port.reset();
}

void CMidiInDeviceImpl::Open(IMidiInDeviceCallback* callback)
{
    std::lock_guard guard(m_usersLock);
    if (callback) {
        std::lock_guard dispatch(m_dispatchLock);
        m_callbacks.insert(callback);
    }
    if (m_users++ == 0)
        m_failure = Opened(m_port, [&] { return MidiBackend()->OpenInput(MidiPortIndex(GetDeviceID()), this); });
    if (!m_failure.empty())
        ThrowOpenFailure(IDS_MIDI_IN_OPEN_FAILED, GetDeviceID(), m_failure);
}

void CMidiInDeviceImpl::Close(IMidiInDeviceCallback* callback)
{
    std::lock_guard guard(m_usersLock);
    if (callback) {
        // Once this returns the callback hears nothing more.
        std::lock_guard dispatch(m_dispatchLock);
        m_callbacks.erase(callback);
    }
    if (m_users == 0 || --m_users > 0)
        return;
    {
        // No user is left: a callback still registered (its user closed with
        // another one) must not hear the port's next opening.
        std::lock_guard dispatch(m_dispatchLock);
        m_callbacks.clear();
        m_closing = true;
    }
    // The layer's closing waits for a message being handed over, which waits
    // for m_dispatchLock alone: never held here.
    m_port.reset();
    m_failure.clear();
    std::lock_guard dispatch(m_dispatchLock);
    m_closing = false;
}

void CMidiInDeviceImpl::OnMidiReceived(const std::uint8_t* bytes, std::size_t count, std::uint32_t milliseconds)
{
    if (count == 0)
        return;
    if (bytes[0] != kSystemExclusive) {
        DispatchShortMessage(PackShortMessage(bytes, count), milliseconds);
        return;
    }
    for (std::size_t offset = 0; offset < count; offset += kMidiLongMessageBytes)
        DispatchLongMessage(bytes + offset, std::min(kMidiLongMessageBytes, count - offset));
}

void CMidiInDeviceImpl::DispatchShortMessage(std::uint32_t message, std::uint32_t timeStamp)
{
    std::lock_guard dispatch(m_dispatchLock);
    if (m_closing)
        return;
    for (IMidiInDeviceCallback* callback : m_callbacks)
        callback->OnShortMessage(message, timeStamp);
}

void CMidiInDeviceImpl::DispatchLongMessage(const std::uint8_t* data, std::size_t count)
{
    std::lock_guard dispatch(m_dispatchLock);
    if (m_closing)
        return;
    for (IMidiInDeviceCallback* callback : m_callbacks)
        callback->OnLongMessage(data, static_cast<std::uint32_t>(count));
}

// ---- Output ------------------------------------------------------------------------

void CMidiOutDeviceImpl::OpenDevice()
{
    std::lock_guard guard(m_usersLock);
    if (m_users++ == 0)
        m_failure = Opened(m_port, [&] { return MidiBackend()->OpenOutput(MidiPortIndex(GetDeviceID())); });
    if (!m_failure.empty())
        ThrowOpenFailure(IDS_MIDI_OUT_OPEN_FAILED, GetDeviceID(), m_failure);
}

void CMidiOutDeviceImpl::CloseDevice()
{
    std::lock_guard guard(m_usersLock);
    if (m_users == 0 || --m_users > 0)
        return;
    m_port.reset();
    m_failure.clear();
}

std::uint32_t CMidiOutDeviceImpl::SendShortMessage(std::uint32_t message, std::string& error)
{
    if (!m_port) {
        error = kMidiInvalidHandleText;
        return kMidiInvalidHandle;
    }
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(message), static_cast<std::uint8_t>(message >> 8),
                                   static_cast<std::uint8_t>(message >> 16)};
    switch (m_port->Send(bytes, ShortMessageLength(bytes[0]), error)) {
    case MidiSendResult::kSent:
        return kMidiSent;
    case MidiSendResult::kBusy:
        return kMidiNotReady;
    case MidiSendResult::kFailed:
        break;
    }
    return kMidiError;
}

}  // namespace Qev::system
