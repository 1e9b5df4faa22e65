#pragma once
// MidiOutput ("midi_output"): sends each new input value through a MIDI
// output port at once: the midi value in single mode, every entry of the
// midibuffer in its order in buffer mode (the entries' time stamps are not
// waited for). A send the port refuses is reported, once per message, and
// the block goes on: "Midi Output: too fast, channel busy. Data loss!\n" when
// the port is still busy, "Midi Out: <the layer's text>\n" otherwise.
//
// Parameters: device (string, the virtual name, empty for the default port),
//             device_mode (bool, false: single mode, true: buffer mode);
//             design time only
// Input:      input (base midi in single mode, base midibuffer in buffer
//             mode; required, activates the block)
#include <cstdint>

#include "catalogs/system/blocks/midi_block.h"
#include "catalogs/system/devices/midi_devices.h"
#include "qev/IMIDI.h"

namespace Qev::system {

class CMidiOutputImpl final : public CMidiBlockBase {
public:
    explicit CMidiOutputImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareInput();
    void Send(std::uint32_t message);

    IMidiOutDevice* m_device = nullptr;
    IMIDI* m_midi = nullptr;
    IMIDIBUFFER* m_buffer = nullptr;
};

}  // namespace Qev::system
