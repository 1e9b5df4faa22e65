// The test component of the legacy string: no init data, its text kept as
// its bytes with a terminating zero and read through its string interface.
#include <cstring>
#include <string>

#include "catalogs/legacy/testing/component_support.h"
#include "catalogs/legacy/testing/test_components.h"

namespace Qev::legacy::testing {

namespace {

class StringComponent;

// The string interface of the component, answering for it.
class StringInterface final : public ComponentPart<com::ILegacyCOMString, StringComponent> {
public:
    using ComponentPart::ComponentPart;

    const char* GetString() override;
};

class StringComponent final : public DatatypeComponent<StringComponent, kStringClsid> {
public:
    HRESULT QueryInterface(const com::IID& iid, void** object) override
    {
        return QueryWithPart<com::ILegacyCOMString>(iid, object, com::IID_ILegacyCOMString, m_string);
    }

    HRESULT Serialize(void* destination) override
    {
        if (!destination)
            return E_POINTER;
        std::memcpy(destination, value.c_str(), value.size() + 1);
        return S_OK;
    }
    HRESULT Unserialize(std::int32_t length, const void* data) override
    {
        if (!data || length < 1 || static_cast<const char*>(data)[length - 1] != '\0')
            return E_INVALIDARG;
        value.assign(static_cast<const char*>(data));
        return S_OK;
    }
    HRESULT GetSerializedSize(std::int32_t* size) override
    {
        if (!size)
            return E_POINTER;
        *size = static_cast<std::int32_t>(value.size() + 1);
        return S_OK;
    }

    std::string value;

private:
    StringInterface m_string{*this};
};

const char* StringInterface::GetString() { return m_owner.value.c_str(); }

}  // namespace

}  // namespace Qev::legacy::testing

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    return GetClassObject<StringComponent>(kStringClsid, clsid, iid, object);
}
