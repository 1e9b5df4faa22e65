#pragma once
// The device classes of the system catalog and their enumerators. A device
// keeps the physical id the kernel gives it; the device of each class gets
// its own operations with its device layer. An enumerator is a snapshot of
// the devices of its class, taken when it is made, by the rules of
// device_backends.h.
#include <cstdint>
#include <string>

#include "catalogs/system/devices/device_backends.h"
#include "catalogs/system/devices/midi_devices.h"
#include "catalogs/system/devices/mixer_device.h"
#include "catalogs/system/devices/wave_input_device.h"
#include "catalogs/system/devices/wave_output_device.h"
#include "kernel/objects/object_impl.h"
#include "qev/IDevice.h"
#include "sdk/catalog_device.h"

namespace Qev::system {

// An enumerator over a fixed list; an index outside it throws the collection
// exception with the list's range.
class CDeviceEnumeratorImplBase : public CObjectImpl<IDeviceEnumerator, IDeviceClass> {
public:
    CDeviceEnumeratorImplBase(const OBJECT_CREATIONCTX* context, DeviceList list)
        : CObjectImpl(context), m_list(std::move(list))
    {
    }
    std::int32_t GetDeviceCount() override { return static_cast<std::int32_t>(m_list.ids.size()); }
    const char* GetDeviceID(std::int32_t index) override { return At(m_list.ids, index); }
    const char* GetDeviceName(std::int32_t index) override { return At(m_list.names, index); }

private:
    const char* At(const std::vector<std::string>& items, std::int32_t index) const;

    DeviceList m_list;
};

// The wave inputs and outputs and the MIDI input and output ports: the
// scripted list when there is one, else PortAudio's input-capable or
// output-capable devices, or the MIDI layer's ports.
template <std::shared_ptr<IIndexedDeviceBackend> (*List)()>
class CLayerDeviceEnumeratorImpl final : public CDeviceEnumeratorImplBase {
public:
    explicit CLayerDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context)
        : CDeviceEnumeratorImplBase(context, ListIndexedDevices(List().get()))
    {
    }
};
using CAudioSoundInDeviceEnumeratorImpl = CLayerDeviceEnumeratorImpl<&WaveInputList>;
using CAudioSoundOutDeviceEnumeratorImpl = CLayerDeviceEnumeratorImpl<&WaveOutputList>;
using CMidiInDeviceEnumeratorImpl = CLayerDeviceEnumeratorImpl<&MidiInputList>;
using CMidiOutDeviceEnumeratorImpl = CLayerDeviceEnumeratorImpl<&MidiOutputList>;

class CMixerDeviceEnumeratorImpl final : public CDeviceEnumeratorImplBase {
public:
    explicit CMixerDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context)
        : CDeviceEnumeratorImplBase(context, ListMixers(MixerBackend().get()))
    {
    }
};

class CSerialDeviceEnumeratorImpl final : public CDeviceEnumeratorImplBase {
public:
    explicit CSerialDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context)
        : CDeviceEnumeratorImplBase(context, ListSerialPorts())
    {
    }
};

}  // namespace Qev::system
