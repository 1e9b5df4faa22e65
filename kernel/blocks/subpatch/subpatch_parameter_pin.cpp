#include "kernel/blocks/subpatch/subpatch_parameter_pin.h"

#include "kernel/engine/block_run_state.h"
#include "kernel/patch/block_pins.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IPins.h"

namespace Qev {

namespace {

constexpr const char* kParameterID = "parameter";
constexpr const char* kOutputID = "output";
constexpr const char* kNoConverterAtInit = "A converter for an output link was not found";
constexpr const char* kNoConverterAtDesignTime = "Failed to allocate converters";

// A new object of the source's class holding a copy of it; null for none.
template <class T, class Create>
counted<T> CopyOf(IKernelServices* services, T* source, Create create)
{
    counted<T> copy;
    if (!source || !source->GetClass())
        return copy;
    const std::string catalogID = CatalogIDOf(services, source->GetClass());
    copy.reset(create(catalogID.c_str(), source->GetClass()->GetID()));
    if (copy)
        copy->CopyFrom(source);
    return copy;
}

counted<IDatatypeDomain> CopyOf(IKernelServices* services, IDatatypeDomain* domain)
{
    return CopyOf(services, domain,
                  [services](const char* c, const char* k) { return services->CreateDatatypeDomain(c, k); });
}

counted<IDatatypeInitInfo> CopyOf(IKernelServices* services, IDatatypeInitInfo* initInfo)
{
    return CopyOf(services, initInfo,
                  [services](const char* c, const char* k) { return services->CreateDatatypeInitInfo(c, k); });
}

counted<IDatatypeLayout> CopyOf(IKernelServices* services, IDatatypeLayout* layout)
{
    return CopyOf(services, layout, [services](const char* c, const char* k) {
        return PatchModelServices(services).CreateDatatypeLayout(c, k);
    });
}

}  // namespace

CSubpatchParameterPinBlockImpl::CSubpatchParameterPinBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CSubpatchPinBlockImpl(context, kernel)
{
}

IDatatype* CSubpatchParameterPinBlockImpl::GetParameterDatatype() const
{
    return m_parameter ? m_parameter->GetDatatype() : nullptr;
}

// ---- Signature ----------------------------------------------------------------

void CSubpatchParameterPinBlockImpl::DeclareOwnParameters()
{
    using subpatch_pins::DesignTimeParameter;
    DeclareFlag(m_designTime, DesignTimeParameter("is_design_time", "bool", "Is DesignTime",
                                                  "Specifies whether the corresponding parameter can be changed at "
                                                  "design time")
                                  .enabled(false));
    DeclareFlag(m_runTime, DesignTimeParameter("is_run_time", "bool", "Is RunTime",
                                               "Specifies whether the corresponding parameter can be changed at run "
                                               "time")
                               .enabled(false));
    DeclareFlag(m_designTimeInitInfo,
                DesignTimeParameter("is_design_time_init_info", "bool", "Is DesignTimeInitInfo",
                                    "Specifies whether the corresponding parameter init info can be changed at "
                                    "design time")
                    .enabled(false)
                    .run_time(true)
                    .run_time_init_info(false));
    DeclareFlag(m_runTimeInitInfo,
                DesignTimeParameter("is_run_time_init_info", "bool", "Is RunTimeInitInfo",
                                    "Specifies whether the corresponding parameter init info can be changed at run "
                                    "time")
                    .enabled(false)
                    .run_time(true)
                    .run_time_init_info(false));
    DeclareText(m_parameterName,
                DesignTimeParameter("name", "string", "Parameter Name",
                                    "Specifies the name of the parameter when exported to the container patch"),
                "Name");
    DeclareText(m_parameterDescription,
                DesignTimeParameter("description", "string", "Parameter Description",
                                    "Specifies the description of the parameter when exported to the container "
                                    "patch"),
                "Description");
    DeclareFlag(m_setBeforeInit, DesignTimeParameter("set_params_before_init", "bool",
                                                     "Set parameter before initializing a patch",
                                                     "If true, the value of the parameter is propagated to all "
                                                     "dependant blocks before the patch is initialized"));
}

void CSubpatchParameterPinBlockImpl::BindOwnParameters()
{
    BindFlag(m_designTime, "is_design_time");
    BindFlag(m_runTime, "is_run_time");
    BindFlag(m_designTimeInitInfo, "is_design_time_init_info");
    BindFlag(m_runTimeInitInfo, "is_run_time_init_info");
    BindText(m_parameterName, "name");
    BindText(m_parameterDescription, "description");
    BindFlag(m_setBeforeInit, "set_params_before_init");
}

void CSubpatchParameterPinBlockImpl::InitSignature()
{
    CSubpatchPinBlockImpl::InitSignature();
    DeclareOwnParameters();
}

// The stored "parameter" keeps its value: it is declared again over the stored
// one, which the signature keeps when it is compatible.
void CSubpatchParameterPinBlockImpl::CheckSignature()
{
    BindOwnParameters();
    IParameterPinSignature* stored = nullptr;
    if (Signature().GetParameters()->Contains(kParameterID))
        stored = GetParameterSignature(kParameterID);
    if (stored) {
        IKernelServices* services = GetKernelServices();
        m_domainCopy = CopyOf(services, stored->GetDomain());
        m_initInfoCopy = CopyOf(services, stored->GetDatatype()->GetInitInfo());
        if (auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout()))
            m_layoutCopy = CopyOf(services, layout->GetParameterLayout(kParameterID));
    }
    CSubpatchPinBlockImpl::CheckSignature();
}

void CSubpatchParameterPinBlockImpl::DoneSignature()
{
    CSubpatchPinBlockImpl::DoneSignature();
    m_designTime = {};
    m_runTime = {};
    m_designTimeInitInfo = {};
    m_runTimeInitInfo = {};
    m_parameterName = {};
    m_parameterDescription = {};
    m_setBeforeInit = {};
    m_layoutCopy.reset();
    m_domainCopy.reset();
    m_initInfoCopy.reset();
    m_parameter = nullptr;
    m_output = nullptr;
}

void CSubpatchParameterPinBlockImpl::OnDatatypeClassChanged()
{
    if (!GetDatatypeClass()) {
        m_output = RegisterOutput(
            pin_info(kOutputID).name("Output").type_catalog_id(kKernelCatalogID).type_class_id("generic_datatype"));
        if (m_parameter) {
            Signature().RemoveParameter(kParameterID);
            if (auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout()))
                layout->RemoveParameterLayout(kParameterID);
        }
        m_parameter = nullptr;
    } else if (m_parameterName.value) {
        m_output = RegisterOutput(
            pin_info(kOutputID).name("Output").type_catalog_id(PinCatalogID()).type_class_id(PinClassID()));
        pin_info parameter(kParameterID);
        parameter.name(m_parameterName.value->GetValue())
            .description(m_parameterDescription.value->GetValue())
            .type_catalog_id(PinCatalogID())
            .type_class_id(PinClassID())
            .init_info(m_initInfoCopy.get())
            .design_time(m_designTime.value->GetValue())
            .run_time(m_runTime.value->GetValue())
            .design_time_init_info(m_designTimeInitInfo.value->GetValue())
            .run_time_init_info(m_runTimeInitInfo.value->GetValue());
        if (m_domainCopy) {
            parameter.domain_catalog_id(CatalogIDOf(GetKernelServices(), m_domainCopy->GetClass()))
                .domain_class_id(ClassIDOf(m_domainCopy.get()));
        }
        m_parameter = RegisterParameter(parameter);
        if (m_domainCopy && m_parameter->GetDomain())
            m_parameter->GetDomain()->CopyFrom(m_domainCopy.get());
        if (auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout())) {
            const std::string catalogID =
                m_layoutCopy ? CatalogIDOf(GetKernelServices(), m_layoutCopy->GetClass()) : "";
            IDatatypeLayout* created =
                layout->CreateParameterLayout(kParameterID, catalogID.c_str(), ClassIDOf(m_layoutCopy.get()).c_str());
            if (created && m_layoutCopy)
                created->CopyFrom(m_layoutCopy.get());
        }
    }
    if (!m_configuring)
        FireSignatureChanged();
}

void CSubpatchParameterPinBlockImpl::Configure(IDatatype* value, const Settings& settings)
{
    if (!value)
        throw CLogicExceptionImpl("Null pointer to serializable object.\n");
    m_configuring = true;
    try {
        SetFlag(m_designTime, settings.designTime);
        SetFlag(m_runTime, settings.runTime);
        SetFlag(m_designTimeInitInfo, settings.designTimeInitInfo);
        SetFlag(m_runTimeInitInfo, settings.runTimeInitInfo);
        m_parameterName.value->SetValue(settings.name.c_str());
        m_parameterDescription.value->SetValue(settings.description.c_str());
        IKernelServices* services = GetKernelServices();
        m_domainCopy = CopyOf(services, settings.domain);
        m_layoutCopy = CopyOf(services, settings.layout);
        m_initInfoCopy = CopyOf(services, settings.initInfo);
        SetDatatypeClass(value->GetClass());
        if (m_parameter)
            m_parameter->GetDatatype()->CopyFrom(value);
    } catch (...) {
        m_configuring = false;
        throw;
    }
    m_configuring = false;
    FireSignatureChanged();
}

void CSubpatchParameterPinBlockImpl::ConfigureFrom(IParameterPinSignature* parameter, IDatatypeLayout* layout)
{
    Settings settings;
    settings.initInfo = parameter->GetDatatype()->GetInitInfo();
    settings.domain = parameter->GetDomain();
    settings.layout = layout;
    settings.name = TextOrEmpty(parameter->GetName());
    settings.description = TextOrEmpty(parameter->GetDescription());
    settings.designTime = parameter->IsDesignTime();
    settings.runTime = parameter->IsRunTime();
    settings.designTimeInitInfo = parameter->IsDesignTimeInitInfo();
    settings.runTimeInitInfo = parameter->IsRunTimeInitInfo();
    Configure(parameter->GetDatatype(), settings);
}

void CSubpatchParameterPinBlockImpl::Configure(IParameterPinSignature* parameter, bool)
{
    IDatatypeLayout* layout = nullptr;
    if (IBlockPin* pin = parameter->GetPin())
        if (auto* owner = dynamic_cast<IBlockOperations*>(pin->GetBlock()))
            if (auto* blockLayout = dynamic_cast<IBlockLayoutOperations*>(owner->GetLayout()))
                layout = blockLayout->GetParameterLayout(parameter->GetID());
    ConfigureFrom(parameter, layout);
}

void CSubpatchParameterPinBlockImpl::SetSetParamsBeforeInit(bool on)
{
    if (GetSetParamsBeforeInit() != on)
        SetFlagAndNotify(m_setBeforeInit, on);
}

// ---- Propagation --------------------------------------------------------------

void CSubpatchParameterPinBlockImpl::OnChangedParameter(IParameterPinSignature* parameter)
{
    CSubpatchPinBlockImpl::OnChangedParameter(parameter);
    if (parameter == m_parameter && m_parameter)
        Propagate();
}

// Kernel datatypes need nothing before Init: every block reads its parameters
// in its own Init; a trigger must not fire then.
void CSubpatchParameterPinBlockImpl::PropagateBeforeInit()
{
    CheckCastResult(PatchOf(this));
    if (!GetDatatypeClass())
        return;
    if (CatalogIDOf(GetKernelServices(), GetDatatypeClass()) == kKernelCatalogID)
        return;
    Propagate();
}

template <class Filter>
std::vector<CSubpatchParameterPinBlockImpl::Link> CSubpatchParameterPinBlockImpl::Links(Filter filter,
                                                                                       const char* noChain)
{
    std::vector<Link> links;
    IBlockPin* pin = m_output ? m_output->GetPin() : nullptr;
    if (!pin || !GetDatatypeClass() || !HasOutgoingLinks(*pin))
        return links;
    IKernelServices* services = GetKernelServices();
    auto* chains = dynamic_cast<IConverterChainFactory*>(services);
    const std::string sourceCatalogID = CatalogIDOf(services, GetDatatypeClass());
    ILinkCollection* outgoing = pin->GetOutgoingLinks();
    for (std::int32_t i = 0; i < outgoing->GetCount(); ++i) {
        auto* target = dynamic_cast<IBlockPin*>(outgoing->GetAt(i)->GetTargetPin());
        auto* parameter = target ? dynamic_cast<IParameterPinSignature*>(target->GetPinSignature()) : nullptr;
        if (!parameter || !parameter->IsEnabled() || !filter(*parameter))
            continue;
        Link& link = links.emplace_back();
        link.block = target->GetBlock();
        link.parameter = parameter;
        IObjectClass* targetClass = parameter->GetDatatypeClass();
        if (SameClass(services, targetClass, GetDatatypeClass()))
            continue;
        const IConverterChainFactory::Chain chain =
            chains && targetClass ? chains->CreateConverterChain(sourceCatalogID.c_str(), GetDatatypeClass()->GetID(),
                                                                 CatalogIDOf(services, targetClass).c_str(),
                                                                 targetClass->GetID())
                                  : IConverterChainFactory::Chain{};
        if (chain.empty())
            throw CLogicExceptionImpl("%s", noChain);
        for (const counted<IDatatypeConverterOperations>& converter : chain) {
            Link::Stage& stage = link.stages.emplace_back();
            stage.converter.reset(converter.get());
            stage.destination.reset(services->CreateDatatype(converter->GetDestCatalogID(), converter->GetDestClassID()));
            if (!stage.destination)
                throw CLogicExceptionImpl("%s", noChain);
            if (IDatatypeInitInfo* initInfo = stage.destination->GetInitInfo())
                stage.initInfo = CopyOf(services, initInfo);
        }
    }
    return links;
}

// Gives the linked parameter the value, through its converters: each stage
// derives its init info from the one before, starts its destination again with
// it and converts into it. A parameter that refuses the value is skipped.
void CSubpatchParameterPinBlockImpl::SetLinked(Link& link, IDatatype* value)
{
    IDatatype* current = value;
    IDatatypeInitInfo* initInfo = value->GetInitInfo();
    for (Link::Stage& stage : link.stages) {
        if (stage.initInfo) {
            stage.converter->Init(initInfo, stage.initInfo.get());
            stage.destination->Done();
            stage.destination->Init(stage.initInfo.get());
            initInfo = stage.initInfo.get();
        }
        stage.converter->Convert(current, stage.destination.get());
        current = stage.destination.get();
    }
    if (CPatchImpl* patch = PatchOf(this))
        patch->SetBlockParameterValue(link.block, link.parameter, current);
}

// The value goes to every enabled parameter that "output" is linked to, in
// link order: while the patch runs to the run-time ones that Init prepared,
// otherwise to the design-time ones.
void CSubpatchParameterPinBlockImpl::Propagate()
{
    if (m_propagating || !m_output || !m_parameter)
        return;
    m_propagating = true;
    try {
        IDatatype* value = m_parameter->GetDatatype();
        if (IsRunning()) {
            for (Link& link : m_prepared)
                if (link.parameter->IsEnabled())
                    SetLinked(link, value);
        } else {
            std::vector<Link> links =
                Links([](IParameterPinSignature& p) { return p.IsDesignTime(); }, kNoConverterAtDesignTime);
            for (Link& link : links)
                SetLinked(link, value);
        }
    } catch (const IException& e) {
        NotifyError("Failed to propagate parameter value. A conversion is needed, but the proper converters could "
                    "not be created: %s\n",
                    e.GetDescription());
    }
    m_propagating = false;
}

bool CSubpatchParameterPinBlockImpl::OnInit()
{
    try {
        if (m_initInfoCopy && m_output && m_output->GetDatatype())
            m_output->GetDatatype()->Init(m_initInfoCopy.get());
        m_prepared = Links([](IParameterPinSignature& p) { return p.IsRunTime(); }, kNoConverterAtInit);
        CheckCastResult(PatchOf(this));
        return true;
    } catch (const IException& e) {
        m_prepared.clear();
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CSubpatchParameterPinBlockImpl::OnDone() { m_prepared.clear(); }

}  // namespace Qev
