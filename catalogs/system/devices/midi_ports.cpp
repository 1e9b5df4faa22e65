#include "catalogs/system/devices/midi_ports.h"

#include "catalogs/system/devices/installed_layer.h"

namespace Qev::system {

namespace {

using MidiLayer = CInstalledLayer<IMidiBackend, &MakeRtMidiBackend>;

}  // namespace

std::shared_ptr<IMidiBackend> MidiBackend() { return MidiLayer::Get(); }
void SetMidiBackend(std::shared_ptr<IMidiBackend> backend) { MidiLayer::Set(std::move(backend)); }

std::shared_ptr<IIndexedDeviceBackend> MidiInputList()
{
    return ScriptedOr(device_classes::kMidiIn, &MakeRtMidiInputList);
}

std::shared_ptr<IIndexedDeviceBackend> MidiOutputList()
{
    return ScriptedOr(device_classes::kMidiOut, &MakeRtMidiOutputList);
}

std::size_t ShortMessageLength(std::uint8_t status)
{
    if (status < 0x80)
        return 2;
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        break;
    default:
        return 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

std::uint32_t PackShortMessage(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < count && i < 3; ++i)
        packed |= std::uint32_t{bytes[i]} << (8 * i);
    return packed;
}

}  // namespace Qev::system
