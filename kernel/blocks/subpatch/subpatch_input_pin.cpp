#include "kernel/blocks/subpatch/subpatch_input_pin.h"

#include <algorithm>

#include "common/text/escaped_list.h"
#include "kernel/blocks/subpatch/subpatch_output_pin.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/patch/block_pins.h"
#include "qev/IDatatypeLayouts.h"

namespace Qev {

namespace {

constexpr const char* kOutputID = "output";
constexpr const char* kNone = "None";
constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

// Whether some installed datatype class declares the interface.
bool IsKnownInterface(IKernelServices* services, const std::string& catalogID, const std::string& classID)
{
    if (catalogID.empty() || classID.empty())
        return false;
    IPatchModelServices& model = PatchModelServices(services);
    for (std::int32_t i = 0; i < model.GetDatatypeClassCount(); ++i)
        if (IDatatypeClass* datatypeClass = model.GetDatatypeClassAt(i))
            if (const IObjectClassReferenceCollection* interfaces = datatypeClass->GetInterfaces())
                if (interfaces->Contains(catalogID.c_str(), classID.c_str()))
                    return true;
    return false;
}

pin_info InheritFlag(const char* id, const char* name, const char* property)
{
    return subpatch_pins::DesignTimeParameter(
        id, "bool", name,
        std::string("If true the \"") .append(property).append("\" property is inherited from the next link operation.")
            .c_str());
}

}  // namespace

CSubpatchInputPinBlockImpl::CSubpatchInputPinBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CSubpatchDataFlowPinBlockImpl(context, kernel), m_requiredInterfaces(new CObjectClassReferenceCollectionImpl)
{
    ActivateOnPredicate(this);
}

// ---- Signature ----------------------------------------------------------------

void CSubpatchInputPinBlockImpl::InitSignature()
{
    using subpatch_pins::DesignTimeParameter;
    CSubpatchDataFlowPinBlockImpl::InitSignature();
    DeclareText(m_requiredInterfacesID,
                DesignTimeParameter("required_interfaces_id", "string", "Required Interfaces",
                                    "The list of required interfaces")
                    .enabled(false));
    DeclareFlag(m_inheritInitialization, InheritFlag("inherit_required_for_initialization",
                                                     "Auto Inherit Required For Initialization",
                                                     "required for initialization"));
    DeclareFlag(m_requiredForInitialization,
                DesignTimeParameter("is_required_for_initialization", "bool", "Is Required For Initialization",
                                    "Specifies whether the corresponding input pin of the subpatch block is "
                                    "required for initialization")
                    .enabled(false));
    DeclareFlag(m_inheritExecution, InheritFlag("inherit_required_for_execution",
                                                "Auto Inherit Required For Execution", "required for execution"));
    DeclareFlag(m_requiredForExecution,
                DesignTimeParameter("is_required_for_execution", "bool", "Is Required For Execution",
                                    "Specifies whether the corresponding input pin of the subpatch block is "
                                    "required for execution")
                    .enabled(false));
    DeclareFlag(m_inheritActivates, InheritFlag("inherit_activates_subpatch", "Auto Inherit Activates Subpatch",
                                                "activates subpatch"));
    DeclareFlag(m_activates, DesignTimeParameter("activates_subpatch", "bool", "Activates Subpatch",
                                                 "Specifies whether the corresponding input pin of the subpatch "
                                                 "block causes the block activation. If true the subpatch block is "
                                                 "activated whenever the corresponding input changes")
                                 .run_time(true));
    DeclareFeedbackPin({kNone}, 0);
    DeclareText(m_feedbackName,
                DesignTimeParameter("feedback_pin_name", "string", "Feedback pin name",
                                    "This parameter is internally managed by Qevra. It stores the name of the "
                                    "feedback pin in order to re-establish the correct value upon reloading the "
                                    "patch from file")
                    .enabled(false),
                kNone);
}

void CSubpatchInputPinBlockImpl::DeclareFeedbackPin(const std::vector<std::string>& items, std::int32_t value)
{
    m_feedbackPin = RegisterParameter(
        subpatch_pins::DesignTimeParameter("feedback_pin", "int", "Feedback pin",
                                           "If set to something different than one, then the datatype value is "
                                           "copied from the specified subpatch output pin")
            .combo(items, true, true));
    m_feedbackIndex.reset(interface_cast<IInt>(m_feedbackPin->GetDatatype()));
    m_feedbackIndex->SetValue(value);
}

void CSubpatchInputPinBlockImpl::BindOwnParameters()
{
    BindFlag(m_inheritInitialization, "inherit_required_for_initialization");
    BindFlag(m_inheritExecution, "inherit_required_for_execution");
    BindFlag(m_requiredForExecution, "is_required_for_execution");
    BindFlag(m_requiredForInitialization, "is_required_for_initialization");
    BindText(m_requiredInterfacesID, "required_interfaces_id");
    BindFlag(m_inheritActivates, "inherit_activates_subpatch");
    BindFlag(m_activates, "activates_subpatch");
    m_feedbackPin = GetParameterSignature("feedback_pin");
    m_feedbackIndex.reset(GetParameterDatatype<IInt>("feedback_pin"));
    BindText(m_feedbackName, "feedback_pin_name");
}

void CSubpatchInputPinBlockImpl::CheckSignature()
{
    CSubpatchDataFlowPinBlockImpl::CheckSignature();
    BindOwnParameters();
    ReadRequiredInterfaces();
}

// The stored pairs whose interface is installed; the others are dropped with a
// warning, and then the parameter is rewritten.
void CSubpatchInputPinBlockImpl::ReadRequiredInterfaces()
{
    m_requiredInterfaces->Clear();
    const std::vector<std::string> items =
        tqc::SplitEscaped(m_requiredInterfacesID.value->GetValue(), kSeparator, kEscape);
    if (items.size() % 2 == 0) {
        for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
            if (IsKnownInterface(GetKernelServices(), items[i], items[i + 1])) {
                if (!m_requiredInterfaces->Contains(items[i].c_str(), items[i + 1].c_str()))
                    m_requiredInterfaces->Add(items[i].c_str(), items[i + 1].c_str());
            } else {
                NotifyWarning("The required interface (%s,%s) does not seem to exhist\n", items[i].c_str(),
                              items[i + 1].c_str());
            }
        }
    }
    if (static_cast<std::size_t>(m_requiredInterfaces->GetCount()) != items.size() / 2)
        UpdateRequiredInterfacesParameter();
}

void CSubpatchInputPinBlockImpl::DoneSignature()
{
    CSubpatchDataFlowPinBlockImpl::DoneSignature();
    m_requiredInterfacesID = {};
    m_inheritInitialization = {};
    m_requiredForInitialization = {};
    m_inheritExecution = {};
    m_inheritActivates = {};
    m_activates = {};
    m_feedbackPin = nullptr;
    m_feedbackIndex.reset();
    m_feedbackName = {};
    m_requiredInterfaces->Clear();
    m_outerPin.reset();
}

void CSubpatchInputPinBlockImpl::OnDatatypeClassChanged()
{
    RegisterOutput(pin_info(kOutputID).name("Output").type_catalog_id(PinCatalogID()).type_class_id(PinClassID()));
    if (!GetDatatypeClass() && m_requiredInterfacesID.value) {
        m_requiredInterfaces->Clear();
        SetTextAndNotify(m_requiredInterfacesID, "");
    }
    FireSignatureChanged();
}

void CSubpatchInputPinBlockImpl::UpdateRequiredInterfacesParameter()
{
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < m_requiredInterfaces->GetCount(); ++i) {
        IObjectClassReference* reference = m_requiredInterfaces->GetAt(i);
        items.emplace_back(TextOrEmpty(reference->GetCatalogID()));
        items.emplace_back(TextOrEmpty(reference->GetClassID()));
    }
    SetTextAndNotify(m_requiredInterfacesID, tqc::JoinEscaped(items, kSeparator, kEscape).c_str());
}

void CSubpatchInputPinBlockImpl::SetRequiredInterfaces(const IObjectClassReferenceCollection* interfaces)
{
    if (!interfaces || interfaces->GetCount() == 0)
        return;
    m_requiredInterfaces->Clear();
    m_requiredInterfaces->AddAll(interfaces);
    UpdateRequiredInterfacesParameter();
}

// ---- Inherited settings -----------------------------------------------------

void CSubpatchInputPinBlockImpl::SetInherited(FlagParameter& value, FlagParameter& inherit, bool newValue,
                                              const char* disabled)
{
    if (!Flag(inherit, kMissing))
        throw CLogicExceptionImpl("%s", disabled);
    SetFlagAndNotify(value, newValue);
    SetFlagAndNotify(inherit, false);
}

void CSubpatchInputPinBlockImpl::SetRequiredForInitialization(bool required)
{
    if (IsRunning())
        throw CLogicExceptionImpl(
            "Cannot change a subpatch input pin required_for_initialization attribute at runtime\n");
    SetInherited(m_requiredForInitialization, m_inheritInitialization, required,
                 "Inheritance of the required_for_initialization property is disabled\n");
}

void CSubpatchInputPinBlockImpl::SetRequiredForExecution(bool required)
{
    if (IsRunning())
        throw CLogicExceptionImpl("Cannot change a subpatch input pin required_for_execution attribute at runtime\n");
    SetInherited(m_requiredForExecution, m_inheritExecution, required,
                 "Inheritance of the required_for_execution property is disabled\n");
}

void CSubpatchInputPinBlockImpl::SetActivatesSubpatch(bool activates)
{
    SetInherited(m_activates, m_inheritActivates, activates,
                 "Inheritance of the activates_subpatch property is disabled\n");
}

// ---- Feedback ---------------------------------------------------------------

std::string CSubpatchInputPinBlockImpl::LabelOf(IBlock* block) const
{
    return TextOrEmpty(PatchModelServices(const_cast<CSubpatchInputPinBlockImpl*>(this)->GetKernelServices())
                           .GetBlockLabel(block));
}

void CSubpatchInputPinBlockImpl::SetOutputPinBlocks(ICollection<IBlock>* outputPinBlocks)
{
    std::vector<CSubpatchOutputPinBlockImpl*> candidates;
    for (std::int32_t i = 0; outputPinBlocks && i < outputPinBlocks->GetCount(); ++i)
        if (auto* candidate = dynamic_cast<CSubpatchOutputPinBlockImpl*>(outputPinBlocks->GetAt(i)))
            candidates.push_back(candidate);
    SetFeedbackCandidates(candidates);
}

void CSubpatchInputPinBlockImpl::SetFeedbackCandidates(const std::vector<CSubpatchOutputPinBlockImpl*>& candidates)
{
    m_candidates = candidates;
    std::vector<std::string> items{kNone};
    std::int32_t selected = m_feedbackIndex ? m_feedbackIndex->GetValue() : 0;
    std::int32_t source = 0;
    const std::string storedName = m_feedbackName.value ? m_feedbackName.value->GetValue() : kNone;
    bool byName = false;
    for (std::size_t i = 0; i < m_candidates.size(); ++i) {
        const std::string label = LabelOf(m_candidates[i]);
        items.push_back(label);
        const auto index = static_cast<std::int32_t>(i + 1);
        if (m_candidates[i] == m_feedbackSource)
            source = index;
        if (label == storedName)
            selected = index;
    }
    if (source != 0)
        selected = source;
    else if (selected != 0 && m_feedbackSource)
        selected = 0;  // the source has left the patch
    else if (selected != 0)
        byName = true;
    if (selected >= static_cast<std::int32_t>(items.size()))
        selected = 0;
    DeclareFeedbackPin(items, selected);
    m_candidatesKnown = true;
    if (selected == 0)
        m_feedbackSource = nullptr;
    if (byName)
        SelectFeedbackByIndex(selected);
    FireSignatureChanged();
}

void CSubpatchInputPinBlockImpl::SelectFeedbackByIndex(std::int32_t index)
{
    m_feedbackSource = nullptr;
    if (index < 1 || index > static_cast<std::int32_t>(m_candidates.size())) {
        m_feedbackName.value->SetValue(kNone);
    } else {
        m_feedbackSource = m_candidates[static_cast<std::size_t>(index - 1)];
        m_feedbackName.value->SetValue(LabelOf(m_feedbackSource).c_str());
    }
    FireParameterValueChanged(m_feedbackName.signature);
}

void CSubpatchInputPinBlockImpl::SelectFeedbackByName(const std::string& name)
{
    if (name.empty())
        return;
    if (name == kNone) {
        m_feedbackSource = nullptr;
        m_feedbackIndex->SetValue(0);
        FireParameterValueChanged(m_feedbackPin);
        return;
    }
    for (std::size_t i = 0; i < m_candidates.size(); ++i) {
        if (LabelOf(m_candidates[i]) != name)
            continue;
        m_feedbackIndex->SetValue(static_cast<std::int32_t>(i + 1));
        FireParameterValueChanged(m_feedbackPin);
        m_feedbackSource = m_candidates[i];
        return;
    }
}

void CSubpatchInputPinBlockImpl::OnChangedParameter(IParameterPinSignature* parameter)
{
    CSubpatchDataFlowPinBlockImpl::OnChangedParameter(parameter);
    if (!m_candidatesKnown)
        return;
    if (parameter == m_feedbackPin)
        SelectFeedbackByIndex(m_feedbackIndex->GetValue());
    else if (parameter == m_feedbackName.signature)
        SelectFeedbackByName(m_feedbackName.value->GetValue());
}

void CSubpatchInputPinBlockImpl::OnOutputPinBlockLabelChanged(IBlock* outputPinBlock)
{
    if (!m_candidatesKnown)
        return;
    const auto found = std::find(m_candidates.begin(), m_candidates.end(), outputPinBlock);
    if (found == m_candidates.end())
        return;
    const auto index = static_cast<std::int32_t>(found - m_candidates.begin() + 1);
    const std::string label = LabelOf(outputPinBlock);
    IComboDatatypeLayout* combo = GetComboLayout("feedback_pin");
    if (combo->GetItemCount() <= index)
        combo->SetItemCount(index + 1);
    combo->SetItem(index, label.c_str());
    if (index == m_feedbackIndex->GetValue())
        SetTextAndNotify(m_feedbackName, label.c_str());
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireComboItemsChanged(this, "feedback_pin", GetParameterLayout("feedback_pin"));
}

// ---- Run --------------------------------------------------------------------

bool CSubpatchInputPinBlockImpl::OnInit()
{
    m_pending = false;
    if (!m_outerPin) {
        NotifyWarning("CSubpatchInputPinBlockImpl::Init -- NULL input pin\nThis usually happens when putting a "
                      "subpatch input pin in a top level patch, which is useless!\n");
        return true;
    }
    IBlockPinSignature* outer = m_outerPin->GetPinSignature();
    if (!outer) {
        NotifyError("CSubpatchInputPinBlockImpl::Init -- NULL input pin signature\n");
        return false;
    }
    m_outerDatatype.reset(outer->GetDatatype());
    if (!m_outerDatatype && IsRequiredForInitialization()) {
        NotifyError("CSubpatchInputPinBlockImpl::Init -- NULL mandatory input datatype\n");
        return false;
    }
    IKernelServices* services = GetKernelServices();
    if (m_outerDatatype) {
        IObjectClass* outerClass = m_outerDatatype->GetClass();
        if (GetDatatypeClass() && !IsGenericClass(services, GetDatatypeClass())) {
            if (!SameClass(services, GetDatatypeClass(), outerClass)) {
                NotifyError("CSubpatchInputPinBlockImpl::Init -- datatype class mismatch\n");
                return false;
            }
        } else {
            Signature().SetOutputDatatype(kOutputID, CatalogIDOf(services, outerClass).c_str(), outerClass->GetID());
        }
    }
    m_output.reset(GetOutputSignature(kOutputID)->GetDatatype());
    if (!m_output) {
        if (!m_outerDatatype)
            return true;  // an optional input that nothing feeds
        NotifyError("CSubpatchInputPinBlockImpl::Init -- NULL output datatype\n");
        return false;
    }
    if (m_outerDatatype) {
        if (IDatatypeInitInfo* initInfo = m_outerDatatype->GetInitInfo())
            m_output->Init(initInfo);
        m_privateValue.reset(
            NewDatatypeOfClass(services, m_outerDatatype->GetClass(), m_outerDatatype->GetInitInfo()));
    }
    return true;
}

bool CSubpatchInputPinBlockImpl::OnCheck()
{
    if (!m_feedbackSource)
        return true;
    // Without both values there is nothing to compare yet.
    if (!m_privateValue || !m_feedbackSource->GetCapturedValueObject())
        return true;
    if (!m_feedbackSource->IsCompatibleWith(m_privateValue.get())) {
        NotifyError("The current datatype is not compatible with the feedback datatype\n");
        return false;
    }
    return true;
}

void CSubpatchInputPinBlockImpl::TakeInputValue()
{
    auto* outer = dynamic_cast<CBlockInputPinImpl*>(m_outerPin.get());
    if (!m_outerDatatype || !m_privateValue || !outer || !outer->IsChanged()) {
        m_pending = false;
        return;
    }
    if (IsInplace())
        SwapDatatype(m_privateValue.get(), m_outerDatatype.get());
    else
        CopyDatatype(m_privateValue.get(), m_outerDatatype.get());
    m_pending = true;
}

void CSubpatchInputPinBlockImpl::TakeFeedbackValue()
{
    if (!m_feedbackSource)
        return;
    m_pending = false;
    IDatatype* captured = m_feedbackSource->GetCapturedValue();
    if (!captured || !m_privateValue)
        return;
    CopyDatatype(m_privateValue.get(), captured);
    m_pending = true;
}

bool CSubpatchInputPinBlockImpl::OnExecute()
{
    if (m_pending && m_output && m_privateValue) {
        CopyDatatype(m_output.get(), m_privateValue.get());
        Stamp(m_output.get());
    }
    return true;
}

void CSubpatchInputPinBlockImpl::OnDone()
{
    m_outerDatatype.reset();
    m_privateValue.reset();
    m_output.reset();
    m_pending = false;
}

}  // namespace Qev
