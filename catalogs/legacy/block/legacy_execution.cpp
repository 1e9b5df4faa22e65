// The run of a legacy block: its hooks mapped onto the component's calls,
// the activation the component chose, and what the component asks of its
// scheduler while it runs.
#include "catalogs/legacy/block/legacy_execution.h"

#include <cctype>
#include <cstring>
#include <string>

#include "catalogs/legacy/block/legacy_block.h"
#include "catalogs/legacy/datatype/legacy_datatype.h"
#include "catalogs/legacy/legacy_catalog.h"
#include "catalogs/legacy/legacy_discovery.h"
#include "catalogs/legacy/legacy_messages.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/clock_period.h"
#include "qev/IClock.h"
#include "qev/IPins.h"

namespace Qev {

using namespace legacy;

namespace {

std::string InputID(std::int32_t index) { return "Input " + std::to_string(index); }
std::string OutputID(std::int32_t index) { return "Output " + std::to_string(index); }

CLegacyDatatypeImpl& AsLegacy(IDatatype* datatype)
{
    return *CheckCastResult(dynamic_cast<CLegacyDatatypeImpl*>(datatype));
}

// Initialises the value with the info; a legacy value that the engine made
// the "any" value before its CLSID was known is made again as that CLSID's.
void InitialiseValue(IDatatype& value, IDatatypeInitInfo* info)
{
    auto* legacy = dynamic_cast<CLegacyDatatypeImpl*>(&value);
    if (legacy && legacy->IsInitialised() && !legacy->GetLegacyObject() && !com::IsNullGuid(legacy->GetCLSID())) {
        const com::CLSID clsid = legacy->GetCLSID();
        legacy->Done();
        legacy->SetCLSID(clsid);
    }
    value.Init(info);
}

bool SameTextIgnoringCase(const std::string& a, const char* b)
{
    const std::string other(b);
    if (a.size() != other.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}

}  // namespace

CLegacyDatatypeImpl* CLegacyBlockImpl::InputDatatype(std::int32_t input) const
{
    return dynamic_cast<CLegacyDatatypeImpl*>(GetInputSignature(InputID(input).c_str())->GetDatatype());
}

CLegacyDatatypeImpl* CLegacyBlockImpl::OutputDatatype(std::int32_t output) const
{
    return dynamic_cast<CLegacyDatatypeImpl*>(GetOutputSignature(OutputID(output).c_str())->GetDatatype());
}

CLegacyDatatypeImpl& CLegacyBlockImpl::CachedInput(std::int32_t input) const
{
    if (input < 0 || static_cast<std::size_t>(input) >= m_run.inputs.size() || !m_run.inputs[input])
        throw CLogicExceptionImpl("No value on the legacy input %d", input);
    return *m_run.inputs[static_cast<std::size_t>(input)];
}

CLegacyDatatypeImpl& CLegacyBlockImpl::CachedOutput(std::int32_t output) const
{
    if (output < 0 || static_cast<std::size_t>(output) >= m_run.outputs.size() || !m_run.outputs[output])
        throw CLogicExceptionImpl("No value on the legacy output %d", output);
    return *m_run.outputs[static_cast<std::size_t>(output)];
}

// ---- Init ---------------------------------------------------------------------

bool CLegacyBlockImpl::OnInit()
{
    if (!InputsLinkedOnce())
        return false;
    m_run.onRequestValue = 0;
    m_run.lastInputTime.reset();
    if (const HRESULT result = m_component->Initialize(m_scheduler.Scheduler()); com::Failed(result)) {
        NotifyError("The legacy component failed to initialize (0x%08X).", static_cast<unsigned>(result));
        return false;
    }
    m_run.initialized = true;
    TakeOutputCLSIDs();
    if (const HRESULT result = m_component->Prepare(); com::Failed(result)) {
        NotifyError("The legacy component failed to prepare (0x%08X).", static_cast<unsigned>(result));
        return false;
    }
    m_run.prepared = true;
    m_run.matrixIndicesPending = ClassID() == kMatrixIndexClampClass;
    ClampMatrixIndices();
    if (!ScheduleActivations())
        return false;
    InitialiseOutputs();
    m_run.executions = 0;
    return true;
}

bool CLegacyBlockImpl::InputsLinkedOnce()
{
    IPinSignatureCollection<IInputPinSignature>* inputs = Signature().GetInputs();
    for (std::int32_t i = 0; i < inputs->GetCount(); ++i) {
        IInputPinSignature* input = inputs->GetAt(i);
        IBlockPin* pin = input->GetPin();
        const std::int32_t links = pin && pin->GetIncomingLinks() ? pin->GetIncomingLinks()->GetCount() : 0;
        if (links != 1) {
            NotifyError("The input \"%s\" of a legacy block needs one link; it has %d.", input->GetID(), links);
            return false;
        }
    }
    return true;
}

void CLegacyBlockImpl::TakeOutputCLSIDs()
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (std::size_t j = 0; j < m_descriptor.outputs.size(); ++j) {
        const auto index = static_cast<std::int32_t>(j);
        const std::string id = OutputID(index);
        CLegacyDatatypeImpl* output = OutputDatatype(index);
        const std::int32_t inherited = m_descriptor.outputs[j].inheritedInput;
        if (inherited >= 0) {
            IInputPinSignature* input = GetInputSignature(InputID(inherited).c_str());
            CLegacyDatatypeImpl& value = AsLegacy(input->GetDatatype());
            if (CatalogIDOf(this->GetKernelServices(), input->GetDatatypeClass()) != kLegacyCatalogID)
                throw CLogicExceptionImpl("The input inherited by %s is no legacy value", id.c_str());
            const com::CLSID clsid = value.GetCLSID();
            if (!output)
                Signature().SetOutputDatatype(id.c_str(), kLegacyCatalogID, com::GuidText(clsid).c_str());
            else if (com::IsNullGuid(output->GetCLSID()))
                output->SetCLSID(clsid);
        }
        const auto pending = m_run.pendingOutputCLSIDs.find(index);
        if (pending != m_run.pendingOutputCLSIDs.end())
            CheckCastResult(OutputDatatype(index))->SetCLSID(pending->second);
    }
}

void CLegacyBlockImpl::ClampMatrixIndices()
{
    if (!m_run.matrixIndicesPending)
        return;
    CLegacyDatatypeImpl* input = InputDatatype(0);
    if (input && !input->GetLegacyObject())
        return;
    m_run.matrixIndicesPending = false;
    com::com_ptr<com::ILegacyCOMMatrix> matrix;
    if (!input || com::Failed(input->GetLegacyObject()->QueryInterface(com::IID_ILegacyCOMMatrix, matrix.out())) || !matrix)
        throw CLogicExceptionImpl("%s", LegacyMessage(IDS_NOT_A_MATRIX).c_str());
    const void* header = nullptr;
    if (com::Failed(input->GetLegacyObject()->GetDefaultInitData(&header)) || !header)
        return;
    std::int32_t counts[2] = {0, 0};
    std::memcpy(counts, static_cast<const std::uint8_t*>(header) + 4, sizeof counts);
    for (std::int32_t k = 0; k < 2; ++k) {
        IParameterPinSignature* parameter = LegacyParameter(k);
        auto* index = interface_cast<IInt>(parameter->GetDatatype());
        if (index->GetValue() < counts[k])
            continue;
        index->SetValue(counts[k] - 1);
        OnChangedParameter(parameter);
        NotifyParameterValueChanged(parameter->GetID(), parameter->GetDatatype());
    }
}

bool CLegacyBlockImpl::ScheduleActivations()
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    switch (m_run.mode) {
    case SCHEDULING_PASSIVE: {
        if (Signature().GetInputs()->GetCount() == 0) {
            NotifyError("%s", LegacyMessage(IDS_PASSIVE_NEEDS_INPUT).c_str());
            return false;
        }
        IInputPinSignature* first = nullptr;
        try {
            first = GetInputSignature(InputID(0).c_str());
        } catch (const IException&) {
            NotifyError("%s", LegacyMessage(IDS_PASSIVE_NEEDS_INPUT).c_str());
            return false;
        }
        if (!first) {
            NotifyError("%s", LegacyMessage(IDS_PASSIVE_NEEDS_INPUT).c_str());
            return false;
        }
        scheduling->SetEventBasedActivation(true);
        scheduling->GetEventBasedActivationInfo()->SetInputActivation(first->GetID(), true);
        break;
    }
    case SCHEDULING_PERIODIC:
        scheduling->SetTimeBasedActivation(true);
        scheduling->GetTimeBasedActivationInfo()->SetPeriodic(true, m_run.period, 0);
        scheduling->SetEventBasedActivation(true);
        break;
    case SCHEDULING_ON_REQUEST:
        // Our on-request activation has no key: the value is kept by the block.
        scheduling->SetOnRequestActivation(true);
        if (!m_run.inputCallbacks.empty())
            scheduling->SetEventBasedActivation(true);
        break;
    default:
        return false;
    }
    for (const auto& [index, entry] : m_run.inputCallbacks)
        scheduling->GetEventBasedActivationInfo()->SetInputActivation(InputID(index).c_str(), true);
    return true;
}

void CLegacyBlockImpl::InitialiseOutputs()
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    const bool copying = IsInPlaceCopyClass(ClassID());
    for (std::size_t j = 0; j < m_descriptor.outputs.size(); ++j) {
        const auto index = static_cast<std::int32_t>(j);
        const std::int32_t inPlace = m_descriptor.outputs[j].inPlaceInput;
        if (copying) {
            if (inPlace < 0)
                continue;
            CLegacyDatatypeImpl& input = AsLegacy(GetInputSignature(InputID(inPlace).c_str())->GetDatatype());
            if (com::IsNullGuid(m_descriptor.inputs[static_cast<std::size_t>(inPlace)].clsid))
                Signature().SetOutputDatatype(OutputID(index).c_str(), kLegacyCatalogID,
                                              com::GuidText(input.GetCLSID()).c_str());
            CLegacyDatatypeImpl& output = AsLegacy(GetOutputSignature(OutputID(index).c_str())->GetDatatype());
            if (com::IsNullGuid(output.GetCLSID()))
                output.SetCLSID(input.GetCLSID());
            InitialiseValue(output, input.GetInitInfo());
            continue;
        }
        IOutputPinSignature* output = GetOutputSignature(OutputID(index).c_str());
        if (!output->HasInPlaceId() && output->GetDatatype())
            InitialiseValue(*output->GetDatatype(), nullptr);
    }
}

// ---- Check, Start, Execute, Stop, Done ------------------------------------------

bool CLegacyBlockImpl::OnCheck()
{
    if (const HRESULT result = m_component->CheckComponent(); com::Failed(result)) {
        NotifyError("The legacy component failed its check (0x%08X).", static_cast<unsigned>(result));
        return false;
    }
    try {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        const std::size_t inputs = m_descriptor.inputs.size();
        const std::size_t outputs = m_descriptor.outputs.size();
        m_run.inputs.assign(inputs, nullptr);
        m_run.outputs.assign(outputs, nullptr);
        m_run.outputInPlace.assign(outputs, -1);
        for (std::size_t i = 0; i < inputs; ++i) {
            CLegacyDatatypeImpl* value = InputDatatype(static_cast<std::int32_t>(i));
            if (!value && (m_descriptor.inputs[i].flags & INPUT_REQUIRED_FOR_EXECUTION) != 0)
                throw CLogicExceptionImpl(LegacyMessage(IDS_INPUT_REQUIRED).c_str(), static_cast<int>(i));
            m_run.inputs[i] = value;
        }
        for (std::size_t j = 0; j < outputs; ++j) {
            CLegacyDatatypeImpl& output = AsLegacy(GetOutputSignature(OutputID(static_cast<std::int32_t>(j)).c_str())->GetDatatype());
            m_run.outputs[j] = &output;
            const std::int32_t inPlace = m_descriptor.outputs[j].inPlaceInput;
            m_run.outputInPlace[j] = inPlace;
            if (inPlace >= 0)
                AsLegacy(GetInputSignature(InputID(inPlace).c_str())->GetDatatype());
        }
        return true;
    } catch (const IException& e) {
        m_run.ClearCaches();
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CLegacyBlockImpl::OnStart()
{
    const HRESULT start = m_component->StartComponent();
    const bool started = com::Succeeded(start);
    if (!started)
        NotifyError("The legacy component failed to start (0x%08X).", static_cast<unsigned>(start));
    {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        for (std::size_t i = 0; i < m_descriptor.parameters.size(); ++i) {
            const LegacyParameterRecord& record = m_descriptor.parameters[i];
            const std::string name = record.name.value_or(std::string());
            if (record.type != PARAMETER_TRIGGER ||
                !(SameTextIgnoringCase(name, "Play") || SameTextIgnoringCase(name, "Load")))
                continue;
            LegacyParameterValue bang;
            bang.kind = VALUE_BANG;
            m_component->SetParam(static_cast<std::int32_t>(i), &bang);
        }
    }
    m_run.running = true;
    return started;
}

bool CLegacyBlockImpl::OnExecute()
{
    if (!m_active || !m_run.running)
        return true;
    for (const auto& [index, entry] : m_run.inputCallbacks) {
        IDatatype* value = GetInputSignature(InputID(index).c_str())->GetDatatype();
        if (value && value->GetCreationTime() != m_run.lastSeenInputTimes[index])
            entry.callback(index, entry.user);
    }
    ClampMatrixIndices();
    bool result = false;
    if (m_run.mode == SCHEDULING_PERIODIC || m_run.mode == SCHEDULING_ON_REQUEST) {
        ++m_run.executions;
        result = com::Succeeded(m_component->ExecuteComponent(0, 0));
    } else if (m_run.mode == SCHEDULING_PASSIVE) {
        auto* value = dynamic_cast<CLegacyDatatypeImpl*>(GetInputSignature(InputID(0).c_str())->GetDatatype());
        if (!value)
            return false;
        if (m_run.lastInputTime && value->GetCreationTime() <= *m_run.lastInputTime) {
            result = true;
        } else {
            m_run.executions = value->GetSequenceNumber();
            result = com::Succeeded(m_component->ExecuteComponent(0, 0));
            m_run.lastInputTime = value->GetCreationTime();
            const TIME presentation = GetActualPresentationTime(value);
            for (CLegacyDatatypeImpl* output : m_run.outputs)
                if (output)
                    output->SetPresentationTime(presentation);
        }
    }
    RememberInputTimes();
    return result;
}

void CLegacyBlockImpl::RememberInputTimes()
{
    for (const auto& [index, entry] : m_run.inputCallbacks)
        if (IDatatype* value = GetInputSignature(InputID(index).c_str())->GetDatatype())
            m_run.lastSeenInputTimes[index] = value->GetCreationTime();
}

void CLegacyBlockImpl::OnStop()
{
    m_component->StopComponent();
    m_run.running = false;
}

void CLegacyBlockImpl::OnDone()
{
    if (m_run.prepared) {
        m_component->DoneComponent();
        m_run.prepared = false;
    }
    {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        const bool copying = IsInPlaceCopyClass(ClassID());
        for (std::size_t j = 0; j < m_descriptor.outputs.size(); ++j) {
            IOutputPinSignature* output = FindOutputSignature(OutputID(static_cast<std::int32_t>(j)).c_str());
            if (!output || !output->GetDatatype())
                continue;
            const bool inPlace = m_descriptor.outputs[j].inPlaceInput >= 0;
            if (copying ? inPlace : !output->HasInPlaceId())
                output->GetDatatype()->Done();
        }
    }
    if (m_run.initialized) {
        m_component->Deinitialize();
        m_run.initialized = false;
    }
    m_run.ClearCaches();
}

// ---- The component's scheduler -------------------------------------------------

void CLegacyBlockImpl::SetOnRequest(std::int32_t value)
{
    m_run.onRequestValue = value;
    m_run.mode = SCHEDULING_ON_REQUEST;
}

bool CLegacyBlockImpl::SetPeriod(std::int32_t milliseconds)
{
    m_run.mode = SCHEDULING_PERIODIC;
    // A period of 0 ms is taken as the shortest a clock activates a block at.
    const TIME ticks = MillisecondsToTicks(static_cast<std::uint32_t>(milliseconds));
    m_run.period = ClockPeriodAtLeastTheShortest(static_cast<double>(ticks)).value_or(kMinTimedPeriod);
    if (!m_run.prepared)
        return true;
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    if (!scheduling->IsTimeBasedActivation())
        return false;
    scheduling->GetTimeBasedActivationInfo()->SetPeriod(m_run.period);
    return true;
}

std::uint32_t CLegacyBlockImpl::AddTimer(std::uint32_t interval, std::uint32_t resolution, std::uintptr_t callback,
                                         std::uintptr_t user, std::uint32_t flags, std::uint32_t firstDelay)
{
    return m_catalog->AddTimer(interval, resolution, callback, user, flags, firstDelay);
}

void CLegacyBlockImpl::ChangeTimer(std::uint32_t timerID, std::uint32_t resolution, std::uint32_t alarmTime)
{
    m_catalog->ChangeTimer(timerID, resolution, alarmTime);
}

void CLegacyBlockImpl::RemoveTimer(std::uint32_t timerID) { m_catalog->RemoveTimer(timerID); }

void CLegacyBlockImpl::SetInputCallback(std::int32_t input, com::LegacyInputCallback callback, std::int32_t user)
{
    if (!callback) {
        m_run.inputCallbacks.erase(input);
        m_run.lastSeenInputTimes.erase(input);
        return;
    }
    m_run.inputCallbacks[input] = {callback, user};
    m_run.lastSeenInputTimes.emplace(input, 0);
}

HRESULT CLegacyBlockImpl::GetInputData(std::int32_t input, void* destination)
{
    CLegacyDatatypeImpl& value = AsLegacy(GetInputSignature(InputID(input).c_str())->GetDatatype());
    if (!value.GetLegacyObject())
        return E_FAIL;
    return com::Failed(value.GetLegacyObject()->GetDefaultInitData(static_cast<const void**>(destination))) ? E_FAIL
                                                                                                            : S_OK;
}

HRESULT CLegacyBlockImpl::GetInputInitDataSize(std::int32_t input, std::int32_t* size)
{
    CLegacyDatatypeImpl& value = AsLegacy(GetInputSignature(InputID(input).c_str())->GetDatatype());
    if (!value.GetLegacyObject())
        return E_FAIL;
    return com::Failed(value.GetLegacyObject()->GetInitDataSize(size)) ? E_FAIL : S_OK;
}

com::CLSID CLegacyBlockImpl::GetInputCLSID(std::int32_t input)
{
    IPinSignatureCollection<IInputPinSignature>* inputs = Signature().GetInputs();
    if (input < 0 || input >= inputs->GetCount())
        throw CLogicExceptionImpl("No legacy input at %d", input);
    IObjectClass* datatypeClass = inputs->GetAt(input)->GetDatatypeClass();
    com::CLSID clsid{};
    if (!datatypeClass || CatalogIDOf(this->GetKernelServices(), datatypeClass) != kLegacyCatalogID ||
        !com::GuidFromText(TextOrEmpty(datatypeClass->GetID()), clsid))
        throw CCastExceptionImpl();
    return clsid;
}

void CLegacyBlockImpl::SetOutputCLSID(std::int32_t output, const com::CLSID& clsid)
{
    if (!m_run.initialized) {
        m_run.pendingOutputCLSIDs[output] = clsid;
        return;
    }
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (output < 0 || static_cast<std::size_t>(output) >= m_descriptor.outputs.size())
        throw CLogicExceptionImpl("No legacy output at %d", output);
    if (m_descriptor.outputs[static_cast<std::size_t>(output)].inPlaceInput >= 0)
        throw CLogicExceptionImpl("%s", LegacyMessage(IDS_INPLACE_OUTPUT_CLSID).c_str());
    const std::string id = OutputID(output);
    const bool none = com::IsNullGuid(clsid);
    Signature().SetOutputDatatype(id.c_str(), none ? "" : kLegacyCatalogID, none ? "" : com::GuidText(clsid).c_str());
    AsLegacy(GetOutputSignature(id.c_str())->GetDatatype()).SetCLSID(clsid);
}

HRESULT CLegacyBlockImpl::InitOutput(std::int32_t output, const void* initData)
{
    return AsLegacy(GetOutputSignature(OutputID(output).c_str())->GetDatatype()).CreateLegacyObject(initData);
}

// The objects are read from the values Check found, at the call: a
// converter may make its legacy value's object only at its first conversion.
com::ILegacyCOMDatatype* CLegacyBlockImpl::GetInputObject(std::int32_t input)
{
    if (input < 0 || static_cast<std::size_t>(input) >= m_run.inputs.size() || !m_run.inputs[input])
        return nullptr;
    CLegacyDatatypeImpl* value = InputDatatype(input);
    return value ? value->GetLegacyObject() : nullptr;
}

com::ILegacyCOMDatatype* CLegacyBlockImpl::GetOutputObject(std::int32_t output)
{
    CLegacyDatatypeImpl& value = CachedOutput(output);
    value.SetTimeSet(false);
    value.SetSequenceNumberSet(false);
    const std::int32_t inPlace = m_run.outputInPlace[static_cast<std::size_t>(output)];
    return inPlace < 0 ? value.GetLegacyObject() : GetInputObject(inPlace);
}

void CLegacyBlockImpl::CommitOutput(std::int32_t output)
{
    CLegacyDatatypeImpl& value = CachedOutput(output);
    const std::int32_t inPlace = static_cast<std::size_t>(output) < m_descriptor.outputs.size()
                                     ? m_descriptor.outputs[static_cast<std::size_t>(output)].inPlaceInput
                                     : -1;
    if (inPlace >= 0 && IsInPlaceCopyClass(ClassID())) {
        const std::int32_t number = value.GetSequenceNumber();
        const bool numberSet = value.IsSequenceNumberSet();
        const TIME created = value.GetCreationTime();
        const bool timeSet = value.IsTimeSet();
        CopyDatatype(&value, &CachedInput(inPlace));
        value.SetSequenceNumber(number);
        value.SetSequenceNumberSet(numberSet);
        value.SetCreationTime(created);
        value.SetTimeSet(timeSet);
    }
    if (!value.IsTimeSet() && GetClock())
        value.SetCreationTime(GetClock()->GetTime());
    if (!value.IsSequenceNumberSet())
        value.SetSequenceNumber(m_run.executions);
}

void CLegacyBlockImpl::SetOutputTime(std::int32_t output, std::uint32_t milliseconds)
{
    CLegacyDatatypeImpl& value = CachedOutput(output);
    value.SetTimeSet(true);
    value.SetCreationTime(MillisecondsToTicks(milliseconds));
}

std::uint32_t CLegacyBlockImpl::GetInputTime(std::int32_t input)
{
    return TicksToMilliseconds(CachedInput(input).GetCreationTime());
}

void CLegacyBlockImpl::SetOutputSequenceNumber(std::int32_t output, std::int32_t number)
{
    CachedOutput(output).SetSequenceNumber(number);
}

std::int32_t CLegacyBlockImpl::GetInputSequenceNumber(std::int32_t input)
{
    return CachedInput(input).GetSequenceNumber();
}

std::uint32_t CLegacyBlockImpl::GetTime()
{
    IClock* clock = GetClock();
    return clock ? TicksToMilliseconds(clock->GetTime()) : 0;
}

HRESULT CLegacyBlockImpl::InvokeGUICallback(LegacyGUICallback callback, std::int32_t user)
{
    if (!callback)
        return E_POINTER;
    if (!m_guiThread)
        return E_FAIL;
    return Qev::InvokeGUICallback(*m_guiThread, callback, user);
}

}  // namespace Qev
