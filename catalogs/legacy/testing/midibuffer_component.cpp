// The test component of the legacy MIDI buffer: no init data; its value is
// its events in order, kept as 8 bytes each (packed message, time).
#include <cstring>
#include <vector>

#include "catalogs/legacy/testing/component_support.h"
#include "catalogs/legacy/testing/test_components.h"

namespace Qev::legacy::testing {

namespace {

// More would be no test of ours.
constexpr std::size_t kMostEvents = 1u << 20;

struct EventBytes {
    std::vector<std::uint8_t> bytes;
    bool operator==(const EventBytes&) const = default;
};

class MIDIBufferComponent;

class MIDIBufferInterface final : public ComponentPart<com::ILegacyCOMMIDIBuffer, MIDIBufferComponent> {
public:
    using ComponentPart::ComponentPart;

    HRESULT GetCount(std::int32_t* count) override;
    HRESULT AddEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::int32_t time) override;
    HRESULT GetEvent(std::int32_t index, com::LegacyMIDIEvent* event) override;
    HRESULT Clear() override;
};

class MIDIBufferComponent final : public DatatypeComponent<MIDIBufferComponent, kMIDIBufferClsid> {
public:
    HRESULT QueryInterface(const com::IID& iid, void** object) override
    {
        return QueryWithPart<com::ILegacyCOMMIDIBuffer>(iid, object, com::IID_ILegacyCOMMIDIBuffer, m_events);
    }

    HRESULT Serialize(void* destination) override
    {
        if (!destination)
            return E_POINTER;
        if (!value.bytes.empty())
            std::memcpy(destination, value.bytes.data(), value.bytes.size());
        return S_OK;
    }
    HRESULT Unserialize(std::int32_t length, const void* data) override
    {
        if (length < 0 || length % 8 != 0 || static_cast<std::size_t>(length) / 8 > kMostEvents ||
            (length > 0 && !data))
            return E_INVALIDARG;
        const auto* from = static_cast<const std::uint8_t*>(data);
        value.bytes.assign(from, from + length);
        return S_OK;
    }
    HRESULT GetSerializedSize(std::int32_t* size) override
    {
        return Answer(size, static_cast<std::int32_t>(value.bytes.size()));
    }

    EventBytes value;

private:
    MIDIBufferInterface m_events{*this};
};

HRESULT MIDIBufferInterface::GetCount(std::int32_t* count)
{
    return Answer(count, static_cast<std::int32_t>(m_owner.value.bytes.size() / 8));
}
HRESULT MIDIBufferInterface::AddEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                                      std::int32_t time)
{
    if (m_owner.value.bytes.size() / 8 >= kMostEvents)
        return E_OUTOFMEMORY;
    const com::LegacyMIDIEvent event{com::PackMIDI(status, data1, data2), time};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&event);
    m_owner.value.bytes.insert(m_owner.value.bytes.end(), bytes, bytes + sizeof event);
    return S_OK;
}
HRESULT MIDIBufferInterface::GetEvent(std::int32_t index, com::LegacyMIDIEvent* event)
{
    if (!event)
        return E_POINTER;
    if (index < 0 || static_cast<std::size_t>(index) >= m_owner.value.bytes.size() / 8)
        return E_INVALIDARG;
    std::memcpy(event, m_owner.value.bytes.data() + 8 * static_cast<std::size_t>(index), sizeof *event);
    return S_OK;
}
HRESULT MIDIBufferInterface::Clear()
{
    m_owner.value.bytes.clear();
    return S_OK;
}

}  // namespace

}  // namespace Qev::legacy::testing

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    return GetClassObject<MIDIBufferComponent>(kMIDIBufferClsid, clsid, iid, object);
}
