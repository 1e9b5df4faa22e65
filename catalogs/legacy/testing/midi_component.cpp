// The test component of the legacy MIDI message: no init data; its value is
// the packed message, kept as its four bytes.
#include <cstring>

#include "catalogs/legacy/testing/component_support.h"
#include "catalogs/legacy/testing/test_components.h"

namespace Qev::legacy::testing {

namespace {

struct MIDIBytes {
    std::uint32_t packed = 0;
    bool operator==(const MIDIBytes&) const = default;
};

class MIDIComponent;

class MIDIInterface final : public ComponentPart<com::ILegacyCOMMIDI, MIDIComponent> {
public:
    using ComponentPart::ComponentPart;

    HRESULT SetMessage(std::uint32_t packed) override;
    HRESULT GetMessage(std::uint32_t* packed) override;
};

class MIDIComponent final : public DatatypeComponent<MIDIComponent, kMIDIClsid> {
public:
    HRESULT QueryInterface(const com::IID& iid, void** object) override
    {
        return QueryWithPart<com::ILegacyCOMMIDI>(iid, object, com::IID_ILegacyCOMMIDI, m_midi);
    }

    HRESULT Serialize(void* destination) override
    {
        if (!destination)
            return E_POINTER;
        std::memcpy(destination, &value.packed, 4);
        return S_OK;
    }
    HRESULT Unserialize(std::int32_t length, const void* data) override
    {
        if (!data || length != 4)
            return E_INVALIDARG;
        std::memcpy(&value.packed, data, 4);
        return S_OK;
    }
    HRESULT GetSerializedSize(std::int32_t* size) override { return Answer(size, std::int32_t{4}); }

    MIDIBytes value;

private:
    MIDIInterface m_midi{*this};
};

HRESULT MIDIInterface::SetMessage(std::uint32_t packed)
{
    m_owner.value.packed = packed;
    return S_OK;
}
HRESULT MIDIInterface::GetMessage(std::uint32_t* packed) { return Answer(packed, m_owner.value.packed); }

}  // namespace

}  // namespace Qev::legacy::testing

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    return GetClassObject<MIDIComponent>(kMIDIClsid, clsid, iid, object);
}
