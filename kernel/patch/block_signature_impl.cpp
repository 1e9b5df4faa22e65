#include "kernel/patch/block_signature_impl.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/objects/remembered_cast.h"
#include "kernel/patch/block_pins.h"
#include "kernel/patch/patch_messages.h"
#include "kernel/patch/patch_model_support.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

namespace {

struct StandardDefinition {
    const char* id;
    const char* classID;  // of the kernel catalog
    int nameID;
    int descriptionID;
    bool runTime;
    const char* attribute;
};

// In the order of StandardParameter.
constexpr StandardDefinition kStandard[] = {
    {"kernel::active_trigger", "trigger", 1065, 1066, true, ""},
    {"kernel::active_status", "bool", 1063, 1064, true, "active"},
    {"kernel::run_level", "int", 1707, 1709, false, "run_level"},
    {"kernel::log_level", "int", 8034, 8035, true, "log_info"},
    {"kernel::sync_in_mode", "int", 1706, 1708, true, "sync-in_mode"},
    {"kernel::window_title", "string", 1725, 1726, true, "window_title"},
    {"kernel::window_rect_x", "int", 1710, 1711, true, "window_rect_x"},
    {"kernel::window_rect_y", "int", 1712, 1713, true, "window_rect_y"},
    {"kernel::window_rect_width", "int", 1723, 1724, true, "window_rect_width"},
    {"kernel::window_rect_height", "int", 1721, 1722, true, "window_rect_height"},
    {"kernel::window_docked", "bool", 1727, 1728, true, "window_docked"},
    {"kernel::window_full_screen", "bool", 1729, 1730, true, "window_full_screen"},
    {"kernel::window_full_screen_monitor_index", "int", 1747, 1748, true, "window_full_screen_monitor_index"},
    {"kernel::window_zoom", "double", 1731, 1732, true, "window_zoom"},
    {"kernel::window_keep_aspect_ratio", "bool", 1733, 1734, true, "window_keep_aspect_ratio"},
    {"kernel::window_horizontal_scroll_pos", "double", 1735, 1736, true, "window_horizontal_scroll_pos"},
    {"kernel::window_vertical_scroll_pos", "double", 1737, 1738, true, "window_vertical_scroll_pos"},
    {"kernel::window_title_visible", "bool", 1739, 1740, true, "window_title_bar_visible"},
    {"kernel::window_refresh_rate_mode", "int", 1741, 1742, true, "window_refresh_rate_mode"},
    {"kernel::window_refresh_rate_min_interval", "time", 1743, 1744, true, "window_refresh_rate_min_interval"},
    {"kernel::window_refresh_rate_max_frequency", "double", 1745, 1746, true,
     "window_refresh_rate_max_frequency"},
    {"kernel::fit_mode", "int", 1749, 1750, true, "window_fit_mode"},
};
static_assert(std::size(kStandard) == static_cast<std::size_t>(StandardParameter::Count));

const StandardDefinition& Definition(StandardParameter parameter)
{
    return kStandard[static_cast<std::size_t>(parameter)];
}

constexpr StandardParameter kFirstDisplayParameter = StandardParameter::WindowTitle;

const char* BoolText(bool value) { return value ? "1" : "0"; }

bool HasReservedPrefix(const char* id) { return std::strncmp(TextOrEmpty(id), "kernel", 6) == 0; }

// The ids of a domain's class ("" and "" without a domain).
bool SameDomainIDs(IKernelServices* services, IDatatypeDomain* domain, const char* catalogID, const char* classID)
{
    const IObjectClass* domainClass = domain ? domain->GetClass() : nullptr;
    const std::string existingCatalog = CatalogIDOf(services, domainClass);
    const char* existingClass = domainClass ? TextOrEmpty(domainClass->GetID()) : "";
    return existingCatalog == TextOrEmpty(catalogID) && std::strcmp(existingClass, TextOrEmpty(classID)) == 0;
}

bool SameInitInfo(IDatatypeInitInfo* a, IDatatypeInitInfo* b)
{
    if (!a || !b)
        return a == b;
    return a->IsEqual(b);
}

IBlockOperations* OperationsOf(IBlock* block)
{
    if (!block)
        throw CLogicExceptionImpl("Null pointer to block.\n");
    return CheckCastResult(remembered_cast<IBlockOperations>(block));
}

}  // namespace

const char* StandardParameterID(StandardParameter parameter) { return Definition(parameter).id; }

const char* StandardParameterAttribute(StandardParameter parameter) { return Definition(parameter).attribute; }

CBlockSignatureImpl::CBlockSignatureImpl(IBlock* block)
    : CObjectImpl(OperationsOf(block)->GetKernelServices(), nullptr),
      m_block(OperationsOf(block)),
      m_inputs(new CPinSignatureCollectionImpl<IInputPinSignature>),
      m_outputs(new CPinSignatureCollectionImpl<IOutputPinSignature>),
      m_parameters(new Parameters)
{
    // The scheduling info, when it exists already, gives the defaults.
    bool active = true;
    std::int32_t syncInMode = 1;
    std::int32_t runLevel = 1;
    if (auto* scheduling = remembered_cast<CBlockSchedulingInfoImpl>(m_block->GetSchedulingInfo())) {
        active = scheduling->IsActive();
        syncInMode = scheduling->GetSyncInMode();
        runLevel = scheduling->GetRunLevel();
    }
    const auto hold = [this](StandardParameter parameter, std::int32_t value) {
        m_values[static_cast<std::size_t>(parameter)].store(value, std::memory_order_relaxed);
        m_kernelParameters.Add(parameter);
    };
    hold(StandardParameter::ActiveStatus, active ? 1 : 0);
    hold(StandardParameter::ActiveTrigger, 0);
    hold(StandardParameter::SyncInMode, syncInMode);
    hold(StandardParameter::RunLevel, runLevel);
    hold(StandardParameter::LogLevel, 2);
}

CBlockSignatureImpl::~CBlockSignatureImpl()
{
    // A signature may outlive the patch it was joined to: it tells it nothing now.
    m_patch = nullptr;
    Clear();
}

template <class Signature>
Signature* CBlockSignatureImpl::SyncPin(const detail::made_on_first_use<Signature>& slot) const
{
    if (Signature* made = slot.made())
        return made;
    using Pin = std::remove_pointer_t<decltype(std::declval<Signature&>().GetRuntimePin())>;
    IKernelServices* services = const_cast<CBlockSignatureImpl*>(this)->GetKernelServices();
    const counted<Pin> pin(new Pin(services, m_block));
    const counted<Signature> created(new Signature(pin.get(), services, m_block));
    pin->SetPinSignature(created.get());
    pin->SetPatch(m_patch);
    return slot.get([&created] { return created.get(); });
}

IObjectClass* CBlockSignatureImpl::ResolveClass(const char* catalogID, const char* classID,
                                                bool defaultToGeneric) const
{
    if (defaultToGeneric && (IsEmptyText(catalogID) || IsEmptyText(classID))) {
        catalogID = "kernel";
        classID = "generic_datatype";
    }
    IKernelServices* services = const_cast<CBlockSignatureImpl*>(this)->GetKernelServices();
    IObjectClass* found = PatchModelServices(services).GetDatatypeClass(catalogID, classID);
    if (!found && defaultToGeneric)
        throw MessageException(patch_messages::kDatatypeClassNotFound);
    return found;
}

counted<CParameterPinSignatureImpl> CBlockSignatureImpl::NewStandardParameter(StandardParameter parameter,
                                                                               const std::string& text) const
{
    const StandardDefinition& definition = Definition(parameter);
    IKernelServices* services = const_cast<CBlockSignatureImpl*>(this)->GetKernelServices();
    IObjectClass* datatypeClass = ResolveClass("kernel", definition.classID, true);
    counted<CParameterPinSignatureImpl> signature(
        new CParameterPinSignatureImpl(datatypeClass, services, m_block, definition.id,
                                       MessageText(definition.nameID).c_str(),
                                       MessageText(definition.descriptionID).c_str()));
    signature->SetRunTime(definition.runTime);
    signature->SetDesignTime(true);
    if (!text.empty() && !signature->GetDatatype()->UnserializeFromText(text.c_str()))
        throw CLogicExceptionImpl("Invalid default value of parameter %s.\n", definition.id);
    return signature;
}

void CBlockSignatureImpl::CreateDisplayParameter(StandardParameter parameter, const std::string& defaultText)
{
    counted<IParameterPinSignature> signature(NewStandardParameter(parameter, defaultText).get());
    // A display parameter made again replaces its earlier signature in place.
    if (!m_displayMembers)
        m_displayMembers = std::make_unique<DisplayMembers>();
    counted<IParameterPinSignature>& member =
        (*m_displayMembers)[static_cast<std::size_t>(parameter) - kRunTimeCount];
    if (!member || m_kernelParameters.Find(parameter) < 0)
        m_kernelParameters.Add(parameter);
    member = std::move(signature);
}

std::int32_t CBlockSignatureImpl::KernelParameters::Find(StandardParameter parameter) const
{
    for (std::uint8_t i = 0; i < m_count; ++i)
        if (m_order[i] == parameter)
            return i;
    return -1;
}

IParameterPinSignature* CBlockSignatureImpl::Member(StandardParameter parameter) const
{
    const auto index = static_cast<std::size_t>(parameter);
    if (index >= kRunTimeCount)
        return MadeMember(parameter);
    if (IParameterPinSignature* made = m_members[index].made())
        return made;
    const std::int32_t value = m_values[index].load(std::memory_order_relaxed);
    std::string text;
    if (parameter == StandardParameter::ActiveStatus)
        text = BoolText(value != 0);
    else if (parameter != StandardParameter::ActiveTrigger)
        text = std::to_string(value);
    const counted<CParameterPinSignatureImpl> created = NewStandardParameter(parameter, text);
    return m_members[index].get([&created] { return created.get(); });
}

IParameterPinSignature* CBlockSignatureImpl::MadeMember(StandardParameter parameter) const
{
    const auto index = static_cast<std::size_t>(parameter);
    if (index < kRunTimeCount)
        return m_members[index].made();
    return m_displayMembers ? (*m_displayMembers)[index - kRunTimeCount].get() : nullptr;
}

std::int32_t CBlockSignatureImpl::StandardValue(StandardParameter parameter) const
{
    std::int32_t value = 0;
    if (HeldStandardValue(parameter, value))
        return value;
    IDatatype* datatype = MadeMember(parameter)->GetDatatype();
    if (parameter == StandardParameter::ActiveStatus)
        return CheckCastResult(remembered_cast<IBool>(datatype))->GetValue() ? 1 : 0;
    return CheckCastResult(remembered_cast<IInt>(datatype))->GetValue();
}

void CBlockSignatureImpl::SetStandardValue(StandardParameter parameter, std::int32_t value)
{
    const auto index = static_cast<std::size_t>(parameter);
    IParameterPinSignature* made = m_members[index].made();
    if (!made) {
        m_values[index].store(parameter == StandardParameter::ActiveStatus ? (value != 0) : value,
                              std::memory_order_relaxed);
        return;
    }
    IDatatype* datatype = made->GetDatatype();
    if (parameter == StandardParameter::ActiveStatus)
        CheckCastResult(remembered_cast<IBool>(datatype))->SetValue(value != 0);
    else
        CheckCastResult(remembered_cast<IInt>(datatype))->SetValue(value);
}

void CBlockSignatureImpl::CreateDisplayParameters()
{
    const IObjectClass* blockClass = m_block->GetClass();
    const std::vector<std::string> defaults = {
        blockClass ? TextOrEmpty(blockClass->GetName()) : "",  // title
        "0", "0", "0", "0",                                      // rectangle
        BoolText(m_block->GetOwnerDrawnFlag()),                  // docked
        "0",                                                     // full screen
        "0",                                                     // monitor index
        "1",                                                     // zoom
        "1",                                                     // keep aspect ratio
        "0", "0",                                                // scroll positions
        "1",                                                     // title visible
        "0",                                                     // refresh-rate mode
        "400000",                                                // 40 ms
        "25",                                                    // max frequency
        "1",                                                     // fit mode
    };
    auto parameter = static_cast<std::int32_t>(kFirstDisplayParameter);
    for (const std::string& text : defaults)
        CreateDisplayParameter(static_cast<StandardParameter>(parameter++), text);
}

CParameterPinSignatureImpl* CBlockSignatureImpl::NewParameter(IObjectClass* datatypeClass, const char* id,
                                                              const char* domainCatalogID,
                                                              const char* domainClassID, IDatatypeInitInfo* initInfo,
                                                              std::int32_t groupIndex)
{
    return new CParameterPinSignatureImpl(datatypeClass, GetKernelServices(), m_block, id, domainCatalogID,
                                          domainClassID, initInfo, groupIndex);
}

void CBlockSignatureImpl::InsertByGroup(IParameterPinSignature* parameter)
{
    std::int32_t index = m_parameters->Add(parameter);
    const std::int32_t group = parameter->GetGroupIndex();
    while (index > 0) {
        counted<IParameterPinSignature> before(m_parameters->GetAt(index - 1));
        if (before->GetGroupIndex() <= group)
            break;
        m_parameters->SetAt(index - 1, parameter);
        m_parameters->SetAt(index, before.get());
        --index;
    }
}

bool CBlockSignatureImpl::Keeps(IParameterPinSignature* existing, IObjectClass* datatypeClass,
                                const char* domainCatalogID, const char* domainClassID, IDatatypeInitInfo* initInfo)
{
    IKernelServices* services = GetKernelServices();
    IDatatype* datatype = existing->GetDatatype();
    if (!SameDomainIDs(services, existing->GetDomain(), domainCatalogID, domainClassID) ||
        !SameInitInfo(datatype ? datatype->GetInitInfo() : nullptr, initInfo))
        return false;
    if (!SameClass(services, existing->GetDatatypeClass(), datatypeClass)) {
        auto* parameter = CheckCastResult(remembered_cast<CParameterPinSignatureImpl>(existing));
        parameter->SetDatatypeClass(datatypeClass);
        parameter->CreateParameterDatatype(initInfo);
    }
    return true;
}

IParameterPinSignature* CBlockSignatureImpl::AddParameter(const char* id, const char* typeCatalogID,
                                                          const char* typeClassID, const char* domainCatalogID,
                                                          const char* domainClassID, IDatatypeInitInfo* initInfo,
                                                          std::int32_t groupIndex)
{
    if (HasReservedPrefix(id))
        throw CLogicExceptionImpl("Reserved id");
    try {
        IObjectClass* datatypeClass = ResolveClass(typeCatalogID, typeClassID, true);
        const std::int32_t index = m_parameters->Find(id);
        if (index >= 0) {
            const std::int32_t count = m_parameters->GetCount();
            const bool misplaced = (index > 0 && m_parameters->GetAt(index - 1)->GetGroupIndex() > groupIndex) ||
                                   (index + 1 < count && m_parameters->GetAt(index + 1)->GetGroupIndex() < groupIndex);
            IParameterPinSignature* existing = m_parameters->GetAt(index);
            if (!misplaced) {
                if (Keeps(existing, datatypeClass, domainCatalogID, domainClassID, initInfo))
                    return existing;
                counted<IParameterPinSignature> replacement(
                    NewParameter(datatypeClass, id, domainCatalogID, domainClassID, initInfo, groupIndex));
                UnlinkAll(MadeParameterPin(existing), true);
                m_parameters->SetAt(index, replacement.get());
                return replacement.get();
            }
            RemoveParameter(id);
        }
        counted<IParameterPinSignature> added(
            NewParameter(datatypeClass, id, domainCatalogID, domainClassID, initInfo, groupIndex));
        InsertByGroup(added.get());
        return added.get();
    } catch (const std::bad_alloc&) {
        throw MessageException(patch_messages::kOutOfMemory);
    }
}

void CBlockSignatureImpl::ApplyTexts(IBlockPinSignature* signature, PinTextTable table, const char* name,
                                     const char* description)
{
    const char* id = signature->GetID();
    if (m_classTexts) {
        auto* texts = CheckCastResult(remembered_cast<IBlockClass>(m_block->GetClass()));
        switch (table) {
        case PinTextTable::Input:
            texts->SetInputName(id, name);
            texts->SetInputDescription(id, description);
            break;
        case PinTextTable::Output:
            texts->SetOutputName(id, name);
            texts->SetOutputDescription(id, description);
            break;
        case PinTextTable::Parameter:
            texts->SetParameterName(id, name);
            texts->SetParameterDescription(id, description);
            break;
        case PinTextTable::None:
            break;
        }
        return;
    }
    if (auto* input = remembered_cast<CInputPinSignatureImpl>(signature)) {
        input->SetName(name);
        input->SetDescription(description);
    } else if (auto* output = remembered_cast<COutputPinSignatureImpl>(signature)) {
        output->SetName(name);
        output->SetDescription(description);
    } else {
        auto* parameter = CheckCastResult(remembered_cast<CParameterPinSignatureImpl>(signature));
        parameter->SetName(name);
        parameter->SetDescription(description);
    }
}

IParameterPinSignature* CBlockSignatureImpl::AddParameterEx(const char* id, const char* name,
                                                            const char* description, const char* typeCatalogID,
                                                            const char* typeClassID, const char* domainCatalogID,
                                                            const char* domainClassID, IDatatypeInitInfo* initInfo,
                                                            std::int32_t groupIndex)
{
    IParameterPinSignature* parameter =
        AddParameter(id, typeCatalogID, typeClassID, domainCatalogID, domainClassID, initInfo, groupIndex);
    ApplyTexts(parameter, PinTextTable::Parameter, name, description);
    return parameter;
}

IInputPinSignature* CBlockSignatureImpl::AddInput(const char* id, const char* typeCatalogID, const char* typeClassID,
                                                  bool requiredForInitialization, bool requiredForExecution,
                                                  bool readWrite, std::int32_t)
{
    IObjectClass* datatypeClass = ResolveClass(typeCatalogID, typeClassID, true);
    const std::int32_t index = m_inputs->Find(id);
    if (index >= 0) {
        auto* existing = CheckCastResult(remembered_cast<CInputPinSignatureImpl>(m_inputs->GetAt(index)));
        if (!SameClass(GetKernelServices(), existing->GetDatatypeClass(), datatypeClass)) {
            existing->SetDatatypeClass(datatypeClass);
            PinsChanged();
        }
        return existing;
    }
    IKernelServices* services = GetKernelServices();
    counted<CBlockInputPinImpl> pin(new CBlockInputPinImpl(services, m_block));
    pin->SetPatch(m_patch);
    counted<CInputPinSignatureImpl> signature(new CInputPinSignatureImpl(
        datatypeClass, pin.get(), services, m_block, id, requiredForInitialization, requiredForExecution, readWrite));
    pin->SetPinSignature(signature.get());
    m_inputs->Add(signature.get());
    PinsChanged();
    return signature.get();
}

IInputPinSignature* CBlockSignatureImpl::AddInputEx(const char* id, const char* name, const char* description,
                                                    const char* typeCatalogID, const char* typeClassID,
                                                    bool requiredForInitialization, bool requiredForExecution,
                                                    bool readWrite, std::int32_t groupIndex)
{
    IInputPinSignature* input = AddInput(id, typeCatalogID, typeClassID, requiredForInitialization,
                                         requiredForExecution, readWrite, groupIndex);
    ApplyTexts(input, PinTextTable::Input, name, description);
    return input;
}

IInputPinSignature* CBlockSignatureImpl::AddInput(const char* id, const char* typeCatalogID, const char* typeClassID,
                                                  bool required, bool readWrite, std::int32_t groupIndex)
{
    return AddInput(id, typeCatalogID, typeClassID, required, required, readWrite, groupIndex);
}

IInputPinSignature* CBlockSignatureImpl::AddInputEx(const char* id, const char* name, const char* description,
                                                    const char* typeCatalogID, const char* typeClassID,
                                                    bool required, bool readWrite, std::int32_t groupIndex)
{
    return AddInputEx(id, name, description, typeCatalogID, typeClassID, required, required, readWrite,
                      groupIndex);
}

IOutputPinSignature* CBlockSignatureImpl::AddOutput(const char* id, const char* typeCatalogID,
                                                    const char* typeClassID, const char* inPlaceID,
                                                    const char* inheritedID, std::int32_t)
{
    IObjectClass* datatypeClass = ResolveClass(typeCatalogID, typeClassID, true);
    const std::int32_t index = m_outputs->Find(id);
    if (index >= 0) {
        auto* existing = CheckCastResult(remembered_cast<COutputPinSignatureImpl>(m_outputs->GetAt(index)));
        if (!SameClass(GetKernelServices(), existing->GetDatatypeClass(), datatypeClass)) {
            existing->SetDatatypeClass(datatypeClass);
            PinsChanged();
        }
        return existing;
    }
    IKernelServices* services = GetKernelServices();
    counted<CBlockOutputPinImpl> pin(new CBlockOutputPinImpl(services, m_block));
    pin->SetPatch(m_patch);
    counted<COutputPinSignatureImpl> signature(
        new COutputPinSignatureImpl(datatypeClass, pin.get(), services, m_block, id, inPlaceID, inheritedID));
    pin->SetPinSignature(signature.get());
    m_outputs->Add(signature.get());
    PinsChanged();
    return signature.get();
}

IOutputPinSignature* CBlockSignatureImpl::AddOutputEx(const char* id, const char* name, const char* description,
                                                      const char* typeCatalogID, const char* typeClassID,
                                                      const char* inPlaceID, const char* inheritedID,
                                                      std::int32_t groupIndex)
{
    IOutputPinSignature* output = AddOutput(id, typeCatalogID, typeClassID, inPlaceID, inheritedID, groupIndex);
    ApplyTexts(output, PinTextTable::Output, name, description);
    return output;
}

void CBlockSignatureImpl::SetOutputDatatype(const char* outputID, const char* catalogID, const char* classID)
{
    auto* output = CheckCastResult(remembered_cast<COutputPinSignatureImpl>(m_outputs->GetItem(outputID)));
    output->SetDatatype(nullptr);
    const IObjectClass* datatypeClass = ResolveClass(catalogID, classID, false);
    if (datatypeClass && !IsGenericClass(GetKernelServices(), datatypeClass))
        output->CreateDatatype(catalogID, classID);
}

void CBlockSignatureImpl::UnlinkAll(IBlockPin* pin, bool incoming)
{
    if (!m_patch || !pin || !(incoming ? HasIncomingLinks(*pin) : HasOutgoingLinks(*pin)))
        return;
    ILinkCollection* links = incoming ? pin->GetIncomingLinks() : pin->GetOutgoingLinks();
    std::vector<counted<ILink>> copy;
    for (std::int32_t i = 0; i < links->GetCount(); ++i)
        copy.emplace_back(links->GetAt(i));
    for (const counted<ILink>& link : copy) {
        if (incoming)
            m_patch->Unlink(link->GetSourcePin(), pin);
        else
            m_patch->Unlink(pin, link->GetTargetPin());
    }
}

template <class T>
T* CBlockSignatureImpl::RemovePin(CPinSignatureCollectionImpl<T>& collection, const char* id, bool incoming)
{
    const std::int32_t index = collection.Find(id);
    if (index < 0)
        return nullptr;
    T* removed = collection.GetAt(index);
    m_lastRemoved.reset(removed);
    if constexpr (std::is_same_v<T, IParameterPinSignature>)
        UnlinkAll(MadeParameterPin(removed), incoming);
    else
        UnlinkAll(removed->GetPin(), incoming);
    collection.RemoveAt(collection.IndexOf(id));
    PinsChanged();
    return removed;
}

void CBlockSignatureImpl::PinsChanged() const
{
    if (m_patch)
        m_patch->ForgetResolvedDatatypes();
}

IParameterPinSignature* CBlockSignatureImpl::RemoveParameter(const char* id)
{
    return RemovePin(*m_parameters, id, true);
}

IInputPinSignature* CBlockSignatureImpl::RemoveInput(const char* id)
{
    IInputPinSignature* removed = RemovePin(*m_inputs, id, true);
    if (removed) {
        auto* scheduling = remembered_cast<CBlockSchedulingInfoImpl>(m_block->GetSchedulingInfo());
        if (scheduling && scheduling->IsEventBasedActivation())
            scheduling->EventInfo().SetInputActivation(id, false);
    }
    return removed;
}

IOutputPinSignature* CBlockSignatureImpl::RemoveOutput(const char* id) { return RemovePin(*m_outputs, id, false); }

void CBlockSignatureImpl::Clear()
{
    PinsChanged();
    m_inputs->Clear();
    m_outputs->Clear();
    m_parameters->Clear();
    m_kernelParameters.Clear();
}

IParameterPinSignature* CBlockSignatureImpl::GetParameter(const char* id)
{
    const char* wanted = TextOrEmpty(id);
    for (std::size_t i = 0; i < std::size(kStandard); ++i)
        if (std::strcmp(kStandard[i].id, wanted) == 0)
            return Member(static_cast<StandardParameter>(i));
    return m_parameters->GetItem(wanted);
}

const IParameterPinSignature* CBlockSignatureImpl::GetParameter(const char* id) const
{
    return const_cast<CBlockSignatureImpl*>(this)->GetParameter(id);
}

// The block's own parameters only: the standard ones name nothing, and an
// unknown id is no parameter (GetParameter would throw for it).
void CBlockSignatureImpl::SetOpenedName(const char* parameterID, std::int32_t kind)
{
    const char* id = TextOrEmpty(parameterID);
    if (m_parameters->Contains(id))
        if (auto* parameter = dynamic_cast<CParameterPinSignatureImpl*>(m_parameters->GetItem(id)))
            parameter->SetOpenedNames(OpenedNameBit(kind));
}

std::uint32_t CBlockSignatureImpl::GetOpenedNames(const char* parameterID) const
{
    const char* id = TextOrEmpty(parameterID);
    if (!m_parameters->Contains(id))
        return 0u;
    const auto* parameter = dynamic_cast<const CParameterPinSignatureImpl*>(m_parameters->GetItem(id));
    return parameter ? parameter->GetOpenedNames() : 0u;
}

void CBlockSignatureImpl::SetParameterBound(const char* parameterID, const ParameterBound& bound)
{
    const char* id = TextOrEmpty(parameterID);
    if (m_parameters->Contains(id))
        if (auto* parameter = dynamic_cast<CParameterPinSignatureImpl*>(m_parameters->GetItem(id)))
            parameter->SetBound(bound);
}

bool CBlockSignatureImpl::GetParameterBound(const char* parameterID, ParameterBound* bound) const
{
    const char* id = TextOrEmpty(parameterID);
    if (!m_parameters->Contains(id))
        return false;
    const auto* parameter = dynamic_cast<const CParameterPinSignatureImpl*>(m_parameters->GetItem(id));
    const ParameterBound* held = parameter ? parameter->GetBound() : nullptr;
    if (!held)
        return false;
    if (bound)
        *bound = *held;
    return true;
}

void CBlockSignatureImpl::SetPatch(IPatchLinkage* patch)
{
    m_patch = patch;
    if (m_block->IsOwnerDrawn())
        CreateDisplayParameters();
    const auto setPatch = [patch](IBlockPin* pin) {
        if (auto* parameter = remembered_cast<CBlockParameterPinImpl>(pin))
            parameter->SetPatch(patch);
        else if (auto* input = remembered_cast<CBlockInputPinImpl>(pin))
            input->SetPatch(patch);
        else if (auto* output = remembered_cast<CBlockOutputPinImpl>(pin))
            output->SetPatch(patch);
    };
    const auto setAll = [&](auto& collection) {
        for (std::int32_t i = 0; i < collection.GetCount(); ++i)
            setPatch(collection.GetAt(i)->GetPin());
    };
    setAll(*m_inputs);
    setAll(*m_outputs);
    // A parameter made later, or a parameter's pin made later, learns the
    // patch when it is made.
    ForEachMadeParameterPin(setPatch);
    if (CBlockSyncInPinSignatureImpl* syncIn = m_syncIn.made())
        syncIn->GetRuntimePin()->SetPatch(patch);
    if (CBlockSyncOutPinSignatureImpl* syncOut = m_syncOut.made())
        syncOut->GetRuntimePin()->SetPatch(patch);
}

void CBlockSignatureImpl::ApplySchedulingParameters()
{
    auto* scheduling = CheckCastResult(remembered_cast<CBlockSchedulingInfoImpl>(m_block->GetSchedulingInfo()));
    scheduling->SetActive(StandardValue(StandardParameter::ActiveStatus) != 0);
    scheduling->SetSyncInMode(StandardValue(StandardParameter::SyncInMode));
    scheduling->SetRunLevel(StandardValue(StandardParameter::RunLevel));
}

}  // namespace Qev
