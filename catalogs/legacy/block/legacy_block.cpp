#include "catalogs/legacy/block/legacy_block.h"

#include <memory>
#include <new>

#include "catalogs/legacy/block/legacy_display.h"
#include "catalogs/legacy/com/component_registry.h"
#include "catalogs/legacy/legacy_catalog.h"
#include "catalogs/legacy/legacy_messages.h"
#include "common/base/exceptions.h"
#include "kernel/core/counted_ref.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

namespace {

struct BufferDeleter {
    void operator()(SERIALIZATION_BUFFER* buffer) const { FreeSerializationBuffer(&buffer); }
};
using OwnedBuffer = std::unique_ptr<SERIALIZATION_BUFFER, BufferDeleter>;

}  // namespace

CLegacyBlockPrivateDataImpl::~CLegacyBlockPrivateDataImpl() { FreeSerializationBuffer(&m_buffer); }

SERIALIZATION_BUFFER* CLegacyBlockPrivateDataImpl::Serialize()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_buffer ? CloneSerializationBuffer(m_buffer) : nullptr;
}

bool CLegacyBlockPrivateDataImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (buffer && buffer->size > 0)
        ReplaceSerializationBuffer(&m_buffer, buffer);
    else
        FreeSerializationBuffer(&m_buffer);
    return true;
}

bool CLegacyBlockPrivateDataImpl::IsEmpty() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return !m_buffer || m_buffer->size == 0;
}

void CLegacyBlockPrivateDataImpl::Clear()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    FreeSerializationBuffer(&m_buffer);
}

void CLegacyBlockPrivateDataImpl::Adopt(SERIALIZATION_BUFFER* buffer)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    FreeSerializationBuffer(&m_buffer);
    m_buffer = buffer;
}

namespace legacy {

void ReadPrivateData(com::ILegacyCOMBlock& component, const std::string& classID, CLegacyBlockPrivateDataImpl& data)
{
    if (classID == kPrivateDataExcludedClass) {
        data.Clear();
        return;
    }
    std::uint32_t size = 0;
    if (com::Failed(component.GetPrivateDataSize(&size)))
        return;
    if (size == 0) {
        data.Clear();
        return;
    }
    OwnedBuffer buffer(AllocSerializationBuffer(size));
    if (!buffer || com::Failed(component.GetPrivateData(SerializationBufferData(buffer.get())))) {
        data.Clear();
        return;
    }
    data.Adopt(buffer.release());
}

HRESULT PushPrivateData(com::ILegacyCOMBlock& component, CLegacyBlockPrivateDataImpl& data)
{
    OwnedBuffer buffer(data.Serialize());
    if (!buffer || buffer->size == 0)
        return S_FALSE;
    return component.SetPrivateData(buffer->size, SerializationBufferData(buffer.get()));
}

namespace {

[[noreturn]] void ThrowInvalidCast()
{
    throw CLogicExceptionImpl("%s", LegacyMessage(IDS_INVALID_PARAMETER_CAST).c_str());
}

template <class T>
T& As(IDatatype& datatype)
{
    T* typed = dynamic_cast<T*>(&datatype);
    if (!typed)
        ThrowInvalidCast();
    return *typed;
}

}  // namespace

LegacyParameterValue ParameterValueOf(std::int32_t type, IDatatype& datatype)
{
    LegacyParameterValue value;
    switch (type) {
    case PARAMETER_INT:
    case PARAMETER_COMBO:
        value.kind = VALUE_INTEGER;
        value.value.integer = As<IInt>(datatype).GetValue();
        break;
    case PARAMETER_DOUBLE:
        value.kind = VALUE_DOUBLE;
        value.value.real = As<IDouble>(datatype).GetValue();
        break;
    case PARAMETER_BOOL:
        value.kind = VALUE_INTEGER;
        value.value.integer = As<IBool>(datatype).GetValue() ? 1 : 0;
        break;
    case PARAMETER_STRING:
    case PARAMETER_FILE_NAME:
        value.kind = VALUE_STRING;
        value.value.text = As<IString>(datatype).GetValue();
        break;
    case PARAMETER_TRIGGER:
        value.kind = VALUE_BANG;
        break;
    default:
        ThrowInvalidCast();
    }
    return value;
}

void SetParameterDatatype(std::int32_t type, const LegacyParameterValue& value, IDatatype& datatype,
                          IDatatypeDomain* domain)
{
    switch (type) {
    case PARAMETER_INT:
    case PARAMETER_COMBO:
        As<IInt>(datatype).SetValue(value.value.integer);
        break;
    case PARAMETER_DOUBLE:
        As<IDouble>(datatype).SetValue(value.value.real);
        break;
    case PARAMETER_BOOL:
        As<IBool>(datatype).SetValue(value.value.integer != 0);
        break;
    case PARAMETER_STRING:
    case PARAMETER_FILE_NAME:
        As<IString>(datatype).SetValue(value.value.text);
        break;
    case PARAMETER_TRIGGER:
        break;
    default:
        ThrowInvalidCast();
    }
    if (domain)
        domain->Clamp(&datatype);
}

}  // namespace legacy

// ---- The block --------------------------------------------------------------

using namespace legacy;

namespace {

constexpr const char* kInputDescription = "Input pin of a legacy Qevra block";
constexpr const char* kOutputDescription = "Output pin of a legacy Qevra block";
constexpr const char* kParameterDescription = "Parameter pin of a legacy Qevra block";

// Components whose second interface is never released: they free it with
// their first.
constexpr const char* kSecondInterfaceKeptClasses[] = {
    "{4DDA3E37-FCAF-4734-AC7A-712C18DEA06B}",
    "{56D4B245-2645-4D53-9D16-C74FBCAD0B8F}",
};

bool KeepsSecondInterface(const std::string& classID)
{
    for (const char* kept : kSecondInterfaceKeptClasses)
        if (classID == kept)
            return true;
    return false;
}

void ThrowIfFailed(HRESULT result)
{
    if (com::Failed(result))
        throw CTQCOMException(result);
}

// The stored parameter of the id, or null.
IParameterPinSignature* StoredParameter(IBlockSignatureOperations& signature, const char* id)
{
    IPinSignatureCollection<IParameterPinSignature>* parameters = signature.GetParameters();
    return parameters->Contains(id) ? parameters->GetItem(id) : nullptr;
}

}  // namespace

CLegacyBlockImpl::CLegacyBlockImpl(const OBJECT_CREATIONCTX* context, CLegacyCatalogImpl* catalog)
try : Base(context), m_catalog(catalog), m_manager(*this), m_scheduler(*this, m_manager) {
    if (!this->GetClass() || !this->GetClass()->GetID())
        throw CTQLogicException();
    com::CLSID clsid{};
    if (!com::GuidFromText(ClassID(), clsid))
        throw CTQLogicException();
    ThrowIfFailed(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_ILegacyCOMBlock,
                                        m_component.out()));
    if (!m_component)
        throw CTQCOMException(E_POINTER);
    if (com::Failed(m_component->QueryInterface(com::IID_ILegacyCOMBlock1, m_component1.out())))
        m_component1.reset();
    m_privateData.reset(static_cast<CLegacyBlockPrivateDataImpl*>(CreatePrivateData()));
    ApplyDescriptor(FetchDescriptor());
    ThrowIfFailed(m_component->Attach(m_manager.Manager()));
    m_attached = true;
    m_ncRed = m_ncGreen = m_ncBlue = 1.0;
} catch (const std::bad_alloc&) {
    throw CLogicExceptionImpl("%s", LegacyMessage(IDS_NO_MEMORY).c_str());
}

CLegacyBlockImpl::~CLegacyBlockImpl()
{
    // A dialog still open must not call a block that is gone.
    legacy::RemoveApplyButton(*this);
    if (m_attached)
        m_component->Detach();
    if (m_component1 && KeepsSecondInterface(ClassID()))
        m_component1.abandon();
    m_component1.reset();
    m_component.reset();
    if (m_guiThread && m_catalog && m_catalog->GetThreadContext())
        m_catalog->GetThreadContext()->Release();
}

std::string CLegacyBlockImpl::ClassID()
{
    const IObjectClass* blockClass = this->GetClass();
    return blockClass && blockClass->GetID() ? blockClass->GetID() : "";
}

ISerialize* CLegacyBlockImpl::CreatePrivateData()
{
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, this->GetKernelServices(), this->GetClass());
    return new CLegacyBlockPrivateDataImpl(&context);
}

// ---- Instance initialisation ----------------------------------------------------

void CLegacyBlockImpl::InitInstance(IBlockSignature* signature, IBlockLayout* layout, const char* privateData)
{
    const counted_ref<CInitInstanceCommand> command(new CInitInstanceCommand(signature, layout, privateData));
    ExecuteCommand(command.get());
}

bool CLegacyBlockImpl::ExecuteCommand(ICommand* command)
{
    if (const std::optional<bool> handled =
            ExecuteLegacyBlockCommand(command, [this](const CInitInstanceCommand& init) { Initialise(init); }))
        return *handled;
    return Base::ExecuteCommand(command);
}

void CLegacyBlockImpl::Initialise(const CInitInstanceCommand& command)
{
    EnabledFlags enabled;
    if (IBlockSignature* stored = command.GetSignature()) {
        // The stored signature and layout become the block's, with the stored
        // private data; the pins are then declared afresh from the component.
        Base::InitInstance(stored, command.GetLayout(), command.GetPrivateDataText().c_str());
        struct Ready {
            std::atomic<bool>& flag;
            ~Ready() { flag = true; }
        } ready{m_signatureReady};
        m_signatureReady = false;
        IBlockSignatureOperations& signature = Signature();
        PushStoredState(signature);
        if (IParameterPinSignature* rate = StoredParameter(signature, kMaxDataRateParameter))
            m_maxDataRate = interface_cast<IInt>(rate->GetDatatype())->GetValue();
        if (IParameterPinSignature* active = StoredParameter(signature, kActiveParameter))
            m_active = interface_cast<IBool>(active->GetDatatype())->GetValue();
        enabled = SaveEnabledFlags(signature);
        ClearSignature();
        ApplyDescriptor(FetchDescriptor());
    }
    BuildSignature(enabled);
    HandPrivateDataOver();
    ReadParameterValues();
    if (!command.GetSignature())
        ReadPrivateData();
}

void CLegacyBlockImpl::LoadPrivateData(const char* text)
{
    if (!m_privateData->UnserializeFromText(text)) {
        m_privateData->Clear();
        NotifyWarning("The stored private data of the legacy block is no valid text and is left out.");
    }
}

void CLegacyBlockImpl::HandPrivateDataOver()
{
    if (com::Failed(PushPrivateData(*m_component.get(), *m_privateData)))
        NotifyWarning("The legacy component refused its stored private data.");
}

const void* CLegacyBlockImpl::FetchDescriptor()
{
    const void* descriptor = nullptr;
    ThrowIfFailed(m_component->GetDescriptor(&descriptor));
    if (!descriptor)
        throw CTQCOMException(E_POINTER);
    // The scan checks the same bounds; a component may answer otherwise here.
    if (const std::string past = DescriptorPastLimits(descriptor); !past.empty())
        throw CLogicExceptionImpl("The legacy component %s is not made a block: %s.\n", ClassID().c_str(),
                                  past.c_str());
    return descriptor;
}

void CLegacyBlockImpl::ApplyDescriptor(const void* descriptor)
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_descriptor = ReadDescriptor(descriptor);
    ReadPrivateData();
    m_iconIndex = FixIconIndex(m_iconIndex, m_descriptor.icons.size());
    UpdateBitmap();
    m_hasCustomWindow = (m_descriptor.flags & DESCRIPTOR_CUSTOM_WINDOW) != 0;
    m_infoWindow = (m_descriptor.flags & DESCRIPTOR_INFO_WINDOW) != 0;
    m_ownerDrawn = (m_descriptor.flags & DESCRIPTOR_OWNER_DRAWN) != 0;
    m_documentSize.cx = m_descriptor.documentWidth;
    m_documentSize.cy = m_descriptor.documentHeight;
}

HWND CLegacyBlockImpl::CreateCustomWindow(HWND)
{
    // The component's dialog is a window of its own making, which the host
    // places through the handle returned.
    void* window = nullptr;
    if (com::Failed(m_component->OpenCustomDlg(&window)))
        throw CLogicExceptionImpl("%s", LegacyMessage(IDS_OPEN_CUSTOM_DIALOG_FAILED).c_str());
    HWND dialog = static_cast<HWND>(window);
    if (!legacy::IsApplyButtonExcluded(ClassID()) && !legacy::AddApplyButton(dialog, LegacyMessage(IDS_APPLY), *this))
        NotifyError("%s", LegacyMessage(IDS_APPLY_BUTTON_FAILED).c_str());
    return dialog;
}

void CLegacyBlockImpl::DestroyCustomWindow()
{
    if (legacy::HasApplyButton(*this))
        legacy::RemoveApplyButton(*this);
    if (com::Failed(m_component->CloseCustomDlg()))
        throw CLogicExceptionImpl("%s", LegacyMessage(IDS_CLOSE_CUSTOM_DIALOG_FAILED).c_str());
}

HWND CLegacyBlockImpl::CreateInfoWindow(HWND)
{
    void* window = nullptr;
    if (com::Failed(m_component->OpenAboutDlg(&window)))
        throw CLogicExceptionImpl("%s", LegacyMessage(IDS_OPEN_ABOUT_DIALOG_FAILED).c_str());
    return static_cast<HWND>(window);
}

void CLegacyBlockImpl::DestroyInfoWindow()
{
    if (com::Failed(m_component->CloseAboutDlg()))
        throw CLogicExceptionImpl("%s", LegacyMessage(IDS_CLOSE_ABOUT_DIALOG_FAILED).c_str());
}

void CLegacyBlockImpl::DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& area, const BlockRect&,
                                          std::int32_t last)
{
    if (!m_run.initialized)
        return;
    // The frame first, then the component paints over it with the block font.
    DrawNCAreas(canvas, &area, 1, last);
    LegacyPaintContext context{canvas, m_font.Font()};
    const auto left = static_cast<std::int32_t>(area.x), top = static_cast<std::int32_t>(area.y);
    const auto right = static_cast<std::int32_t>(area.right()), bottom = static_cast<std::int32_t>(area.bottom());
    if (com::Failed(m_component->OnPaint(&context, left, top, right, bottom)))
        throw CLogicExceptionImpl("%s", LegacyMessage(IDS_ON_PAINT_FAILED).c_str());
}

void CLegacyBlockImpl::UpdateBitmap()
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout());
    if (!layout)
        return;
    const std::int32_t index = m_iconIndex;
    if (index < 0) {
        layout->SetBitmap(nullptr);
        return;
    }
    std::uint16_t id = 0;
    {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (static_cast<std::size_t>(index) >= m_descriptor.icons.size())
            return;
        id = m_descriptor.icons[static_cast<std::size_t>(index)];
    }
    std::optional<tqc::draw::CTQBitmap> icon = LoadComponentIcon(m_component.get(), id);
    if (!icon)
        return;
    HBITMAP bitmap = new HBITMAP__{BlockBitmap(*icon, m_active)};
    layout->SetBitmap(bitmap);
    DeleteBitmap(bitmap);
}

void CLegacyBlockImpl::PushStoredState(IBlockSignatureOperations& stored)
{
    {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        const auto count = static_cast<std::int32_t>(m_descriptor.parameters.size());
        for (std::int32_t i = 0; i < count; ++i) {
            try {
                const LegacyParameterRecord& record = m_descriptor.parameters[static_cast<std::size_t>(i)];
                IParameterPinSignature* parameter = StoredParameter(stored, std::to_string(i).c_str());
                if (!parameter || (record.flags & PARAMETER_DESIGN_TIME) == 0 || !parameter->IsEnabled() ||
                    !parameter->GetDatatype())
                    continue;
                const LegacyParameterValue value = ParameterValueOf(record.type, *parameter->GetDatatype());
                if (value.kind == VALUE_BANG)
                    continue;
                if (com::Failed(m_component->SetParam(i, &value)))
                    NotifyError("%s", LegacyMessage(IDS_SET_PARAM_FAILED).c_str());
            } catch (const IException& e) {
                NotifyDebug("%s", e.GetDescription());
            }
        }
    }
    HandPrivateDataOver();
}

EnabledFlags CLegacyBlockImpl::SaveEnabledFlags(IBlockSignatureOperations& signature) const
{
    EnabledFlags flags;
    IPinSignatureCollection<IParameterPinSignature>* parameters = signature.GetParameters();
    const auto count = static_cast<std::int32_t>(m_descriptor.parameters.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string id = std::to_string(i);
        if (parameters->Contains(id.c_str()))
            flags[i] = parameters->GetItem(id.c_str())->IsEnabled();
    }
    return flags;
}

void CLegacyBlockImpl::ClearSignature()
{
    Signature().Clear();
    if (auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout()))
        layout->RemoveAllParameterLayouts();
}

void CLegacyBlockImpl::BuildSignature(const EnabledFlags& enabled)
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_parameterIndex.clear();
    DeclareInputs(m_descriptor, *this);
    DeclareOutputs(m_descriptor, ClassID(), *this);
    DeclareParameters(m_descriptor, enabled, *this);
    DeclareWrapperParameters();
}

void CLegacyBlockImpl::AddInput(const LegacyPin& pin)
{
    Signature().AddInputEx(pin.id.c_str(), pin.name.c_str(), kInputDescription, kLegacyCatalogID,
                           pin.datatypeID.c_str(), pin.required, pin.required, false, 0);
}

void CLegacyBlockImpl::AddOutput(const LegacyPin& pin)
{
    Signature().AddOutputEx(pin.id.c_str(), pin.name.c_str(), kOutputDescription, kLegacyCatalogID,
                            pin.datatypeID.c_str(), pin.inPlaceID.c_str(), pin.inheritedID.c_str(), 0);
}

void CLegacyBlockImpl::AddParameter(const LegacyParameterPin& pin)
{
    const char* id = pin.id.c_str();
    const bool hasDomain = *pin.type->domain != '\0';
    IParameterPinSignature* parameter =
        Signature().AddParameterEx(id, pin.name.c_str(), kParameterDescription, "kernel", pin.type->datatype,
                                   hasDomain ? "kernel" : "", pin.type->domain, nullptr, 0);
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout());
    IDatatypeLayout* parameterLayout = nullptr;
    if (layout) {
        if (*pin.type->layout != '\0')
            parameterLayout = layout->CreateParameterLayout(id, "kernel", pin.type->layout);
        layout->SetParameterFlag(id, pin.layoutFlag);
    }
    parameter->SetDesignTime(pin.designTime);
    parameter->SetRunTime(pin.runTime);
    parameter->SetEnabled(pin.enabled);
    m_parameterIndex[parameter] = std::stoi(pin.id);
    SetBoundsAndItems(*parameter, parameterLayout, pin);
}

void CLegacyBlockImpl::SetBoundsAndItems(IParameterPinSignature& parameter, IDatatypeLayout* layout,
                                         const LegacyParameterPin& pin)
{
    if (IDatatypeDomain* domain = parameter.GetDomain()) {
        if (auto* integral = dynamic_cast<IIntDomain*>(domain))
            integral->SetBounds(static_cast<std::int32_t>(pin.minimum), pin.minimumKind,
                                static_cast<std::int32_t>(pin.maximum), pin.maximumKind);
        else
            interface_cast<IDoubleDomain>(domain)->SetBounds(pin.minimum, pin.minimumKind, pin.maximum,
                                                             pin.maximumKind);
    }
    if (auto* combo = dynamic_cast<IComboDatatypeLayout*>(layout)) {
        combo->SetItemCount(static_cast<std::int32_t>(pin.items.size()));
        for (std::size_t i = 0; i < pin.items.size(); ++i)
            combo->SetItem(static_cast<std::int32_t>(i), pin.items[i].c_str());
    } else if (auto* file = dynamic_cast<IFilenameDatatypeLayout*>(layout)) {
        file->SetFilter(pin.filter.c_str());
        file->SetSaveMode(false);
        file->SetFileMustExist(false);
    }
}

void CLegacyBlockImpl::DeclareWrapperParameters()
{
    IBlockSignatureOperations& signature = Signature();
    IParameterPinSignature* rate = signature.AddParameterEx(
        kMaxDataRateParameter, LegacyMessage(IDS_MAX_DATA_RATE_NAME).c_str(),
        LegacyMessage(IDS_MAX_DATA_RATE_DESCRIPTION).c_str(), "kernel", "int", "kernel", "int-domain", nullptr, 0);
    interface_cast<IIntDomain>(rate->GetDomain())->SetBounds(0, DOMAIN_BOUND_INCLUSIVE, 0, DOMAIN_BOUND_NONE);
    interface_cast<IInt>(rate->GetDatatype())->SetValue(m_maxDataRate);
    IParameterPinSignature* active =
        signature.AddParameterEx(kActiveParameter, LegacyMessage(IDS_ACTIVE_NAME).c_str(),
                                 LegacyMessage(IDS_ACTIVE_DESCRIPTION).c_str(), "kernel", "bool", "", "", nullptr, 0);
    interface_cast<IBool>(active->GetDatatype())->SetValue(m_active);
    const std::string activate = LegacyMessage(IDS_ACTIVATE);
    signature.AddParameterEx(kActivateParameter, activate.c_str(), activate.c_str(), "kernel", "trigger", "", "",
                             nullptr, 0);
}

IParameterPinSignature* CLegacyBlockImpl::LegacyParameter(std::int32_t index) const
{
    return GetParameterSignature(std::to_string(index).c_str());
}

void CLegacyBlockImpl::ReadParameterValues()
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto count = static_cast<std::int32_t>(m_descriptor.parameters.size());
    for (std::int32_t i = 0; i < count; ++i) {
        try {
            const LegacyParameterRecord& record = m_descriptor.parameters[static_cast<std::size_t>(i)];
            LegacyParameterValue value;
            value.kind = ParameterValueKindOf(record.type);
            if (com::Failed(m_component->GetParam(i, &value)))
                continue;
            IParameterPinSignature* parameter = LegacyParameter(i);
            SetParameterDatatype(record.type, value, *parameter->GetDatatype(), parameter->GetDomain());
        } catch (const IException& e) {
            NotifyError("%s", e.GetDescription());
        }
    }
}

// ---- Parameter changes ------------------------------------------------------------

void CLegacyBlockImpl::OnChangedParameter(IParameterPinSignature* parameter)
{
    const std::string id = parameter->GetID();
    if (id == kMaxDataRateParameter) {
        m_maxDataRate = interface_cast<IInt>(parameter->GetDatatype())->GetValue();
        return;
    }
    if (id == kActiveParameter) {
        m_active = interface_cast<IBool>(parameter->GetDatatype())->GetValue();
        UpdateBitmap();
        NotifyBitmapChanged();
        TellComponentActive();
        return;
    }
    if (id == kActivateParameter) {
        m_active = !m_active;
        IParameterPinSignature* active = GetParameterSignature(kActiveParameter);
        interface_cast<IBool>(active->GetDatatype())->SetValue(m_active);
        UpdateBitmap();
        NotifyBitmapChanged();
        NotifyParameterValueChanged(kActiveParameter, active->GetDatatype());
        TellComponentActive();
        return;
    }
    try {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        const auto found = m_parameterIndex.find(parameter);
        const std::int32_t index = found == m_parameterIndex.end() ? -1 : found->second;
        if (index < 0 || index >= static_cast<std::int32_t>(m_descriptor.parameters.size())) {
            NotifyError("%s", LegacyMessage(IDS_INVALID_PARAMETER_ID).c_str());
        } else {
            const LegacyParameterValue value =
                ParameterValueOf(m_descriptor.parameters[static_cast<std::size_t>(index)].type,
                                 *parameter->GetDatatype());
            if (com::Failed(m_component->SetParam(index, &value)))
                NotifyError("%s", LegacyMessage(IDS_SET_PARAM_FAILED).c_str());
            ReadPrivateData();
        }
    } catch (const IException& e) {
        NotifyWarning("%s", e.GetDescription());
    }
    TellComponentActive();
}

void CLegacyBlockImpl::TellComponentActive()
{
    if (m_component1 && com::Failed(m_component1->SetActive(m_active ? 1 : 0)))
        NotifyDebug("The legacy component refused its active state %d", m_active ? 1 : 0);
}

// ---- What the component asks of its host -------------------------------------------

void CLegacyBlockImpl::PostBlockMessage(std::int32_t level, const std::string& text)
{
    NotifyMessage(level, text.c_str());
}

std::string CLegacyBlockImpl::GetBlockLabel()
{
    const char* label = PatchModelServices(this->GetKernelServices()).GetBlockLabel(this);
    return label ? label : "";
}

void* CLegacyBlockImpl::GetMainWindow() { return this->GetKernelServices()->GetMainWindow(); }

std::int32_t CLegacyBlockImpl::GetIconCount()
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<std::int32_t>(m_descriptor.icons.size());
}

void CLegacyBlockImpl::SetIconIndex(std::int32_t index)
{
    m_iconIndex = index;
    UpdateBitmap();
    NotifyBitmapChanged();
}

void CLegacyBlockImpl::RedrawOwnerDrawnArea()
{
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireOwnerDrawnAreaChanged(this, TIME_UNKNOWN);
}

std::int32_t CLegacyBlockImpl::GetParameterCount()
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<std::int32_t>(m_descriptor.parameters.size());
}

bool CLegacyBlockImpl::RefreshParameter(std::int32_t index)
{
    if (!m_signatureReady)
        return true;
    const void* descriptor = nullptr;
    if (com::Failed(m_component->GetDescriptor(&descriptor)) || !descriptor)
        return false;
    try {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        std::optional<LegacyParameterRecord> record = ReadParameterRecord(descriptor, index);
        if (!record || static_cast<std::size_t>(index) >= m_descriptor.parameters.size())
            return false;
        m_descriptor.parameters[static_cast<std::size_t>(index)] = *record;
        IParameterPinSignature* parameter = LegacyParameter(index);
        const ParameterTypeInfo& type = ParameterTypeOf(record->type);
        const IObjectClass* datatypeClass = parameter->GetDatatypeClass();
        if (!datatypeClass || std::string(TextOrEmpty(datatypeClass->GetID())) != type.datatype)
            throw CLogicExceptionImpl("%s", LegacyMessage(IDS_SIGNATURE_CHANGED).c_str());
        // The bounds and the layout's items or filter as a new declaration has them.
        LegacyDescriptor single;
        single.parameters.push_back(*record);
        struct Refresher final : LegacyPinSink {
            LegacyParameterPin pin;
            void AddInput(const LegacyPin&) override {}
            void AddOutput(const LegacyPin&) override {}
            void AddParameter(const LegacyParameterPin& declared) override { pin = declared; }
        } refresher;
        DeclareParameters(single, {}, refresher);
        IDatatypeLayout* layout = GetParameterLayout(parameter->GetID());
        SetBoundsAndItems(*parameter, layout, refresher.pin);
        LegacyParameterValue value;
        value.kind = ParameterValueKindOf(record->type);
        if (com::Succeeded(m_component->GetParam(index, &value)))
            SetParameterDatatype(record->type, value, *parameter->GetDatatype(), parameter->GetDomain());
        parameter->SetDesignTime(refresher.pin.designTime);
        parameter->SetRunTime(refresher.pin.runTime);
        auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher());
        if (events && layout)
            events->FireParameterLayoutChanged(this, parameter->GetID(), layout);
        NotifyParameterValueChanged(parameter->GetID(), parameter->GetDatatype());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void CLegacyBlockImpl::RefreshSignature()
{
    try {
        {
            const std::lock_guard<std::recursive_mutex> guard(m_lock);
            m_parameterIndex.clear();
        }
        const void* descriptor = nullptr;
        if (com::Failed(m_component->GetDescriptor(&descriptor)) || !descriptor)
            return;
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        ApplyDescriptor(descriptor);
        if (!m_signatureReady)
            return;
        const EnabledFlags enabled = SaveEnabledFlags(Signature());
        ClearSignature();
        UpdateBitmap();
        BuildSignature(enabled);
        ReadParameterValues();
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CLegacyBlockImpl::ReadPrivateData() { legacy::ReadPrivateData(*m_component.get(), ClassID(), *m_privateData); }

void CLegacyBlockImpl::EnableApplyButton() { legacy::EnableApplyButton(*this, true); }

void CLegacyBlockImpl::OnApplied() noexcept
{
    try {
        ReadPrivateData();
    } catch (const IException& failure) {
        NotifyError("%s", failure.GetDescription());
    } catch (const std::exception& failure) {
        NotifyError("%s", failure.what());
    } catch (...) {
        NotifyError("%s", LegacyMessage(IDS_NO_MEMORY).c_str());
    }
}

bool CLegacyBlockImpl::IsParameterEnabled(std::int32_t index) { return LegacyParameter(index)->IsEnabled(); }

void CLegacyBlockImpl::SetParameterEnabled(std::int32_t index, bool enabled)
{
    IParameterPinSignature* parameter = LegacyParameter(index);
    parameter->SetEnabled(enabled);
    if (!m_signatureReady)
        return;
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireParameterEnabled(this, parameter->GetID(), enabled);
}

void CLegacyBlockImpl::SetActive(bool active)
{
    m_active = active;
    UpdateBitmap();
    IParameterPinSignature* parameter = GetParameterSignature(kActiveParameter);
    interface_cast<IBool>(parameter->GetDatatype())->SetValue(active);
    if (!m_signatureReady)
        return;
    NotifyBitmapChanged();
    NotifyParameterValueChanged(kActiveParameter, parameter->GetDatatype());
}

}  // namespace Qev
