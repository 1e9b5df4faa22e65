#pragma once
// What the machine's device layers report to the enumerators of the system
// catalog, one backend per device class, and the naming rules that turn a
// report into the (id, name) lists of an enumerator:
//
// - wave input, wave output, MIDI input, MIDI output: the decimal index of
//   every device whose query succeeded ("0", "1", ...), named by its product;
// - mixers: the product name, made unique with " [1]", " [2]" ... in
//   enumeration order, named "<product> [<destinations>]";
// - serial ports: the fixed list "COM1" .. "COM40", each named by its id.
//
// Until a device layer is installed a class lists no device (but the mixers). The tests
// install scripted backends; a process may script them too through the
// environment variable QEV_SYSTEM_SCRIPTED_DEVICES (read once, when a backend
// is first asked for), "<class id>=<product>|<product>;<class id>=..." where a
// mixer's product is "<name>:<destinations>" and an empty product stands for a
// device whose query fails. QEV_SYSTEM_SCRIPTED_MIXERS names instead a file
// that describes scripted mixers with their lines, sources and controls
// (mixer_layer.h). Without a script the mixers are ALSA's.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/system/devices/mixer_layer.h"

namespace Qev::system {

// The device lists of the system catalog's classes.
namespace device_classes {
inline constexpr const char* kWaveInput = "wave_input_device";
inline constexpr const char* kWaveOutput = "wave_output_device";
inline constexpr const char* kMixer = "mixer_device";
inline constexpr const char* kMidiIn = "midiin_device";
inline constexpr const char* kMidiOut = "midiout_device";
inline constexpr const char* kSerial = "serial_device";
}  // namespace device_classes

struct DeviceList {
    std::vector<std::string> ids;
    std::vector<std::string> names;
};

// A device layer that numbers its devices (wave and MIDI).
class IIndexedDeviceBackend {
public:
    virtual ~IIndexedDeviceBackend() = default;
    virtual std::int32_t GetDeviceCount() = 0;
    // The product name of the device, nothing when its query fails.
    virtual std::optional<std::string> GetProductName(std::int32_t index) = 0;
};

// The backend of an indexed class (one of the wave and MIDI ids above), and
// the mixers' backend; setting one replaces the one before (null: no device).
std::shared_ptr<IIndexedDeviceBackend> IndexedBackend(const std::string& classID);
void SetIndexedBackend(const std::string& classID, std::shared_ptr<IIndexedDeviceBackend> backend);
// The class's scripted backend when there is one, else the machine's layer made afresh.
std::shared_ptr<IIndexedDeviceBackend> ScriptedOr(const std::string& classID,
                                                  std::shared_ptr<IIndexedDeviceBackend> (*makeMachines)());
// The mixers: the scripted ones when there are, else ALSA's (made on first use).
std::shared_ptr<IMixerBackend> MixerBackend();
void SetMixerBackend(std::shared_ptr<IMixerBackend> backend);

// The lists, by the rules above. ListMixers throws the logic exception of the
// module's message 3021 when a mixer's query fails.
DeviceList ListIndexedDevices(IIndexedDeviceBackend* backend);
DeviceList ListMixers(IMixerBackend* backend);
DeviceList ListSerialPorts();
// Hands the visitor each mixer in turn, with its unique id and its
// capabilities, until it answers false; message 3021 as ListMixers.
using MixerVisitor = std::function<bool(std::int32_t index, const std::string& id, const MixerCapabilities&)>;
void VisitMixers(IMixerBackend* backend, const MixerVisitor& visit);
// The mixer's id among those before it: its product name, or the first of
// "<product> [1]", "<product> [2]" ... not taken.
std::string UniqueMixerID(const std::string& productName, const std::vector<std::string>& taken);
// ALSA's mixers (alsa_mixer.cpp).
std::shared_ptr<IMixerBackend> MakeAlsaMixers();

// Scripted backends: a fixed list of products (nothing: a failing query).
class CScriptedIndexedBackend final : public IIndexedDeviceBackend {
public:
    explicit CScriptedIndexedBackend(std::vector<std::optional<std::string>> products) : m_products(std::move(products)) {}
    std::int32_t GetDeviceCount() override { return static_cast<std::int32_t>(m_products.size()); }
    std::optional<std::string> GetProductName(std::int32_t index) override { return m_products.at(index); }

private:
    std::vector<std::optional<std::string>> m_products;
};

}  // namespace Qev::system
