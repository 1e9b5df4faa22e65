// The test components of legacy blocks (test_components.h): a threshold and
// three blocks that show what a wrapper must survive. Execution and dialogs
// are not theirs (E_NOTIMPL).
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/legacy/block/descriptor.h"
#include "catalogs/legacy/block/manager.h"
#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/testing/component_support.h"
#include "catalogs/legacy/testing/descriptor_writer.h"
#include "catalogs/legacy/testing/test_components.h"

namespace Qev::legacy::testing {

namespace {

enum class Variant { Threshold, BadInPlace, Iconless, NoDescriptor };

DescriptorContent ContentOf(Variant variant)
{
    DescriptorContent content;
    content.flags = DESCRIPTOR_OWNER_DRAWN;
    content.width = 64;
    content.height = 48;
    content.inputs = {{"Value", kScalarClsid, INPUT_REQUIRED | INPUT_REQUIRED_FOR_EXECUTION}};
    content.outputs = {{"Above", kScalarClsid, variant == Variant::BadInPlace ? 1 : 0, -1}};
    content.parameters = {
        {"Threshold", PARAMETER_DOUBLE, PARAMETER_DESIGN_TIME | PARAMETER_RUN_TIME | PARAMETER_MINIMUM |
                                            PARAMETER_MAXIMUM,
         0.0, 1.0, std::nullopt, std::nullopt},
        {"Mode", PARAMETER_COMBO, PARAMETER_DESIGN_TIME | PARAMETER_LAYOUT, 0, 0,
         std::vector<std::string>{"Above", "Below"}, std::nullopt},
        {"Label", PARAMETER_STRING, PARAMETER_DESIGN_TIME, 0, 0, std::nullopt, std::nullopt},
    };
    if (variant != Variant::Iconless)
        content.icons = {101, 102};
    return content;
}

template <Variant kVariant>
class BlockComponent final : public ComponentObject<BlockComponent<kVariant>, com::ILegacyCOMBlock> {
public:
    BlockComponent() : m_descriptor(ContentOf(kVariant)) {}

    bool Answers(const com::IID& iid) const { return com::SameGuid(iid, com::IID_ILegacyCOMBlock); }

    HRESULT Attach(com::IUnknown* manager) override
    {
        if (!manager)
            return E_POINTER;
        if (kVariant == Variant::Threshold) {
            com::IQevraManager* host = nullptr;
            if (com::Succeeded(manager->QueryInterface(com::IID_IQevraManager, reinterpret_cast<void**>(&host)))) {
                host->PostMessage(0, kThresholdAttachMessage, 1);
                host->Release();
            }
        }
        return S_OK;
    }
    HRESULT Detach() override { return S_OK; }
    HRESULT Initialize(com::IUnknown*) override { return E_NOTIMPL; }
    HRESULT Deinitialize() override { return S_OK; }
    HRESULT GetDescriptor(const void** descriptor) override
    {
        if (!descriptor)
            return E_POINTER;
        *descriptor = nullptr;
        if (kVariant == Variant::NoDescriptor)
            return E_UNEXPECTED;
        *descriptor = m_descriptor.data();
        return S_OK;
    }
    HRESULT SetParam(std::int32_t index, const void* value) override
    {
        if (!value)
            return E_POINTER;
        const auto& given = *static_cast<const LegacyParameterValue*>(value);
        switch (index) {
        case 0:
            m_threshold = given.value.real;
            return given.kind == VALUE_DOUBLE ? S_OK : E_INVALIDARG;
        case 1:
            m_mode = given.value.integer;
            return given.kind == VALUE_INTEGER ? S_OK : E_INVALIDARG;
        case 2:
            if (given.kind != VALUE_STRING)
                return E_INVALIDARG;
            m_label = given.value.text ? given.value.text : "";
            return S_OK;
        default:
            return E_INVALIDARG;
        }
    }
    HRESULT GetParam(std::int32_t index, void* value) override
    {
        if (!value)
            return E_POINTER;
        auto& asked = *static_cast<LegacyParameterValue*>(value);
        switch (index) {
        case 0:
            asked.value.real = m_threshold;
            return S_OK;
        case 1:
            asked.value.integer = m_mode;
            return S_OK;
        case 2:
            asked.value.text = m_label.c_str();
            return S_OK;
        default:
            return E_INVALIDARG;
        }
    }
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
    // The private data: the threshold's 8 bytes, then the label's.
    HRESULT GetPrivateDataSize(std::uint32_t* size) override
    {
        if (!size)
            return E_POINTER;
        if (kVariant == Variant::NoDescriptor)
            return E_UNEXPECTED;
        *size = kVariant == Variant::Threshold ? static_cast<std::uint32_t>(sizeof m_threshold + m_label.size()) : 0;
        return S_OK;
    }
    HRESULT GetPrivateData(void* destination) override
    {
        if (!destination)
            return E_POINTER;
        auto* bytes = static_cast<unsigned char*>(destination);
        std::memcpy(bytes, &m_threshold, sizeof m_threshold);
        std::memcpy(bytes + sizeof m_threshold, m_label.data(), m_label.size());
        return S_OK;
    }
    HRESULT SetPrivateData(std::uint32_t size, const void* bytes) override
    {
        if (size < sizeof m_threshold || !bytes)
            return E_INVALIDARG;
        const auto* data = static_cast<const unsigned char*>(bytes);
        std::memcpy(&m_threshold, data, sizeof m_threshold);
        m_label.assign(reinterpret_cast<const char*>(data) + sizeof m_threshold, size - sizeof m_threshold);
        return S_OK;
    }

private:
    DescriptorWriter m_descriptor;
    double m_threshold = 0.5;
    std::int32_t m_mode = 0;
    std::string m_label;
};

}  // namespace

}  // namespace Qev::legacy::testing

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    if (Qev::legacy::com::SameGuid(clsid, kBadInPlaceClsid))
        return GetClassObject<BlockComponent<Variant::BadInPlace>>(kBadInPlaceClsid, clsid, iid, object);
    if (Qev::legacy::com::SameGuid(clsid, kIconlessClsid))
        return GetClassObject<BlockComponent<Variant::Iconless>>(kIconlessClsid, clsid, iid, object);
    if (Qev::legacy::com::SameGuid(clsid, kNoDescriptorClsid))
        return GetClassObject<BlockComponent<Variant::NoDescriptor>>(kNoDescriptorClsid, clsid, iid, object);
    return GetClassObject<BlockComponent<Variant::Threshold>>(kThresholdClsid, clsid, iid, object);
}
