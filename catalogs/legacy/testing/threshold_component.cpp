// The test component of a legacy threshold block: it answers for the block
// interface; what a block wrapper asks of it beyond attaching is not there
// yet (E_NOTIMPL).
#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/testing/component_support.h"
#include "catalogs/legacy/testing/test_components.h"

namespace Qev::legacy::testing {

namespace {

class ThresholdComponent final : public ComponentObject<ThresholdComponent, com::ILegacyCOMBlock> {
public:
    bool Answers(const com::IID& iid) const { return com::SameGuid(iid, com::IID_ILegacyCOMBlock); }

    HRESULT Attach(com::IUnknown* manager) override { return manager ? S_OK : E_POINTER; }
    HRESULT Detach() override { return S_OK; }
    HRESULT Initialize(com::IUnknown*) override { return E_NOTIMPL; }
    HRESULT Deinitialize() override { return S_OK; }
    HRESULT GetDescriptor(const void** descriptor) override
    {
        if (descriptor)
            *descriptor = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetParam(std::int32_t, const void*) override { return E_NOTIMPL; }
    HRESULT GetParam(std::int32_t, void*) override { return E_NOTIMPL; }
    HRESULT Prepare() override { return E_NOTIMPL; }
    HRESULT CheckComponent() override { return E_NOTIMPL; }
    HRESULT StartComponent() override { return E_NOTIMPL; }
    HRESULT ExecuteComponent(std::int32_t, std::int32_t) override { return E_NOTIMPL; }
    HRESULT StopComponent() override { return E_NOTIMPL; }
    HRESULT DoneComponent() override { return E_NOTIMPL; }
    HRESULT OpenCustomDlg(void** window) override
    {
        if (window)
            *window = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CloseCustomDlg() override { return S_OK; }
    HRESULT OpenAboutDlg(void** window) override
    {
        if (window)
            *window = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CloseAboutDlg() override { return S_OK; }
    HRESULT OnPaint(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return E_NOTIMPL; }
    HRESULT GetPrivateDataSize(std::uint32_t* size) override
    {
        if (!size)
            return E_POINTER;
        *size = 0;
        return S_OK;
    }
    HRESULT GetPrivateData(void*) override { return S_OK; }
    HRESULT SetPrivateData(std::uint32_t, const void*) override { return S_OK; }
};

}  // namespace

}  // namespace Qev::legacy::testing

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    return GetClassObject<ThresholdComponent>(kThresholdClsid, clsid, iid, object);
}
