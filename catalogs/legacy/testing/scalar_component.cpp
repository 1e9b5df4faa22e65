// The test component of the legacy scalar: its kind (0 integer, 1 double)
// comes from its init data, and its value is kept as 16 bytes of its own
// (kind, integer, double).
#include <cstring>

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

class ScalarComponent final : public DatatypeComponent<ScalarComponent, kScalarClsid> {
public:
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
};

}  // namespace

}  // namespace Qev::legacy::testing

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    return GetClassObject<ScalarComponent>(kScalarClsid, clsid, iid, object);
}
