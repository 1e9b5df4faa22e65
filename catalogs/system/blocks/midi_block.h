#pragma once
// What the MIDI input and output blocks share: the parameters "device" (the
// virtual name of the MIDI device, empty for the default port) and
// "device_mode" (false: one midi value at a time, true: a midibuffer), neither
// editable while the patch runs; the device "device" names, looked up at
// Init; and the datatype of the MIDI pin that "device_mode" chooses.
#include "catalogs/system/blocks/device_block.h"

namespace Qev::system {

class CMidiBlockBase : public CDeviceBlockBase {
public:
    using CDeviceBlockBase::CDeviceBlockBase;

protected:
    static constexpr const char* kMidiClass = "midi";
    static constexpr const char* kMidiBufferClass = "midibuffer";

    // Registers the two parameters, "device_mode" set to the current mode.
    void RegisterMidiParameters();
    // The two parameters taken as string and bool again ("Invalid type cast.\n").
    void CheckMidiParameters();
    void DoneSignature() override;

    // The mode "device_mode" holds (the default logic exception without it),
    // and the MIDI pin's datatype class in that mode.
    bool ReadMode();
    const char* MidiClass() const { return m_bufferMode ? kMidiBufferClass : kMidiClass; }
    bool BufferMode() const { return m_bufferMode; }

private:
    IBool* m_mode = nullptr;
    bool m_bufferMode = false;
};

}  // namespace Qev::system
