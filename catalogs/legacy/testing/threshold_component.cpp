// The test components of legacy blocks (test_components.h): a threshold,
// three blocks that show what a wrapper must survive, and a probe that tells
// its host what its scheduler answers, the matrix-index clamp, and
// thresholds with a settings dialog, which shows the threshold with a step
// down and a step up. The others have no dialogs (E_NOTIMPL); the threshold
// paints its owner-drawn area.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/legacy/block/descriptor.h"
#include "catalogs/legacy/block/legacy_display.h"
#include "catalogs/legacy/block/manager.h"
#include "catalogs/legacy/block/scheduler.h"
#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/testing/component_support.h"
#include "catalogs/legacy/testing/descriptor_writer.h"
#include "catalogs/legacy/testing/test_components.h"

namespace Qev::legacy::testing {

namespace {

enum class Variant { Threshold, BadInPlace, Iconless, NoDescriptor, Probe, MatrixClamp, Dialog, DialogWithOk, HugeCounts };

constexpr bool HasDialog(Variant variant) { return variant == Variant::Dialog || variant == Variant::DialogWithOk; }

// The probe: one scalar input, "Output 0" of the "any" class (the CLSID
// its Initialize sets), "Output 1" in place of the input; parameters "PLAY"
// (a trigger), "Schedule" (0 periodic every kProbePeriod ms, 1 on request, 2
// passive) and "Ask" (a trigger that asks the scheduler for the time and
// SetOutputCLSID of the in-place output).
DescriptorContent ProbeContent()
{
    DescriptorContent content;
    content.inputs = {{"Value", kScalarClsid, INPUT_REQUIRED}};
    content.outputs = {{"Copy", com::kNullGuid, -1, -1}, {"Same", kScalarClsid, 0, -1}};
    content.parameters = {
        {"PLAY", PARAMETER_TRIGGER, PARAMETER_DESIGN_TIME | PARAMETER_RUN_TIME, 0, 0, std::nullopt, std::nullopt},
        {"Schedule", PARAMETER_INT, PARAMETER_DESIGN_TIME | PARAMETER_MINIMUM | PARAMETER_MAXIMUM, 0, 2, std::nullopt,
         std::nullopt},
        {"Ask", PARAMETER_TRIGGER, PARAMETER_DESIGN_TIME | PARAMETER_RUN_TIME, 0, 0, std::nullopt, std::nullopt},
    };
    content.icons = {101, 102};
    return content;
}

// The matrix-index clamp: one matrix input and the two indices "Row" and
// "Column", which it tells its host of as they are set ("index <i> <value>"),
// as it does of its executions.
DescriptorContent MatrixClampContent()
{
    DescriptorContent content;
    content.inputs = {{"Matrix", kMatrixClsid, INPUT_REQUIRED}};
    content.parameters = {
        {"Row", PARAMETER_INT, PARAMETER_DESIGN_TIME, 0, 0, std::nullopt, std::nullopt},
        {"Column", PARAMETER_INT, PARAMETER_DESIGN_TIME, 0, 0, std::nullopt, std::nullopt},
    };
    return content;
}

DescriptorContent ContentOf(Variant variant)
{
    if (variant == Variant::Probe)
        return ProbeContent();
    if (variant == Variant::MatrixClamp)
        return MatrixClampContent();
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
    if (HasDialog(variant))
        content.flags |= DESCRIPTOR_CUSTOM_WINDOW;
    if (variant == Variant::HugeCounts)
        content.inputCount = 0x7FFFFFFF;
    return content;
}

template <Variant kVariant>
class BlockComponent final : public ComponentObject<BlockComponent<kVariant>, com::ILegacyCOMBlock> {
public:
    BlockComponent() : m_descriptor(ContentOf(kVariant)) {}
    ~BlockComponent()
    {
        if (m_worker.joinable())
            m_worker.join();
        if (m_dialog)
            DestroyWindow(m_dialog);
    }

    bool Answers(const com::IID& iid) const { return com::SameGuid(iid, com::IID_ILegacyCOMBlock); }

    HRESULT Attach(com::IUnknown* manager) override
    {
        if (!manager)
            return E_POINTER;
        if (Runs()) {
            if (com::Succeeded(manager->QueryInterface(com::IID_IQevraManager, reinterpret_cast<void**>(&m_host)))) {
                if (kVariant == Variant::Threshold)
                    m_host->PostMessage(0, kThresholdAttachMessage, 1);
                // The host stays for the component's life; no reference is kept.
                m_host->Release();
            }
            // The scheduler is the host's IUnknown.
            if (com::Succeeded(manager->QueryInterface(com::IID_IQevraScheduler,
                                                       reinterpret_cast<void**>(&m_scheduler))))
                m_scheduler->Release();
        }
        return S_OK;
    }
    HRESULT Detach() override
    {
        m_host = nullptr;
        m_scheduler = nullptr;
        return S_OK;
    }
    HRESULT Initialize(com::IUnknown* scheduler) override
    {
        if (!Runs())
            return E_NOTIMPL;
        if (!scheduler)
            return E_POINTER;
        if (kVariant == Variant::Probe) {
            if (m_schedule == 0)
                m_scheduler->SetPeriod(0, kProbePeriod);
            else if (m_schedule == 1)
                m_scheduler->SetOnRequest(0, 7);
            m_scheduler->SetOutputCLSID(0, 0, kScalarClsid);
        }
        return S_OK;
    }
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
        if (kVariant == Variant::Probe)
            return SetProbeParam(index, given);
        if (kVariant == Variant::MatrixClamp) {
            if (index < 0 || index > 1 || given.kind != VALUE_INTEGER)
                return E_INVALIDARG;
            m_indices[index] = given.value.integer;
            Tell("index " + std::to_string(index) + " " + std::to_string(m_indices[index]));
            return S_OK;
        }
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
        if (kVariant == Variant::Probe) {
            if (index == 1)
                asked.value.integer = m_schedule;
            return index >= 0 && index < 3 ? S_OK : E_INVALIDARG;
        }
        if (kVariant == Variant::MatrixClamp) {
            if (index < 0 || index > 1)
                return E_INVALIDARG;
            asked.value.integer = m_indices[index];
            return S_OK;
        }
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
    HRESULT Prepare() override { return Runs() ? S_OK : E_NOTIMPL; }
    HRESULT CheckComponent() override { return Runs() ? S_OK : E_NOTIMPL; }
    HRESULT StartComponent() override
    {
        if (kVariant == Variant::Probe)
            Tell("start");
        return Runs() ? S_OK : E_NOTIMPL;
    }
    HRESULT ExecuteComponent(std::int32_t, std::int32_t) override
    {
        if (kVariant == Variant::Probe) {
            // Numbered: the kernel passes a text its block repeats only once.
            Tell("execute " + std::to_string(++m_executions));
            com::ILegacyCOMDatatype* output = nullptr;
            if (com::Failed(m_scheduler->GetOutputObject(0, 0, &output)))
                return E_FAIL;
            return m_scheduler->CommitOutput(0, 0);
        }
        if (kVariant == Variant::MatrixClamp) {
            Tell("execute " + std::to_string(++m_executions));
            return S_OK;
        }
        if (kVariant != Variant::Threshold)
            return E_NOTIMPL;
        // Above (mode 0) or below (mode 1) the threshold gives 1, else 0; the
        // output is the input's value, written in place.
        com::ILegacyCOMDatatype* input = nullptr;
        com::com_ptr<com::ILegacyCOMScalar> scalar;
        double value = 0.0;
        if (com::Failed(m_scheduler->GetInputObject(0, 0, &input)) || !input ||
            com::Failed(input->QueryInterface(com::IID_ILegacyCOMScalar, scalar.out())) ||
            com::Failed(scalar->GetDouble(&value)))
            return E_FAIL;
        const bool passes = m_mode == 0 ? value > m_threshold : value < m_threshold;
        com::ILegacyCOMDatatype* output = nullptr;
        if (com::Failed(m_scheduler->GetOutputObject(0, 0, &output)) || output != input)
            return E_FAIL;
        scalar->SetDouble(passes ? 1.0 : 0.0);
        return m_scheduler->CommitOutput(0, 0);
    }
    HRESULT StopComponent() override { return Runs() ? S_OK : E_NOTIMPL; }
    HRESULT DoneComponent() override { return Runs() ? S_OK : E_NOTIMPL; }
    HRESULT OpenCustomDlg(void** window) override
    {
        if (!window)
            return E_POINTER;
        *window = nullptr;
        if (!HasDialog(kVariant))
            return E_NOTIMPL;
        if (!m_dialog) {
            m_dialog = QevCreateWindow(&DialogProcedure, nullptr, this);
            SetWindowPos(m_dialog, nullptr, 0, 0, kDialogWidth, kDialogHeight, SWP_NOMOVE | SWP_NOZORDER);
            // Its settings: the threshold, a step down and a step up.
            CreateWindowExQ(0, "STATIC", "Threshold", WS_CHILD | WS_VISIBLE, 10, 10, 70, 24, m_dialog,
                            kDialogThresholdLabel);
            CreateWindowExQ(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 80, 10, 50, 24, m_dialog, kDialogThresholdValue);
            CreateWindowExQ(0, "BUTTON", "-", WS_CHILD | WS_VISIBLE, 136, 10, 28, 24, m_dialog, kDialogStepDown);
            CreateWindowExQ(0, "BUTTON", "+", WS_CHILD | WS_VISIBLE, 170, 10, 28, 24, m_dialog, kDialogStepUp);
            if (kVariant == Variant::DialogWithOk)
                CreateWindowExQ(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, kDialogHeight - 30, 60, 24,
                                m_dialog, 1);
        }
        // The dialog opens on the threshold the block has.
        m_edited = m_threshold;
        ShowEdited();
        *window = m_dialog;
        Tell("dialog open");
        return S_OK;
    }
    HRESULT CloseCustomDlg() override
    {
        if (m_worker.joinable())
            m_worker.join();
        if (m_dialog)
            DestroyWindow(m_dialog);
        m_dialog = nullptr;
        return S_OK;
    }
    HRESULT OpenAboutDlg(void** window) override
    {
        if (window)
            *window = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CloseAboutDlg() override { return S_OK; }
    // The threshold paints its value in black with the font it is handed,
    // and says which font that was.
    HRESULT OnPaint(void* context, std::int32_t left, std::int32_t top, std::int32_t, std::int32_t) override
    {
        auto* paint = static_cast<LegacyPaintContext*>(context);
        if (kVariant != Variant::Threshold || !paint || !paint->canvas || paint->font.family.empty() ||
            !(paint->font.pixelSize > 0))
            return E_FAIL;
        paint->canvas->drawText(std::to_string(m_threshold), paint->font, {0, 0, 0, 0xFF},
                                {static_cast<double>(left) + 2, static_cast<double>(top) + 2});
        Tell("paint " + paint->font.family + " " + std::to_string(static_cast<int>(paint->font.pixelSize)));
        return S_OK;
    }
    // The private data: the threshold's 8 bytes, then the label's.
    HRESULT GetPrivateDataSize(std::uint32_t* size) override
    {
        if (!size)
            return E_POINTER;
        if (kVariant == Variant::NoDescriptor)
            return E_UNEXPECTED;
        *size = kVariant == Variant::Threshold || HasDialog(kVariant)
                    ? static_cast<std::uint32_t>(sizeof m_threshold + m_label.size())
                    : 0;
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
    static constexpr std::int32_t kProbePeriod = kProbeFirstPeriod;
    static constexpr std::int32_t kProbeLaterPeriod = kProbeSecondPeriod;

    static bool Runs()
    {
        return kVariant == Variant::Threshold || kVariant == Variant::Probe || kVariant == Variant::MatrixClamp ||
               HasDialog(kVariant);
    }
    // The settings dialog: the user's edit waits for the command of control
    // id 1; a change is the component's at once.
    static LRESULT DialogProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        auto* self = static_cast<BlockComponent*>(QevGetWindowUserData(window));
        if (!self || !self->m_host)
            return 0;
        switch (message) {
        case kDialogEdit:
            self->m_edited = static_cast<double>(lparam) / 1000.0;
            self->ShowEdited();
            self->m_host->SettingsModified(0);
            return 1;
        case kDialogChange:
            self->m_threshold = static_cast<double>(lparam) / 1000.0;
            self->m_host->PrivateDataChanged(0);
            return 1;
        case kDialogMarker:
            self->Tell("marker");
            return 1;
        case kDialogEditElsewhere:
            if (self->m_worker.joinable())
                self->m_worker.join();
            self->m_worker = std::thread([self] { self->m_host->SettingsModified(0); });
            return 1;
        case WM_COMMAND:
            self->Tell("command " + std::to_string(wparam));
            if ((wparam & 0xFFFF) == 1)
                self->m_threshold = self->m_edited;
            // A step of the threshold within its range: the user's edit.
            if ((wparam & 0xFFFF) == kDialogStepDown || (wparam & 0xFFFF) == kDialogStepUp) {
                const double step = (wparam & 0xFFFF) == kDialogStepUp ? kDialogStep : -kDialogStep;
                // In whole hundredths, as the dialog shows it.
                self->m_edited = std::clamp(std::round((self->m_edited + step) * 100) / 100, 0.0, 1.0);
                self->ShowEdited();
                self->m_host->SettingsModified(0);
            }
            return 1;
        default:
            return 0;
        }
    }
    // The threshold the dialog shows, the user's edit.
    void ShowEdited()
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", m_edited);
        if (HWND value = m_dialog ? GetDlgItem(m_dialog, kDialogThresholdValue) : nullptr)
            SetWindowText(value, text);
    }
    void Tell(const std::string& text)
    {
        if (m_host)
            m_host->PostMessage(0, ("probe: " + text).c_str(), 1);
    }
    HRESULT SetProbeParam(std::int32_t index, const LegacyParameterValue& given)
    {
        switch (index) {
        case 0:
            Tell(given.kind == VALUE_BANG ? "bang PLAY" : "value PLAY");
            return S_OK;
        case 1:
            m_schedule = given.value.integer;
            return S_OK;
        case 2: {
            std::uint32_t time = 99;
            const HRESULT asked = m_scheduler ? m_scheduler->GetTime(0, &time) : E_FAIL;
            const HRESULT inPlace = m_scheduler ? m_scheduler->SetOutputCLSID(0, 1, kScalarClsid) : E_FAIL;
            const HRESULT period = m_scheduler && m_schedule == 0 ? m_scheduler->SetPeriod(0, kProbeLaterPeriod) : S_FALSE;
            // Icon 1 has no bitmap in the library.
            const HRESULT icon = m_host ? m_host->SetIcon(0, 1) : E_FAIL;
            char text[160];
            std::snprintf(text, sizeof text, "time %s %u, in-place CLSID %s, period %s, icon %s",
                          com::Succeeded(asked) ? "ok" : "failed", time, com::Succeeded(inPlace) ? "ok" : "failed",
                          period == S_FALSE ? "kept" : com::Succeeded(period) ? "ok" : "failed",
                          com::Succeeded(icon) ? "ok" : "failed");
            Tell(text);
            return S_OK;
        }
        default:
            return E_INVALIDARG;
        }
    }

    DescriptorWriter m_descriptor;
    com::IQevraManager* m_host = nullptr;
    com::IQevraScheduler* m_scheduler = nullptr;
    std::int32_t m_schedule = 2;
    std::int32_t m_executions = 0;
    double m_threshold = 0.5;
    std::int32_t m_mode = 0;
    std::string m_label;
    std::int32_t m_indices[2] = {0, 0};
    HWND m_dialog = nullptr;
    double m_edited = 0.5;
    std::thread m_worker;
};

// Icon 101 as the library's bitmap resource: a device-independent bitmap of
// kIconSize x kIconSize 32-bit pixels, top-down, transparent but for the
// opaque red square of kIconSquare pixels at its centre.
const std::vector<std::uint8_t>& IconBytes()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> dib(40 + kIconSize * kIconSize * 4, 0);
        const auto put = [&dib](std::size_t at, std::uint32_t value) {
            for (int b = 0; b < 4; ++b)
                dib[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
        };
        put(0, 40);
        put(4, kIconSize);
        put(8, static_cast<std::uint32_t>(-kIconSize));
        dib[12] = 1;
        dib[14] = 32;
        put(20, kIconSize * kIconSize * 4);
        const int first = (kIconSize - kIconSquare) / 2;
        for (int y = first; y < first + kIconSquare; ++y)
            for (int x = first; x < first + kIconSquare; ++x) {
                const std::size_t at = 40 + (static_cast<std::size_t>(y) * kIconSize + x) * 4;
                dib[at + 2] = 0xFF;  // red
                dib[at + 3] = 0xFF;  // opaque
            }
        return dib;
    }();
    return bytes;
}

}  // namespace

}  // namespace Qev::legacy::testing

// The library's resources, found as the project's modules' are.
extern "C" __attribute__((visibility("default"))) bool QevModule_FindResource(const char* name, const char* type,
                                                                             const void** data, std::uint32_t* size)
{
    if (!name || !type || !data || !size || std::strcmp(name, "#101") != 0 || std::strcmp(type, "BITMAP") != 0)
        return false;
    const std::vector<std::uint8_t>& bytes = Qev::legacy::testing::IconBytes();
    *data = bytes.data();
    *size = static_cast<std::uint32_t>(bytes.size());
    return true;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid,
                                                                             void** object)
{
    using namespace Qev::legacy::testing;
    if (Qev::legacy::com::SameGuid(clsid, kBadInPlaceClsid))
        return GetClassObject<BlockComponent<Variant::BadInPlace>>(kBadInPlaceClsid, clsid, iid, object);
    if (Qev::legacy::com::SameGuid(clsid, kIconlessClsid))
        return GetClassObject<BlockComponent<Variant::Iconless>>(kIconlessClsid, clsid, iid, object);
    if (Qev::legacy::com::SameGuid(clsid, kProbeClsid))
        return GetClassObject<BlockComponent<Variant::Probe>>(kProbeClsid, clsid, iid, object);
    if (Qev::legacy::com::SameGuid(clsid, kMatrixClampClsid))
        return GetClassObject<BlockComponent<Variant::MatrixClamp>>(kMatrixClampClsid, clsid, iid, object);
    if (Qev::legacy::com::SameGuid(clsid, kDialogClsid))
        return GetClassObject<BlockComponent<Variant::Dialog>>(kDialogClsid, clsid, iid, object);
    if (Qev::legacy::com::SameGuid(clsid, kExcludedDialogClsid))
        return GetClassObject<BlockComponent<Variant::Dialog>>(kExcludedDialogClsid, clsid, iid, object);
    if (Qev::legacy::com::SameGuid(clsid, kDialogWithOkClsid))
        return GetClassObject<BlockComponent<Variant::DialogWithOk>>(kDialogWithOkClsid, clsid, iid, object);
    if (Qev::legacy::com::SameGuid(clsid, kHugeCountsClsid))
        return GetClassObject<BlockComponent<Variant::HugeCounts>>(kHugeCountsClsid, clsid, iid, object);
    if (Qev::legacy::com::SameGuid(clsid, kNoDescriptorClsid))
        return GetClassObject<BlockComponent<Variant::NoDescriptor>>(kNoDescriptorClsid, clsid, iid, object);
    return GetClassObject<BlockComponent<Variant::Threshold>>(kThresholdClsid, clsid, iid, object);
}
