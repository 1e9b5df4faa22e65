// The test component of the legacy scalar: its kind (0 integer, 1 double)
// comes from its init data, and its value is kept as 16 bytes of its own
// (kind, integer, double).
#include <cstring>

#include "catalogs/legacy/com/legacy_interfaces.h"

#include "catalogs/legacy/testing/component_support.h"
#include "catalogs/legacy/testing/test_components.h"

namespace Qev::legacy::testing {

namespace {

struct ScalarBytes {
    std::int32_t kind;
    std::int32_t integer;
    double real;
    bool operator==(const ScalarBytes&) const = default;
};

class ScalarComponent;

// The scalar interface of the component, answering for it.
class ScalarInterface final : public ComponentPart<com::ILegacyCOMScalar, ScalarComponent> {
public:
    using ComponentPart::ComponentPart;

    HRESULT GetType(std::int32_t* type) override;
    HRESULT SetInt(std::int32_t value) override;
    HRESULT SetDouble(double value) override;
    HRESULT GetInt(std::int32_t* value) override;
    HRESULT GetDouble(double* value) override;
};

class ScalarComponent final : public DatatypeComponent<ScalarComponent, kScalarClsid> {
public:
    HRESULT QueryInterface(const com::IID& iid, void** object) override
    {
        return QueryWithPart<com::ILegacyCOMScalar>(iid, object, com::IID_ILegacyCOMScalar, m_scalar);
    }

    static constexpr const void* kInitData = kScalarInitData;
    static constexpr std::int32_t kInitDataSize = sizeof(kScalarInitData);

    HRESULT Init(const void* initData) override
    {
        value = ScalarBytes{};
        if (initData) {
            std::uint32_t words[2] = {0, 0};
            std::memcpy(words, initData, sizeof(std::uint32_t));
            if (words[0] >= sizeof(std::uint32_t))
                std::memcpy(&words[1], static_cast<const std::uint8_t*>(initData) + 4, sizeof(std::uint32_t));
            value.kind = static_cast<std::int32_t>(words[1]);
        }
        return S_OK;
    }
    HRESULT Serialize(void* destination) override
    {
        if (!destination)
            return E_POINTER;
        std::memcpy(destination, &value, sizeof(ScalarBytes));
        return S_OK;
    }
    HRESULT Unserialize(std::int32_t length, const void* data) override
    {
        if (!data || length != static_cast<std::int32_t>(sizeof(ScalarBytes)))
            return E_INVALIDARG;
        std::memcpy(&value, data, sizeof(ScalarBytes));
        return S_OK;
    }
    HRESULT GetSerializedSize(std::int32_t* size) override
    {
        if (!size)
            return E_POINTER;
        *size = static_cast<std::int32_t>(sizeof(ScalarBytes));
        return S_OK;
    }

    ScalarBytes value{};

private:
    ScalarInterface m_scalar{*this};
};

HRESULT ScalarInterface::GetType(std::int32_t* type) { return Answer(type, m_owner.value.kind); }
HRESULT ScalarInterface::SetInt(std::int32_t v)
{
    m_owner.value.integer = v;
    m_owner.value.real = v;
    return S_OK;
}
HRESULT ScalarInterface::SetDouble(double v)
{
    m_owner.value.real = v;
    // Truncated where it fits, 0 otherwise (NaN among them).
    m_owner.value.integer = v > -2147483649.0 && v < 2147483648.0 ? static_cast<std::int32_t>(v) : 0;
    return S_OK;
}
HRESULT ScalarInterface::GetInt(std::int32_t* v) { return Answer(v, m_owner.value.integer); }
HRESULT ScalarInterface::GetDouble(double* v) { return Answer(v, m_owner.value.real); }

}  // namespace

}  // namespace Qev::legacy::testing

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    return GetClassObject<ScalarComponent>(kScalarClsid, clsid, iid, object);
}
