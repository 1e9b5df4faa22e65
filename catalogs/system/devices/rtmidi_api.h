#pragma once
// The RtMidi API the MIDI layer uses on this machine: the ALSA sequencer
// where its device node is there, else JACK (which finds no ports while no
// server runs). Objects of the API are made with the sound libraries' own
// messages silenced; what fails reaches the caller as RtMidi's texts.
#include <RtMidi.h>

#include <memory>
#include <string>

namespace Qev::system {

RtMidi::Api MachineMidiApi();

// An input or output client of the machine's API, or null with RtMidi's
// text when the API cannot make one.
std::unique_ptr<RtMidiIn> MakeMidiInClient(const std::string& clientName, std::string& error);
std::unique_ptr<RtMidiOut> MakeMidiOutClient(const std::string& clientName, std::string& error);

}  // namespace Qev::system
