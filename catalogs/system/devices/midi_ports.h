#pragma once
// The MIDI port layer under the MIDI in and out devices: numbered input and
// output ports of the machine's MIDI system. An open input port hands every
// message it receives, whole, to its sink on the layer's own thread, with the
// milliseconds since the port was opened; an open output port sends one
// message at a time on the caller's thread (sends from several threads are
// taken one after the other).
//
// The machine's layer is RtMidi (rtmidi_ports.cpp): its ALSA sequencer API
// where the sequencer is present, else its JACK API; the port indices are
// the decimal ids of the MIDI devices. Tests script the layer instead
// (scripted_midi.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "catalogs/system/devices/device_backends.h"

namespace Qev::system {

class IMidiInputSink {
public:
    // On the layer's thread, for each message as the port delivered it
    // (a system-exclusive message from its 0xF0 to its 0xF7).
    virtual void OnMidiReceived(const std::uint8_t* bytes, std::size_t count, std::uint32_t milliseconds) = 0;

protected:
    ~IMidiInputSink() = default;
};

class IMidiInputPort {
public:
    // Closes the port: once this returns the sink hears nothing more.
    virtual ~IMidiInputPort() = default;
};

enum class MidiSendResult { kSent, kBusy, kFailed };

class IMidiOutputPort {
public:
    virtual ~IMidiOutputPort() = default;
    // kBusy when the layer's queue is full, kFailed with the layer's text
    // otherwise.
    virtual MidiSendResult Send(const std::uint8_t* bytes, std::size_t count, std::string& error) = 0;
};

class IMidiBackend {
public:
    virtual ~IMidiBackend() = default;
    // Opens the port; std::runtime_error with the layer's text when it cannot.
    virtual std::unique_ptr<IMidiInputPort> OpenInput(std::int32_t index, IMidiInputSink* sink) = 0;
    virtual std::unique_ptr<IMidiOutputPort> OpenOutput(std::int32_t index) = 0;
};

// The layer the MIDI devices open (RtMidi unless scripted), and the lists of
// the machine's input and output ports the enumerators show (scripted through
// device_backends.h first, RtMidi's ports otherwise).
std::shared_ptr<IMidiBackend> MidiBackend();
void SetMidiBackend(std::shared_ptr<IMidiBackend> backend);
std::shared_ptr<IIndexedDeviceBackend> MidiInputList();
std::shared_ptr<IIndexedDeviceBackend> MidiOutputList();

// RtMidi's layer and port lists.
std::shared_ptr<IMidiBackend> MakeRtMidiBackend();
std::shared_ptr<IIndexedDeviceBackend> MakeRtMidiInputList();
std::shared_ptr<IIndexedDeviceBackend> MakeRtMidiOutputList();

// The bytes of a packed short message (status in bits 0-7, data in 8-15 and
// 16-23) that its status sends: 1 to 3; a data byte in the status place is
// a running-status message of two data bytes.
std::size_t ShortMessageLength(std::uint8_t status);
// The packed form of a short message's first bytes (up to three).
std::uint32_t PackShortMessage(const std::uint8_t* bytes, std::size_t count);

}  // namespace Qev::system
