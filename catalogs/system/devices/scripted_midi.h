#pragma once
// A scripted MIDI layer for tests without MIDI ports: ports open without
// anything behind them; the test hands an open input port the messages it
// wants received, on the test's own thread, and reads what was sent on each
// output port. A port can be set to refuse opening with a text, and an
// output port to answer its sends with a result.
//
// The module's implementation part exports QevSystem_ScriptMidi: the first
// call installs the scripted layer in place of RtMidi's, every call returns
// it. A test reaches it with dlsym on the implementation part.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/system/devices/midi_ports.h"

namespace Qev::system {

class IScriptedMidi {
public:
    // Opening the port throws with the text (null: opens again).
    virtual void RefuseInput(std::int32_t index, const char* text) = 0;
    virtual void RefuseOutput(std::int32_t index, const char* text) = 0;
    // How many times the port was opened, and whether it is open.
    virtual int InputOpenings(std::int32_t index) = 0;
    virtual bool IsInputOpen(std::int32_t index) = 0;
    virtual bool IsOutputOpen(std::int32_t index) = 0;
    // One message received by the open input port; false when none is open.
    virtual bool Deliver(std::int32_t index, const std::vector<std::uint8_t>& message, std::uint32_t milliseconds) = 0;
    // The messages sent on the output port since the last call.
    virtual std::vector<std::vector<std::uint8_t>> TakeSent(std::int32_t index) = 0;
    // The answer of the port's next sends (kSent again by default), the
    // message not kept unless sent.
    virtual void AnswerSends(std::int32_t index, MidiSendResult result, const char* text) = 0;

protected:
    ~IScriptedMidi() = default;
};

using ScriptMidiFunction = IScriptedMidi* (*)();
inline constexpr const char* kScriptMidiExport = "QevSystem_ScriptMidi";

}  // namespace Qev::system
