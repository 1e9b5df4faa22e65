#include "hosts/editor/views/block_view.h"

#include <algorithm>
#include <cmath>

#include "common/base/exceptions.h"
#include "hosts/editor/interaction/description_texts.h"
#include "hosts/editor/views/block_geometry.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/link_view.h"
#include "hosts/editor/views/patch_view.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "qev/IPatch.h"

namespace qev::editor {

namespace {

constexpr const char* kSyncInKey = kSyncInVisibleKey;
constexpr const char* kSyncOutKey = kSyncOutVisibleKey;

// The standard parameters before the block's own, the display parameters after.
constexpr const char* kKernelParameters[] = {"kernel::active_status", "kernel::active_trigger", "kernel::run_level",
                                             "kernel::sync_in_mode", "kernel::log_level"};
constexpr const char* kDisplayParameters[] = {
    "kernel::window_title",           "kernel::window_rect_x",
    "kernel::window_rect_y",          "kernel::window_rect_width",
    "kernel::window_rect_height",     "kernel::window_docked",
    "kernel::window_full_screen",     "kernel::window_full_screen_monitor_index",
    "kernel::window_zoom",            "kernel::window_keep_aspect_ratio",
    "kernel::window_horizontal_scroll_pos", "kernel::window_vertical_scroll_pos",
    "kernel::window_title_visible",   "kernel::window_refresh_rate_mode",
    "kernel::window_refresh_rate_min_interval", "kernel::window_refresh_rate_max_frequency",
    "kernel::fit_mode"};

std::string Text(const char* text) { return text != nullptr ? text : ""; }

std::unique_ptr<PinRecord> MakeRecord(int kind, const Qev::IBlockPinSignature* signature, int linkPin)
{
    auto record = std::make_unique<PinRecord>();
    record->kind = kind;
    record->id = Text(signature->GetID());
    record->name = Text(signature->GetName());
    record->description = Text(signature->GetDescription());
    record->datatypeClass = const_cast<Qev::IBlockPinSignature*>(signature)->GetDatatypeClass();
    record->linkPinIndex = linkPin;
    return record;
}

Qev::IBlockSignatureOperations* SignatureOf(Qev::IBlock* block)
{
    auto* operations = dynamic_cast<Qev::IBlockOperations*>(block);
    return operations ? dynamic_cast<Qev::IBlockSignatureOperations*>(operations->GetSignature()) : nullptr;
}

Qev::IBlockLayoutOperations* LayoutOf(Qev::IBlock* block)
{
    auto* operations = dynamic_cast<Qev::IBlockOperations*>(block);
    return operations ? dynamic_cast<Qev::IBlockLayoutOperations*>(operations->GetLayout()) : nullptr;
}

std::vector<std::string> SplitEscaped(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            item += text[++i];
        else if (text[i] == ';')
            items.push_back(std::exchange(item, {}));
        else
            item += text[i];
    }
    if (!item.empty())
        items.push_back(item);
    return items;
}

std::string JoinEscaped(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t n = 0; n < items.size(); ++n) {
        if (n > 0)
            text += ';';
        for (char c : items[n]) {
            if (c == ';' || c == '\\')
                text += '\\';
            text += c;
        }
    }
    return text;
}

int g_registeredViews = 0;

}  // namespace

int CBlockView::RegisteredViewCount() noexcept { return g_registeredViews; }

// ---- Life -------------------------------------------------------------------------------------

CBlockView::CBlockView()
    : m_class("Signature.ClassName", "Class", "", &SignatureCategory(), CTQValue(""), nullptr),
      m_catalog("Signature.CatalogName", "Catalog", "", &SignatureCategory(), CTQValue(""), nullptr),
      m_label("Signature.Label", "Label", "", &SignatureCategory(), CTQValue(""), nullptr),
      m_locate(CTQDrawCommand::FromTexts(42216, kGroupEditor, "Locate", "Locate a object in the catalog view", 178,
                                         nullptr, 19)),
      m_showSyncIn(kSyncInKey, "Show SyncIn", "", &SignatureCategory(), CTQValue(false), nullptr),
      m_showSyncOut(kSyncOutKey, "Show SyncOut", "", &SignatureCategory(), CTQValue(false), nullptr)
{
    for (CTQProperty* p : std::initializer_list<CTQProperty*>{&m_class, &m_catalog, &m_label, &m_showSyncIn,
                                                              &m_showSyncOut})
        AddProperty(p);
    if (IsResizable())
        SetResizable(false);
}

CBlockView::~CBlockView()
{
    if (m_registered)
        UnregisterSinks();
    ClearForRebuild();
    for (CTQProperty* p : std::initializer_list<CTQProperty*>{&m_class, &m_catalog, &m_label, &m_showSyncIn,
                                                              &m_showSyncOut})
        RemoveProperty(p);
}

void CBlockView::CreateKernelBlock(Qev::IKernelServices* services, const char* catalogId, const char* classId,
                                   const std::string& fullPath)
{
    Qev::IBlock* block = services->CreateBlock(catalogId, classId);
    auto* operations = dynamic_cast<Qev::IBlockOperations*>(block);
    if (operations == nullptr)
        throw CTQCastException();
    operations->InitInstance(nullptr, nullptr, nullptr);
    SetKernelObject(block);
    m_fullPath = fullPath;
}

Qev::IBlock* CBlockView::KernelBlock() const
{
    if (GetKernelObject() == nullptr)
        return nullptr;
    auto* block = dynamic_cast<Qev::IBlock*>(GetKernelObject());
    if (block == nullptr)
        throw CTQCastException();
    return block;
}

PinRecord& CBlockView::FindRecord(const RecordList& records, const std::string& id)
{
    for (const auto& record : records)
        if (record->id == id)
            return *record;
    throw CTQLogicException("No pin record has that id");
}

PinRecord& CBlockView::FindInputRecord(const std::string& id) const { return FindRecord(m_inputs, id); }
PinRecord& CBlockView::FindOutputRecord(const std::string& id) const { return FindRecord(m_outputs, id); }
PinRecord& CBlockView::FindParameterRecord(const std::string& id) const { return FindRecord(m_parameters, id); }

PinRecord* CBlockView::RecordOf(const CTQLinkPin* pin) const
{
    const auto found = m_pinMap.find(pin);
    return found == m_pinMap.end() ? nullptr : found->second;
}

std::string CBlockView::GetLabel() const { return Text(m_label.GetValue().GetString()); }

void CBlockView::ClearForRebuild()
{
    m_params.Clear();
    m_inputs.clear();
    m_outputs.clear();
    m_parameters.clear();
    m_pinMap.clear();
    m_bitmap.reset();
    m_rotated.reset();
}

// ---- Attachment -------------------------------------------------------------------------------

void CBlockView::RegisterSinks()
{
    CPatchView& view = PatchViewOf(*this);
    m_dispatcher = view.GetEventDispatcher();
    AttachToCurrentThread();
    if (m_dispatcher != nullptr) {
        const Qev::IObject* source = KernelBlock();
        m_dispatcher->RegisterBlockSignatureChangedCallback(source, this);
        m_dispatcher->RegisterParameterLayoutChangedCallback(source, this);
        m_dispatcher->RegisterParameterValueChangedCallback(source, this);
        m_dispatcher->RegisterParameterEnabledCallback(source, this);
        m_dispatcher->RegisterBitmapChangedCallback(source, this);
        m_dispatcher->RegisterComboItemsChangedCallback(source, this);
    }
    // The block's own messages go to the console while the view is on the canvas.
    view.GetEditorKernel().RegisterBlockMessages(KernelBlock());
    m_kernel = &view.GetEditorKernel();
    m_registered = true;
    ++g_registeredViews;
}

void CBlockView::UnregisterSinks()
{
    if (m_dispatcher != nullptr) {
        const Qev::IObject* source = KernelBlock();
        m_dispatcher->UnregisterBlockSignatureChangedCallback(source, this);
        m_dispatcher->UnregisterParameterLayoutChangedCallback(source, this);
        m_dispatcher->UnregisterParameterValueChangedCallback(source, this);
        m_dispatcher->UnregisterParameterEnabledCallback(source, this);
        m_dispatcher->UnregisterBitmapChangedCallback(source, this);
        m_dispatcher->UnregisterComboItemsChangedCallback(source, this);
    }
    if (m_kernel != nullptr)
        m_kernel->UnregisterBlockMessages(KernelBlock());
    m_kernel = nullptr;
    DetachFromThread();
    m_dispatcher = nullptr;
    m_registered = false;
    --g_registeredViews;
}

void CBlockView::OnAttached()
{
    CPatchView& view = PatchViewOf(*this);
    Qev::IPatch* patch = view.GetPatch();
    Qev::IBlock* block = KernelBlock();
    bool inPatch = false;
    if (Qev::IObjectCollection<Qev::IBlock>* blocks = patch->GetBlocks())
        for (std::int32_t i = 0; i < blocks->GetCount() && !inPatch; ++i)
            inPatch = blocks->GetAt(i) == block;
    if (!inPatch)
        patch->AddBlock(block, nullptr);
    RegisterSinks();
    {
        BeginUpdate(true);
        CTQDrawAutoUpdateObject bracket(this);
        Base::OnAttached();
        RebuildFromSignature(false);
    }
    if (!m_refusedSize.empty()) {
        ReportRefusedSize("Appearance.Size", m_refusedSize, GetSize());
        m_refusedSize.clear();
    }
    // The dialogs that were open when the patch was saved or the view left the canvas.
    if (m_about.ReopensOnAttach())
        OpenAboutDialog();
    if (m_custom.ReopensOnAttach())
        OpenCustomDialog();
}

void CBlockView::OnDetach()
{
    CPatchView& view = PatchViewOf(*this);
    m_about.CloseForDetach();
    m_custom.CloseForDetach();
    if (m_registered)
        UnregisterSinks();
    Base::OnDetach();
    if (!view.IsClosing())
        view.GetPatch()->RemoveBlock(KernelBlock());
}

// ---- Saved state ------------------------------------------------------------------------------

void CBlockView::LoadGuiState()
{
    Qev::IPropertyContainer* object = Container();
    try {
        const int orientation = GetGuiInt(object, "Appearance.Orientation");
        if (orientation != GetOrientation() && !IsSameOrientationAxis(orientation, GetOrientation()))
            SwapSizeDomains();
        OrientationProperty().SetValue(CTQValue(static_cast<long>(orientation)), nullptr);
    } catch (...) {
        ReportLoadError("Appearance.Orientation", std::current_exception());
    }
    CObjectView::LoadGuiState();
    // A size outside the canvas's bounds is said once the block has its own (OnAttached).
    m_refusedSize.clear();
    if (object->HasProperty(kGuiMdi, "Appearance.Size")) {
        try {
            const CTQPointReal size = GetGuiPoint(object, "Appearance.Size");
            if (SizeWithinCanvas(size.x, size.y))
                SetSize(size.x, size.y);
            else
                m_refusedSize = GetGuiString(object, "Appearance.Size");
        } catch (...) {
            ReportLoadError("Appearance.Size", std::current_exception());
        }
    }
    try {
        m_exportedIds.clear();
        std::string text = GetGuiString(object, "Private.ExportedParams");
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find(';', start), text.size());
            if (end > start)
                m_exportedIds.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    } catch (...) {
        ReportLoadError("Private.ExportedParams", std::current_exception());
    }
    try {
        if (GetGuiInt(object, "Private.Selected") != 0)
            PatchViewOf(*this).Select(this);
    } catch (...) {
        ReportLoadError("Private.Selected", std::current_exception());
    }
    auto* layout = LayoutOf(KernelBlock());
    for (auto [has, state] : {std::pair{layout != nullptr && layout->HasInfoWindow(), &m_about},
                              std::pair{layout != nullptr && layout->HasCustomWindow(), &m_custom}}) {
        try {
            if (!has)
                continue;
            const auto [pos, open] = state->GuiStateKeys();
            state->LoadGuiState(GetGuiStringOr(object, pos.c_str(), ""), GetGuiIntOr(object, open.c_str(), 0) != 0);
        } catch (...) {
        }
    }
    try {
        m_parameterOrder = SplitEscaped(GetGuiString(object, "Private.ParamsOrder"));
    } catch (...) {
    }
    try {
        m_fullPath = GetGuiString(object, "Private.FullPath");
    } catch (...) {
    }
    try {
        m_showSyncIn.SetValue(CTQValue(GetGuiInt(object, kSyncInKey) != 0), nullptr);
    } catch (...) {
    }
    try {
        m_showSyncOut.SetValue(CTQValue(GetGuiInt(object, kSyncOutKey) != 0), nullptr);
    } catch (...) {
    }
}

void CBlockView::SaveGuiState()
{
    CObjectView::SaveGuiState();
    Qev::IPropertyContainer* object = Container();
    const CTQSizeReal size = GetSize();
    SetGuiPoint(object, "Appearance.Size", size.cx, size.cy);
    SetGuiInt(object, "Appearance.Orientation", GetOrientation());
    std::string exported;
    std::vector<std::string> order;
    for (const auto& record : m_parameters) {
        if (record->exported)
            exported += record->id + ";";
        order.push_back(record->id);
    }
    SetGuiString(object, "Private.ExportedParams", exported);
    SetGuiInt(object, "Private.Selected", IsSelected() ? 1 : 0);
    // The dialogs come back as they were stored: their placement and open flag.
    for (CBlockWindowState* state : {&m_about, &m_custom})
        for (const auto& [key, value] : state->GuiStateEntries())
            SetGuiString(object, key.c_str(), value);
    SetGuiString(object, "Private.ParamsOrder", JoinEscaped(order));
    SetGuiString(object, "Private.FullPath", m_fullPath);
    SetGuiInt(object, kSyncInKey, m_showSyncIn.GetValue().AsBool(false) ? 1 : 0);
    SetGuiInt(object, kSyncOutKey, m_showSyncOut.GetValue().AsBool(false) ? 1 : 0);
}

void CBlockView::SwapSizeDomains()
{
    const CTQDomainT<double> width = SizeProperty().GetXDomain();
    const CTQDomainT<double> height = SizeProperty().GetYDomain();
    SizeProperty().SetDomains(height, width);
}

// ---- Properties -------------------------------------------------------------------------------

void CBlockView::OnChangedProperty(CTQProperty* property, const CTQValue& previous)
{
    m_params.OnChangedProperty(property, previous);
}

void CBlockView::PassChangeOn(CTQProperty* property, const CTQValue& previous) { Base::OnChangedProperty(property, previous); }

Qev::IPatch* CBlockView::GetPatch() { return PatchViewOf(*this).GetPatch(); }

Qev::IKernelServices* CBlockView::GetKernelServices() { return PatchViewOf(*this).GetKernelServices(); }

CConsole& CBlockView::GetConsole() { return PatchViewOf(*this).GetConsole(); }

bool CBlockView::IsPatchRunning() const { return PatchViewOf(*this).IsRunning(); }

void CBlockView::QueueParameterUpdate(CTQProperty* property, Qev::counted_ref<const Qev::IDatatype> value)
{
    PatchViewOf(*this).QueueParameterValue(this, property, value.get());
}

void CBlockView::Refresh()
{
    BeginUpdate(true);
    EndUpdate();
}

bool CBlockView::IsOrientationProperty(const CTQProperty* property) const
{
    return property == &const_cast<CBlockView*>(this)->OrientationProperty();
}

bool CBlockView::IsSizeProperty(const CTQProperty* property) const
{
    return property == &const_cast<CBlockView*>(this)->SizeProperty();
}

void CBlockView::OnLabelChanged(const std::string& /*label*/)
{
    UpdateAboutDialogTitle();
    UpdateCustomDialogTitle();
}

// ---- The about and custom dialogs -------------------------------------------------------------

bool CBlockView::HasInfoWindow() const
{
    auto* layout = LayoutOf(KernelBlock());
    return layout != nullptr && layout->HasInfoWindow();
}

bool CBlockView::HasCustomWindow() const
{
    auto* layout = LayoutOf(KernelBlock());
    return layout != nullptr && layout->HasCustomWindow();
}

void CBlockView::OpenAboutDialog() { OpenDialog(m_about); }

void CBlockView::OpenCustomDialog() { OpenDialog(m_custom); }

void CBlockView::OpenDialog(CBlockWindowState& state)
{
    Qev::IBlockLayoutOperations* layout = LayoutOf(KernelBlock());
    const CTQDrawView* view = GetView();
    if (layout == nullptr || view == nullptr)
        return;
    // The block's centre in the canvas window's pixels.
    const CTQPointReal centre = view->CanvasToClient(view->ZoomPoint(GetPos()));
    CPatchView& patchView = PatchViewOf(*this);
    auto report = [&console = patchView.GetConsole()](const std::string& text) {
        console.PrintMessage(kError, text.c_str());
    };
    state.Open(patchView.GetBlockWindows(), report, *layout, {RoundPixel(centre.x), RoundPixel(centre.y)}, GetLabel());
}

void CBlockView::UpdateAboutDialogTitle() { m_about.UpdateTitle(GetLabel()); }

void CBlockView::UpdateCustomDialogTitle() { m_custom.UpdateTitle(GetLabel()); }

void CBlockView::ShowChildWindows()
{
    m_about.SetVisible(true);
    m_custom.SetVisible(true);
}

void CBlockView::HideChildWindows(int mdiMode)
{
    if (mdiMode == 0)
        return;
    m_about.SetVisible(false);
    m_custom.SetVisible(false);
}

bool CBlockView::SetSyncPinVisible(bool syncIn, bool visible)
{
    CSyncPin* pin = syncIn ? m_syncIn : m_syncOut;
    if (pin == nullptr)
        return false;
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    pin->SetVisible(visible);
    return true;
}

bool CBlockView::IsOnCanvas() const { return dynamic_cast<const CPatchView*>(GetView()) != nullptr; }

// The undo action of a parameter export comes with the editing commands of the parameters.
CTQDrawAction_LinkMgmt* CBlockView::GetReplayedExportAction() { return nullptr; }

void CBlockView::PostRebuild(CTQDrawAction_LinkMgmt* pendingExportAction)
{
    m_pendingExport = pendingExportAction;
    PatchViewOf(*this).PostRefreshObject(this);
}

void CBlockView::OnOrientationChanged(int previous, int current)
{
    if (IsSameOrientationAxis(previous, current))
        return;
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    SwapSizeDomains();
    const CTQRectReal body = GetBodyRect();
    const double cx = (body.left + body.right) / 2, cy = (body.top + body.bottom) / 2;
    const double w = body.right - body.left, h = body.bottom - body.top;
    CTQRectReal turned{cx - h / 2, cy - w / 2, cx + h / 2, cy + w / 2};
    if (CTQDrawView* view = GetView())
        view->SnapRect(turned, true, false);
    SetRect(turned);
}

void CBlockView::UpdateCommands()
{
    Base::UpdateCommands();
    m_locate.Enable(true);
    if (const auto* view = dynamic_cast<CPatchView*>(GetView())) {
        const bool running = view->IsRunning();
        for (CTQProperty* p : std::initializer_list<CTQProperty*>{&m_label, &m_showSyncIn, &m_showSyncOut})
            p->SetEnabled(!running, nullptr);
        m_params.UpdateEditability(running);
    }
}

void CBlockView::GetCommands(CTQPointReal point, int hitCode, int part, CTQDrawCommandSet& set)
{
    Base::GetCommands(point, hitCode, part, set);
    set.Add(&m_locate);
    for (CTQDrawCommand* command : m_params.GetTriggerCommands().GetCommands())
        set.Add(command);
}

void CBlockView::ExecuteCommand(int id, CTQPointReal point, int hitCode, int part)
{
    if (id == m_locate.GetId()) {
        // The main frame's catalog bar locates the block's class.
        if (IPatchViewFrame* frame = PatchViewOf(*this).GetFrame()) frame->LocateClass(KernelBlock()->GetClass());
        return;
    }
    if (m_params.ExecuteTriggerCommand(id))
        return;
    Base::ExecuteCommand(id, point, hitCode, part);
}

// ---- Parameters as pins -----------------------------------------------------------------------

void CBlockView::SetParameterExported(const std::string& id, bool exported)
{
    if (!m_pinsBuilt)
        return;
    PinRecord& record = FindParameterRecord(id);
    if (exported && record.linkPinIndex == -1) {
        BeginUpdate(true);
        CTQDrawAutoUpdateObject bracket(this);
        record.linkPinIndex = AddLinkPin(2, true, false, true, {0, 0, 0, 0});
        record.exported = true;
        CTQLinkPin* pin = GetLinkPin(record.linkPinIndex);
        m_pinMap[pin] = &record;
        if (auto* signature = SignatureOf(KernelBlock())) {
            Qev::IParameterPinSignature* parameter = signature->GetParameter(id.c_str());
            if (!parameter->IsRunTime())
                pin->SetColor(kFixedParameterPin);
            SetPinObject(pin, parameter->GetPin());
        }
        ++m_exportedCount;
    } else if (!exported && record.linkPinIndex != -1) {
        BeginUpdate(true);
        CTQDrawAutoUpdateObject bracket(this);
        CTQLinkPin* pin = GetLinkPin(record.linkPinIndex);
        while (pin->LinkCount() > 0)
            DropLink(static_cast<CLinkView*>(pin->GetLink(0)));
        RemovePinObject(pin);
        m_pinMap.erase(pin);
        const int removed = record.linkPinIndex;
        RemoveLinkPin(removed);
        for (const auto& other : m_parameters)
            if (other->linkPinIndex > removed)
                --other->linkPinIndex;
        for (auto* list : {&m_inputs, &m_outputs})
            for (const auto& other : *list)
                if (other->linkPinIndex > removed)
                    --other->linkPinIndex;
        record.linkPinIndex = -1;
        record.exported = false;
        --m_exportedCount;
    } else {
        return;
    }
    ShowDescriptionIfSoleSelection();
}

CTQLinkPin* CBlockView::ExportParameterPin(Qev::IPin* pin)
{
    auto* blockPin = dynamic_cast<Qev::IBlockPin*>(pin);
    if (blockPin == nullptr)
        throw CTQCastException();
    auto* parameter = dynamic_cast<Qev::IParameterPinSignature*>(blockPin->GetPinSignature());
    if (parameter == nullptr)
        return nullptr;
    SetParameterExported(Text(parameter->GetID()), true);
    return FindLinkPin(pin);
}

// ---- Rebuild ----------------------------------------------------------------------------------

void CBlockView::DropLink(CLinkView* link)
{
    if (CTQDrawView* view = link->GetView())
        view->RemoveObject(link);
    delete link;
}

void CBlockView::RebuildFromSignature(bool relink)
{
    CPatchView& view = PatchViewOf(*this);
    Qev::IPatch* patch = view.GetPatch();
    Qev::IBlock* block = KernelBlock();
    CTQDrawAutoLockView lock(&view, true);
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    m_pinsBuilt = false;
    int removed = 0;

    // The links at the pins, by the id of their pin.
    std::vector<RecordedLink> recorded[3];
    const RecordList* lists[3] = {&m_inputs, &m_outputs, &m_parameters};
    for (int kind = 0; kind < 3; ++kind)
        for (const auto& record : *lists[kind]) {
            if (record->linkPinIndex < 0)
                continue;
            CTQLinkPin* pin = GetLinkPin(record->linkPinIndex);
            for (int i = 0; i < pin->LinkCount(); ++i)
                if (auto* link = dynamic_cast<CLinkView*>(pin->GetLink(i))) {
                    recorded[kind].push_back({link, record->id});
                    if (relink)
                        link->TakeLink();
                }
        }
    std::map<std::string, bool> wasExported;
    if (!view.IsLoading())
        for (const auto& record : m_parameters)
            wasExported[record->id] = record->exported;

    ClearForRebuild();
    RemoveAllLinkPins();
    m_syncIn = m_syncOut = nullptr;
    ClearPinObjects();

    Qev::IBlockSignatureOperations* signature = SignatureOf(block);
    Qev::IBlockLayoutOperations* layout = LayoutOf(block);
    if (signature == nullptr)
        throw CTQCastException();
    m_displayLayout = layout != nullptr ? layout->GetBlockDisplayLayout() : nullptr;

    // Drops a recorded link from every list (a link between two pins of this
    // block stands in two) and from the canvas.
    const auto forget = [&](CLinkView* link) {
        for (auto& list : recorded)
            std::erase_if(list, [&](const RecordedLink& r) { return r.link == link; });
        DropLink(link);
        ++removed;
    };
    const auto reattach = [&](int kind, const PinRecord& record, CTQLinkPin* pin, bool hidden) {
        std::vector<CLinkView*> matching;
        for (const RecordedLink& r : recorded[kind])
            if (r.id == record.id)
                matching.push_back(r.link);
        for (CLinkView* link : matching) {
            if (kind == PinRecord::kOutput)
                link->SetSourcePin(pin);
            else
                link->SetTargetPin(pin);
            if (relink && (hidden || !link->EnsureKernelLink()))
                forget(link);
        }
    };

    // Inputs and outputs, each led by its sync pin.
    for (int kind : {PinRecord::kInput, PinRecord::kOutput}) {
        const bool input = kind == PinRecord::kInput;
        RecordList& records = input ? m_inputs : m_outputs;
        const int count = input ? signature->GetInputs()->GetCount() : signature->GetOutputs()->GetCount();
        for (int i = -1; i < count; ++i) {
            const Qev::IBlockPinSignature* pinSignature = nullptr;
            int index = 0;
            bool hidden = false;
            if (i < 0) {
                CSyncPin* sync = input ? static_cast<CSyncPin*>(new CSyncInPin(this)) : new CSyncOutPin(this);
                index = AddExistingLinkPin(sync, {0, 0, 0, 0});
                (input ? m_syncIn : m_syncOut) = sync;
                pinSignature = input ? static_cast<const Qev::IBlockPinSignature*>(signature->GetSyncInSignature())
                                     : signature->GetSyncOutSignature();
                hidden = !(input ? m_showSyncIn : m_showSyncOut).GetValue().AsBool(false);
            } else {
                index = AddLinkPin(1, input, !input, true, {0, 0, 0, 0});
                pinSignature = input ? static_cast<const Qev::IBlockPinSignature*>(signature->GetInputs()->GetAt(i))
                                     : signature->GetOutputs()->GetAt(i);
            }
            if (pinSignature == nullptr) {
                RemoveLinkPin(index);
                if (i < 0)
                    (input ? m_syncIn : m_syncOut) = nullptr;
                continue;
            }
            records.push_back(MakeRecord(kind, pinSignature, index));
            CTQLinkPin* pin = GetLinkPin(index);
            m_pinMap[pin] = records.back().get();
            SetPinObject(pin, const_cast<Qev::IBlockPinSignature*>(pinSignature)->GetPin());
            reattach(kind, *records.back(), pin, hidden);
        }
    }

    // The signature texts, without telling this view.
    std::string className, catalogName;
    if (const Qev::IObjectClass* type = block->GetClass()) {
        className = Text(type->GetName());
        const Qev::ICatalog* catalog = type->GetCatalog();
        catalogName = catalog != nullptr ? Text(catalog->GetName()) : "";
        if (catalog != nullptr && Text(catalog->GetID()) == "kernel" && Text(type->GetID()) == "block_placeholder") {
            try {
                auto* properties = dynamic_cast<Qev::IPropertyContainer*>(block);
                char catalogId[256] = {}, classId[256] = {};
                properties->GetPropertyValueAsText("kernel", "original-catalog-id", catalogId, sizeof catalogId);
                properties->GetPropertyValueAsText("kernel", "original-class-id", classId, sizeof classId);
                const Qev::IObjectClass* original = view.GetKernelServices()->GetBlockClass(catalogId, classId);
                if (original != nullptr && original->GetCatalog() != nullptr) {
                    catalogName += " (" + Text(original->GetCatalog()->GetName()) + ")";
                    className += " (" + Text(original->GetName()) + ")";
                }
            } catch (...) {
                // The placeholder keeps its own names.
            }
        }
    }
    m_class.SetValue(CTQValue(className.c_str()), this);
    m_catalog.SetValue(CTQValue(catalogName.c_str()), this);
    m_class.SetEnabled(false, this);
    m_catalog.SetEnabled(false, this);
    m_label.SetValue(CTQValue(patch->GetBlockLabel(block)), this);

    // The parameters in their default order.
    m_exportedCount = 0;
    m_parameterOrder.assign(std::begin(kKernelParameters), std::end(kKernelParameters));
    for (std::int32_t i = 0; i < signature->GetParameters()->GetCount(); ++i)
        m_parameterOrder.push_back(Text(signature->GetParameters()->GetAt(i)->GetID()));
    if (m_displayLayout != nullptr)
        m_parameterOrder.insert(m_parameterOrder.end(), std::begin(kDisplayParameters), std::end(kDisplayParameters));
    for (const std::string& id : m_parameterOrder) {
        Qev::IParameterPinSignature* parameter = nullptr;
        try {
            parameter = signature->GetParameter(id.c_str());
        } catch (const Qev::IException&) {
        }
        if (parameter == nullptr)
            continue;
        bool exported = false;
        if (view.IsLoading())
            exported = std::find(m_exportedIds.begin(), m_exportedIds.end(), id) != m_exportedIds.end();
        else if (const auto found = wasExported.find(id); found != wasExported.end())
            exported = found->second;
        else
            exported = layout != nullptr && layout->GetParameterFlag(id.c_str());
        if (exported) {
            const int index = AddLinkPin(2, true, false, true, {0, 0, 0, 0});
            m_parameters.push_back(MakeRecord(PinRecord::kParameter, parameter, index));
            m_parameters.back()->exported = true;
            CTQLinkPin* pin = GetLinkPin(index);
            if (!parameter->IsRunTime())
                pin->SetColor(kFixedParameterPin);
            m_pinMap[pin] = m_parameters.back().get();
            SetPinObject(pin, parameter->GetPin());
            reattach(PinRecord::kParameter, *m_parameters.back(), pin, false);
            ++m_exportedCount;
        } else {
            m_parameters.push_back(MakeRecord(PinRecord::kParameter, parameter, -1));
        }
        m_params.BuildItem(MakeParameterEntry(block, id, exported));
    }

    SetResizable(m_displayLayout != nullptr || m_keepSize || m_ownerDrawn);
    m_exportedIds.clear();
    UpdateBitmap(layout);
    if (m_pendingExport != nullptr) {
        m_pendingExport->RestoreLinks();
        m_pendingExport = nullptr;
    }

    // Links whose pin is gone.
    for (int kind = 0; kind < 3; ++kind) {
        for (std::size_t n = 0; n < recorded[kind].size();) {
            const RecordedLink r = recorded[kind][n];
            const RecordList& records = *lists[kind];
            const bool present = std::any_of(records.begin(), records.end(), [&](const auto& record) {
                return record->id == r.id && record->linkPinIndex >= 0;
            });
            if (present) {
                ++n;
                continue;
            }
            forget(r.link);
        }
    }
    if (removed > 0)
        view.GetConsole().ConsoleWarning(30051, removed);

    UpdateCommands();
    m_pinsBuilt = true;
    ShowDescriptionIfSoleSelection();
}

// ---- Bitmap, display, description --------------------------------------------------------------

void CBlockView::UpdateBitmap(const Qev::IBlockLayout* layout)
{
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    m_bitmap.reset();
    const auto* operations = dynamic_cast<const Qev::IBlockLayoutOperations*>(layout);
    Qev::HBITMAP handle = operations != nullptr ? operations->GetBitmap() : nullptr;
    if (handle == nullptr)
        if (const Qev::IBlock* block = KernelBlock(); block != nullptr && block->GetClass() != nullptr)
            handle = block->GetClass()->GetBitmap();
    if (handle != nullptr && !handle->picture.empty()) {
        m_bitmap = handle->picture;
        m_bitmap->replaceColor({0, 128, 128, 255}, {255, 255, 255, 255});
    }
    if (operations != nullptr)
        m_hasDisplayWindow = const_cast<Qev::IBlockLayoutOperations*>(operations)->HasDisplayWindow();
}

void CBlockView::AttachDisplay()
{
    m_display = PatchViewOf(*this).GetDisplayWindow(KernelBlock());
    if (m_display) {
        // A docked display follows the canvas when it scrolls or zooms.
        SetFollowScroll(true);
        BeginUpdate(true);
        CTQDrawAutoUpdateObject bracket(this);
    }
}

void CBlockView::DetachDisplay()
{
    if (!m_display)
        return;
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    m_display.reset();
    SetFollowScroll(false);
}

CTQRect CBlockView::GetOwnerDrawnRect() const
{
    const CTQDrawView* view = GetView();
    return view != nullptr ? RoundRectReal(view->ZoomRect(m_ownerDrawnArea)) : CTQRect{};
}

void CBlockView::UpdateDisplayPlacement()
{
    const CTQDrawView* view = GetView();
    if (!m_display || view == nullptr)
        return;
    const CTQRectReal area = m_ownerDrawnArea;
    const CTQPointReal topLeft = view->CanvasToClient(view->ZoomPoint({area.left, area.top}));
    const CTQPointReal bottomRight = view->CanvasToClient(view->ZoomPoint({area.right, area.bottom}));
    Qev::DockedPlacement placement;
    placement.rect = {RoundPixel(topLeft.x), RoundPixel(topLeft.y), RoundPixel(bottomRight.x), RoundPixel(bottomRight.y)};
    placement.hostZoom = view->GetZoom();
    const int orientation = GetOrientation();
    placement.rotation = orientation >= 1 && orientation <= 4 ? orientation - 1 : 4;
    if (placement.rect == m_display->GetDockedRect() && placement.hostZoom == m_display->GetHostZoom() &&
        placement.rotation == m_display->GetRotation())
        return;
    m_display->SetDockedPlacement(placement);
}

void CBlockView::UpdateParameterProperty(CTQProperty* property, const Qev::IDatatype* value)
{
    m_params.UpdateParameterProperty(property, value);
}

void CBlockView::ShowDescriptionIfSoleSelection()
{
    const auto* view = dynamic_cast<CPatchView*>(GetView());
    if (view == nullptr || !IsSelected() || view->GetSelection().size() != 1)
        return;
    const_cast<CPatchView*>(view)->DescribeSelection();
}

void CBlockView::GetDescriptionTexts(std::string& title, std::string& shortText, std::string& detailedText)
{
    CPatchView& view = PatchViewOf(*this);
    BlockDescriptionTexts texts = qev::editor::GetDescriptionTexts(
        {view.GetPatch(), KernelBlock(), view.GetKernelServices(), m_fullPath,
         [this](const char* id) {
             // A parameter the view keeps no record of (a standard one the
             // signature lacks) is not exported.
             return std::any_of(m_parameters.begin(), m_parameters.end(),
                                [id](const auto& record) { return record->id == id && record->exported; });
         }});
    title = std::move(texts.title);
    shortText = std::move(texts.shortText);
    detailedText = std::move(texts.detailed);
}

void CBlockView::OnPropertySelect(const CTQProperty* property)
{
    if (property == nullptr) return;
    const std::string id = ParameterIdFromKey(property->GetName().GetString());
    SetParameterExported(id, property->IsSelectable() && property->IsSelected());
    ShowDescriptionIfSoleSelection();
}

bool CBlockView::GetToolTip(CTQPointReal /*point*/, int hitCode, int part, CTQString& text) const
{
    CPatchView& view = PatchViewOf(*this);
    if (hitCode != kHitLinkPin) {
        text = BlockTooltipText(*view.GetPatch(), *KernelBlock(), m_fullPath).c_str();
        return true;
    }
    const auto* pin = dynamic_cast<const Qev::IBlockPin*>(GetPinObject(GetLinkPin(part)));
    if (pin == nullptr) throw CTQCastException();
    text = PinTooltipText(*pin).c_str();
    return true;
}

// ---- Geometry and drawing ---------------------------------------------------------------------

void CBlockView::RecalcBounds()
{
    m_orientation = GetOrientation();
    const bool vertical = m_orientation == 2 || m_orientation == 4;
    const bool showIn = m_showSyncIn.GetValue().AsBool(false);
    const bool showOut = m_showSyncOut.GetValue().AsBool(false);
    if (m_syncIn != nullptr)
        m_syncIn->SetVisible(showIn);
    if (m_syncOut != nullptr)
        m_syncOut->SetVisible(showOut);
    const int firstIn = m_syncIn != nullptr && !showIn ? 1 : 0;
    const int firstOut = m_syncOut != nullptr && !showOut ? 1 : 0;

    BlockShapeInput in;
    in.orientation = m_orientation;
    in.bitmapWidth = m_bitmap ? m_bitmap->width() : 0;
    in.bitmapHeight = m_bitmap ? m_bitmap->height() : 0;
    in.hasDisplayLayout = m_displayLayout != nullptr;
    if (m_displayLayout != nullptr) {
        const Qev::SIZE document = m_displayLayout->GetDocumentSize();
        in.documentWidth = document.cx;
        in.documentHeight = document.cy;
    }
    in.ownerDrawn = m_ownerDrawn;
    in.keepSize = m_keepSize;
    in.besideControl = HasControlBesideBitmap();
    in.resizable = IsResizable();
    in.currentSize = GetSize();
    in.inputs = static_cast<int>(m_inputs.size()) - firstIn;
    in.outputs = static_cast<int>(m_outputs.size()) - firstOut;
    in.parameters = m_exportedCount;

    const BlockBodySize body = ComputeBodySize(in);
    if (body.limited) {
        CTQDomainT<double> width, height;
        width.lowerType = height.lowerType = CTQDomainT<double>::bdInclusive;
        width.lower = body.minWidth;
        height.lower = body.minHeight;
        SizeProperty().SetDomains(width, height);
    }
    SetSize(body.width, body.height, this);

    const CTQPointReal pos = CTQDrawObject::GetPos();
    const BlockPlaces places = PlaceBlock(in, pos, GetSize());
    m_bitmapArea = places.bitmapArea;
    m_controlArea = places.controlArea;
    m_ownerDrawnArea = places.ownerDrawnArea;
    m_rotated.reset();
    if (m_bitmap) {
        const int code = m_orientation == 2 ? 1 : m_orientation == 4 ? 3 : m_orientation == 3 && m_hasDisplayWindow ? 4 : 0;
        m_rotated = m_bitmap->rotateFlip(code);
    }
    (void)vertical;

    const auto place = [this](const PinRecord& record, const PinPlace& where) {
        CTQLinkPin* pin = GetLinkPin(record.linkPinIndex);
        pin->SetSide(where.direction);
        pin->SetRect(where.rect);
    };
    if (m_orientation >= 1 && m_orientation <= 4) {
        for (std::size_t i = 0; i < places.inputs.size(); ++i)
            place(*m_inputs.at(i + firstIn), places.inputs[i]);
        for (std::size_t i = 0; i < places.outputs.size(); ++i)
            place(*m_outputs.at(i + firstOut), places.outputs[i]);
        std::size_t next = 0;
        for (const auto& record : m_parameters)
            if (record->linkPinIndex >= 0 && next < places.parameters.size())
                place(*record, places.parameters[next++]);
        const CTQRectReal collapsed{pos.x, pos.y, pos.x, pos.y};
        if (m_syncIn != nullptr && !showIn)
            m_syncIn->SetRect(collapsed);
        if (m_syncOut != nullptr && !showOut)
            m_syncOut->SetRect(collapsed);
    }
    Base::RecalcBounds();
    tqc::UnionRect(m_rect, m_rect, GetBodyRect());
    if (m_rotated)
        tqc::UnionRect(m_rect, m_rect, m_bitmapArea);
    UpdateDisplayPlacement();
}

COLORREF CBlockView::OutlineColor() const
{
    return IsSelected() ? kSelectedOutline : IsActive() ? kActiveOutline : kInactiveOutline;
}

bool CBlockView::IsActive() const
{
    const auto* view = dynamic_cast<const CPatchView*>(GetView());
    return view == nullptr || view->IsBlockActive(KernelBlock());
}

void CBlockView::Draw(IDrawSurface& surface)
{
    const CTQDrawView* view = GetView();
    const COLORREF outline = OutlineColor();
    const double zoom = view->GetZoom();
    const CTQRect body = RoundRectReal(view->ZoomRect(GetBodyRect()));
    const int corner = RoundPixel(kCorner * zoom);
    surface.RoundRect(body, corner, corner, outline);
    surface.RoundRect({body.left + 1, body.top + 1, body.right - 1, body.bottom - 1}, std::max(corner - 2, 0),
                      std::max(corner - 2, 0), RGB(255, 255, 255));
    if (m_ownerDrawn) {
        const CTQRectReal area = m_ownerDrawnArea;
        DrawExtra(surface, {0, 0, area.right - area.left, area.bottom - area.top}, GetOwnerDrawnRect());
    }
    const bool displayShown = m_display && m_display->IsDocked();
    if (!m_ownerDrawn && m_rotated && (view->IsPrinting() || !displayShown))
        surface.DrawBitmap(*m_rotated, RoundRectReal(view->ZoomRect(m_bitmapArea)), kBitmapKey);
    if (const CTQProperty* active = m_params.GetActiveStatusItem(); active != nullptr && !active->GetValue().AsBool(true)) {
        const CTQRectReal a = view->ZoomRect(m_bitmapArea);
        surface.Line({std::trunc(a.left), std::trunc(a.top)}, {std::trunc(a.right), std::trunc(a.bottom)}, 2.0, outline);
        surface.Line({std::trunc(a.left), std::trunc(a.bottom)}, {std::trunc(a.right), std::trunc(a.top)}, 2.0, outline);
    }
    Base::Draw(surface);
}

int CBlockView::HitTest(CTQPointReal point, int& part) const
{
    const int code = Base::HitTest(point, part);
    if (code == kHitDragPin) {
        // A sizing handle is centred on the body's edge, where the pins are: a
        // pin takes the handle's part over it (the outputs lie outside the body,
        // the inputs inside), the handle keeps the other half.
        if (const int pin = LinkPinAt(point); pin >= 0) {
            part = pin;
            return kHitLinkPin;
        }
        return code;
    }
    if (code != kHitBody)
        return code;
    const CTQDrawView* view = GetView();
    const double zoom = view != nullptr ? view->GetZoom() : 1.0;
    const CTQRect body = RoundRectReal({GetBodyRect().left * zoom, GetBodyRect().top * zoom,
                                        GetBodyRect().right * zoom, GetBodyRect().bottom * zoom});
    const int corner = RoundPixel(kCorner * zoom);
    return InRoundRect(body, corner, corner, RoundPixel(point.x * zoom), RoundPixel(point.y * zoom)) ? kHitBody
                                                                                                     : kHitNothing;
}

// ---- Kernel events ----------------------------------------------------------------------------

void CBlockView::HandleBlockSignatureChanged(const Qev::IObject* /*source*/,
                                             Qev::counted_ref<const Qev::IBlockSignature> /*signature*/)
{
    if (m_params.IsApplyingChange())
        m_params.MarkRebuildPending();
    else
        RebuildFromSignature(true);
}

void CBlockView::HandleBitmapChanged(const Qev::IObject* /*source*/, Qev::counted_ref<const Qev::IBlockLayout> layout)
{
    UpdateBitmap(layout.get());
}

void CBlockView::HandleParameterValueChanged(const Qev::IObject* /*source*/,
                                             Qev::counted_ref<const Qev::IParameterPinSignature> parameter,
                                             Qev::counted_ref<const Qev::IDatatype> value)
{
    m_params.OnParameterValueChanged(parameter.get(), value.get());
}

void CBlockView::HandleParameterLayoutChanged(const Qev::IObject* /*source*/, std::string parameterID,
                                              Qev::counted_ref<const Qev::IDatatypeLayout> layout)
{
    m_params.OnParameterLayoutChanged(parameterID, layout.get());
}

void CBlockView::HandleParameterEnabled(const Qev::IObject* /*source*/, std::string parameterID, bool enabled)
{
    m_params.OnParameterEnabled(parameterID, enabled);
}

void CBlockView::HandleComboItemsChanged(const Qev::IObject* /*source*/, std::string parameterID,
                                         Qev::counted_ref<const Qev::IDatatypeLayout> layout)
{
    m_params.OnComboItemsChanged(parameterID, layout.get());
}

}  // namespace qev::editor
