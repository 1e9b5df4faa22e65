#pragma once
// MidiInput ("midi_input"): the messages a MIDI input port receives. The
// shared MIDI in device hands them over on its thread; the block queues them
// and asks for an activation. In single mode each activation outputs the
// oldest queued short message on "output" and the oldest queued byte of the
// system-exclusive messages on "output_system" (each with the clock's time),
// and asks again while either queue holds more. In buffer mode each
// activation outputs every queued short message with the port's time stamp
// as one buffer (empty when an earlier activation took them all), and the
// system-exclusive bytes are not output. What is queued at a stop comes out
// first after the next start.
//
// Parameters: device (string, the virtual name, empty for the default port),
//             device_mode (bool, false: single mode, true: buffer mode);
//             design time only
// Outputs:    output (base midi in single mode, base midibuffer in buffer mode)
//             output_system (byte)
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

#include "catalogs/system/blocks/midi_block.h"
#include "catalogs/system/devices/midi_devices.h"
#include "qev/IMIDI.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::system {

class CMidiInputImpl final : public CMidiBlockBase {
public:
    explicit CMidiInputImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    class CCallback final : public IMidiInDeviceCallback {
    public:
        explicit CCallback(CMidiInputImpl& block) : m_block(block) {}
        void OnShortMessage(std::uint32_t message, std::uint32_t timeStamp) override;
        void OnLongMessage(const std::uint8_t* data, std::uint32_t count) override;

    private:
        CMidiInputImpl& m_block;
    };

    void DeclareOutput();
    void ExecuteBuffer();
    void ExecuteSingle();

    CCallback m_callback{*this};
    IMidiInDevice* m_device = nullptr;
    IMIDI* m_midi = nullptr;
    IMIDIBUFFER* m_buffer = nullptr;
    IByte* m_system = nullptr;
    // The short messages with their time stamps.
    std::mutex m_messagesLock;
    std::deque<std::pair<std::uint32_t, std::uint32_t>> m_messages;
    // The bytes of the system-exclusive messages.
    std::mutex m_bytesLock;
    std::deque<std::uint8_t> m_bytes;
};

}  // namespace Qev::system
