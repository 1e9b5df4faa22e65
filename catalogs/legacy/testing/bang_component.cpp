// The test component of the legacy bang: no init data and no value of its
// own; its serial form is a single zero byte.
#include <cstring>

#include "catalogs/legacy/testing/component_support.h"
#include "catalogs/legacy/testing/test_components.h"

namespace Qev::legacy::testing {

namespace {

struct NoValue {
    bool operator==(const NoValue&) const = default;
};

class BangComponent final : public DatatypeComponent<BangComponent, kBangClsid> {
public:
    HRESULT Serialize(void* destination) override
    {
        if (!destination)
            return E_POINTER;
        std::memset(destination, 0, 1);
        return S_OK;
    }
    HRESULT Unserialize(std::int32_t length, const void* data) override
    {
        return data && length == 1 ? S_OK : E_INVALIDARG;
    }
    HRESULT GetSerializedSize(std::int32_t* size) override
    {
        if (!size)
            return E_POINTER;
        *size = 1;
        return S_OK;
    }

    NoValue value;
};

}  // namespace

}  // namespace Qev::legacy::testing

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    return GetClassObject<BangComponent>(kBangClsid, clsid, iid, object);
}
