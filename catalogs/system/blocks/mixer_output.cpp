#include "catalogs/system/blocks/mixer_output.h"

#include "catalogs/system/devices/device_backends.h"
#include "catalogs/system/system_messages.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IKernelServices.h"

namespace Qev::system {

namespace {

constexpr const char* kDevice = "device";
constexpr const char* kLine = "line";
constexpr const char* kSource = "source";
constexpr const char* kUseLine = "use_line";
constexpr bool kDefaultUseLine = false;

// Closes the mixer it opened when it goes.
class OpenedMixer {
public:
    explicit OpenedMixer(IMixerDevice* given) : m_device(given) {}
    ~OpenedMixer() { Close(); }
    OpenedMixer(const OpenedMixer&) = delete;
    OpenedMixer& operator=(const OpenedMixer&) = delete;

    // The given mixer, else the one found, opened.
    template <class Find>
    IMixerDevice& Get(Find&& find)
    {
        if (!m_device) {
            IMixerDevice* found = find();
            found->OpenDevice();
            m_device = m_opened = found;
        }
        return *m_device;
    }
    void Close()
    {
        if (m_opened)
            m_opened->CloseDevice();
        m_opened = nullptr;
    }

private:
    IMixerDevice* m_device;
    IMixerDevice* m_opened = nullptr;
};

// Runs one update of the block on the mixer given, else on the one that
// `find` answers, opened for it when the update asks for it. The update
// answers whether it changed what it looks after; once the mixer is closed
// again, that is one signature-changed event when notifying. A failure is
// posted with the module's text `failureID` when notifying.
template <class Find, class Update>
void Updating(CCatalogBlock& block, bool notify, IMixerDevice* given, int failureID, Find&& find, Update&& update)
{
    OpenedMixer opened(given);
    try {
        const bool changed = update([&]() -> IMixerDevice& { return opened.Get(find); });
        opened.Close();
        if (notify && changed)
            block.FireSignatureChanged();
    } catch (const IException& e) {
        opened.Close();
        if (notify)
            block.NotifyError(LoadResourceString(failureID).c_str(), e.GetDescription());
    }
}

}  // namespace

CMixerOutputImpl::CMixerOutputImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

void CMixerOutputImpl::InitSignature()
{
    pin_info device(kDevice);
    device.opens(OPENED_DEVICE);
    device.name(IDS_MIXER_OUTPUT_DEVICE).description(IDS_MIXER_OUTPUT_DEVICE_DESCRIPTION).run_time(false);
    m_device = RegisterStringParameter(device, "");
    pin_info line(kLine);
    line.name(IDS_MIXER_OUTPUT_LINE).description(IDS_MIXER_OUTPUT_LINE_DESCRIPTION).run_time(false);
    line.combo(0, true, true);
    m_line = RegisterIntParameter(line, 0);
    pin_info source(kSource);
    source.name(IDS_MIXER_OUTPUT_SOURCE).description(IDS_MIXER_OUTPUT_SOURCE_DESCRIPTION).run_time(false);
    source.combo(0, true, true);
    m_source = RegisterIntParameter(source, 0);
    pin_info useLine(kUseLine);
    useLine.name(IDS_MIXER_OUTPUT_USE_LINE).description(IDS_MIXER_OUTPUT_USE_LINE_DESCRIPTION).run_time(false);
    m_useLine = RegisterBoolParameter(useLine, kDefaultUseLine);
    UpdateLines(false);
}

void CMixerOutputImpl::CheckSignature()
{
    DoneSignature();
    m_device = GetParameterDatatype<IString>(kDevice);
    for (const char* id : {kLine, kSource}) {
        interface_cast<IIntDomain>(GetParameterSignature(id)->GetDomain());
        GetComboLayout(id);
    }
    m_line = GetParameterDatatype<IInt>(kLine);
    m_source = GetParameterDatatype<IInt>(kSource);
    m_useLine = GetParameterDatatype<IBool>(kUseLine);
    UpdateLines(false);
}

void CMixerOutputImpl::DoneSignature()
{
    m_device = nullptr;
    m_line = nullptr;
    m_source = nullptr;
    m_useLine = nullptr;
}

void CMixerOutputImpl::OnChangedParameter(const std::string& id)
{
    if (id == kDevice)
        UpdateLines(true);
    else if (id == kLine)
        UpdateSources(true, nullptr);
    else if (id == kSource || id == kUseLine)
        UpdateControls(true, nullptr);
}

IMixerDevice* CMixerOutputImpl::FindDevice()
{
    if (!m_device)
        throw CLogicExceptionImpl("%s", "ILogicException");
    IDevice* device = GetKernelServices()->CreateDevice("system", device_classes::kMixer, m_device->GetValue());
    auto* mixer = dynamic_cast<IMixerDevice*>(device);
    if (!mixer)
        throw CCastExceptionImpl();
    return mixer;
}

bool CMixerOutputImpl::OfferChoices(const char* id, IInt* value, const std::vector<std::string>& texts)
{
    IComboDatatypeLayout* combo = GetComboLayout(id);
    const auto count = static_cast<std::int32_t>(texts.size());
    bool changed = count != combo->GetItemCount();
    GetParameterSignature(id)->SetEnabled(count > 0);
    if (count == 0)
        return changed;
    interface_cast<IIntDomain>(GetParameterSignature(id)->GetDomain())
        ->SetBounds(0, DOMAIN_BOUND_INCLUSIVE, count, DOMAIN_BOUND_EXCLUSIVE);
    if (value->GetValue() < 0)
        value->SetValue(0);
    else if (value->GetValue() >= count)
        value->SetValue(count - 1);
    combo->SetItemCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string& text = texts[static_cast<std::size_t>(i)];
        const char* previous = combo->GetItem(i);
        if (!previous || text != previous)
            changed = true;
        combo->SetItem(i, text.c_str());
    }
    return changed;
}

void CMixerOutputImpl::UpdateLines(bool notify)
{
    Updating(*this, notify, nullptr, IDS_MIXER_LINES_UPDATE_FAILED, [this] { return FindDevice(); },
             [&](auto&& mixer) {
                 if (!m_line)
                     throw CLogicExceptionImpl("%s", "ILogicException");
                 IMixerDevice& device = mixer();
                 std::vector<std::string> names;
                 for (std::int32_t i = 0; i < device.GetLineCount(); ++i)
                     names.emplace_back(device.GetLine(i)->GetName());
                 const bool changed = OfferChoices(kLine, m_line, names);
                 UpdateSources(notify && !changed, &device);
                 return changed;
             });
}

void CMixerOutputImpl::UpdateSources(bool notify, IMixerDevice* given)
{
    Updating(*this, notify, given, IDS_MIXER_SOURCES_UPDATE_FAILED, [this] { return FindDevice(); },
             [&](auto&& mixer) {
                 if (!m_line || !m_source)
                     throw CLogicExceptionImpl("%s", "ILogicException");
                 // The controls stay as they are.
                 if (!GetParameterSignature(kLine)->IsEnabled()) {
                     GetParameterSignature(kSource)->SetEnabled(false);
                     return false;
                 }
                 IMixerDevice& device = mixer();
                 const IMixerDeviceLine* line = device.GetLine(m_line->GetValue());
                 std::vector<std::string> names;
                 for (std::int32_t i = 0; i < line->GetSourceCount(); ++i)
                     names.emplace_back(line->GetSource(i)->GetName());
                 const bool changed = OfferChoices(kSource, m_source, names);
                 UpdateControls(notify && !changed, &device);
                 return changed;
             });
}

IMixerDeviceControls* CMixerOutputImpl::ChosenHolder(IMixerDevice& device) const
{
    if (m_useLine->GetValue())
        return GetParameterSignature(kLine)->IsEnabled() ? device.GetLine(m_line->GetValue()) : nullptr;
    if (!GetParameterSignature(kSource)->IsEnabled())
        return nullptr;
    return device.GetLine(m_line->GetValue())->GetSource(m_source->GetValue());
}

void CMixerOutputImpl::UpdateControls(bool notify, IMixerDevice* given)
{
    Updating(*this, notify, given, IDS_MIXER_CONTROLS_UPDATE_FAILED, [this] { return FindDevice(); },
             [&](auto&& mixer) {
                 if (!m_line || !m_source || !m_useLine)
                     throw CLogicExceptionImpl("%s", "ILogicException");
                 IMixerDevice& device = mixer();
                 IMixerDeviceControls* holder = ChosenHolder(device);
                 // A holder of an earlier opening is gone: never the one chosen now.
                 const bool same =
                     holder == m_holder && &device == m_holderDevice && device.GetOpening() == m_holderOpening;
                 const bool changed = holder ? !same : m_holder != nullptr;
                 m_holder = holder;
                 m_holderDevice = &device;
                 m_holderOpening = device.GetOpening();

                 const std::int32_t count = holder ? holder->GetControlCount() : 0;
                 IPinSignatureCollection<IInputPinSignature>* inputs = Signature().GetInputs();
                 while (inputs->GetCount() > count) {
                     const std::string id = inputs->GetAt(count)->GetID();
                     SetActivatingInput(id.c_str(), false);
                     RemoveInput(id.c_str());
                 }
                 for (std::int32_t i = 0; i < count; ++i) {
                     const IMixerDeviceControl* control = holder->GetControl(i);
                     const char* classID = control->IsFader() ? "double" : control->IsSwitch() ? "bool" : "";
                     const std::string id = std::to_string(i);
                     Signature().AddInputEx(id.c_str(), control->GetName(), control->GetShortName(),
                                            *classID ? "kernel" : "", classID, true, false, false, 0);
                     SetActivatingInput(id.c_str(), true);
                 }
                 return changed;
             });
}

bool CMixerOutputImpl::OnInit()
{
    try {
        IMixerDevice* device = FindDevice();
        device->OpenDevice();
        m_runDevice = device;
        if (!m_line || !m_source || !m_useLine)
            throw CLogicExceptionImpl("%s", "ILogicException");
        m_runHolder = ChosenHolder(*device);
        if (!m_runHolder) {
            OnDone();
            return false;
        }
        m_inputIDs.clear();
        IPinSignatureCollection<IInputPinSignature>* inputs = Signature().GetInputs();
        for (std::int32_t i = 0; i < inputs->GetCount(); ++i)
            m_inputIDs.emplace_back(inputs->GetAt(i)->GetID());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        OnDone();
        return false;
    }
}

bool CMixerOutputImpl::OnExecute()
{
    try {
        const std::int32_t count = m_runHolder ? m_runHolder->GetControlCount() : 0;
        for (std::size_t i = 0; i < m_inputIDs.size() && static_cast<std::int32_t>(i) < count; ++i) {
            IMixerDeviceControl* control = m_runHolder->GetControl(static_cast<std::int32_t>(i));
            IDatatype* value = GetInputSignature(m_inputIDs[i].c_str())->GetDatatype();
            if (!value)
                continue;
            if (control->IsFader())
                control->SetValue(interface_cast<IDouble>(value)->GetValue());
            else if (control->IsSwitch())
                control->SetSwitch(interface_cast<IBool>(value)->GetValue());
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CMixerOutputImpl::OnDone()
{
    if (m_runDevice)
        m_runDevice->CloseDevice();
    m_runDevice = nullptr;
    m_runHolder = nullptr;
    m_inputIDs.clear();
}

}  // namespace Qev::system
