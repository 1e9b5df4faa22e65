#include "hosts/editor/views/patch_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include "common/base/exceptions.h"
#include "hosts/editor/core/patch_doc_manager.h"
#include "hosts/editor/core/editor_settings.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/views/block_view.h"
#include "hosts/editor/views/generator_views.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/gui_object_view.h"
#include "hosts/editor/views/link_view.h"
#include "hosts/editor/views/subpatch_block_view.h"
#include "hosts/editor/views/unplaced_layout.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IScalarDatatypes.h"

namespace qev::editor {

namespace {

constexpr double kZoomSteps[6] = {0.25, 0.5, 1.0, 1.5, 2.0, 4.0};

std::string Text(const char* text) { return text != nullptr ? text : ""; }

std::string Format(unsigned id, int count)
{
    const char* format = FindEditorString(id);
    if (format == nullptr)
        return {};
    char text[256];
    std::snprintf(text, sizeof text, format, count);
    return text;
}

}  // namespace

CPatchView::CPatchView(CPatchDocument& document, CEditorKernel& kernel, CConsole& console, IDrawViewport* viewport,
                       ICanvasHost* host)
    : CTQDrawView(viewport, host), m_document(document), m_kernel(kernel), m_console(console)
{
    m_document.SetView(this);
}

CPatchView::~CPatchView() { Close(); }

CBlockView* CPatchView::CreateObjectView(const char* classId, const char* catalogId)
{
    if (catalogId != nullptr && std::string_view(catalogId) == "kernel") {
        if (CBlockView* generator = CreateGeneratorView(classId))
            return generator;
        if (CBlockView* subpatch = CreateSubpatchObjectView(classId))
            return subpatch;
    }
    return new CBlockView();
}

CBlockView* CPatchView::CreateObjectView(Qev::IBlock* block)
{
    const Qev::IObjectClass* type = block->GetClass();
    const Qev::ICatalog* catalog = type != nullptr ? type->GetCatalog() : nullptr;
    CBlockView* view =
        CreateObjectView(type != nullptr ? type->GetID() : "", catalog != nullptr ? catalog->GetID() : "");
    view->SetKernelObject(block);
    return view;
}

CLinkView* CPatchView::CreateLinkView(Qev::ILink* link)
{
    auto* view = new CLinkView();
    view->SetLink(link);
    return view;
}

void CPatchView::AddBuilt(CTQDrawObject* object)
{
    object->SetId(NextObjectId());
    AddObject(object, false);
}

void CPatchView::OnInitialUpdate()
{
    CTQDrawView::OnInitialUpdate();
    // The settings' grid first: link ends snap to it as the links are put on the canvas.
    ApplyGridOptions();
    CTQDrawAutoLockView lock(this, false);
    ApplyZOrderChanges(0);  // an empty list before the build
    m_loading = true;
    m_hangingLinks = 0;
    m_clampedPositions = 0;
    m_unplaced.clear();
    Qev::IPatch* patch = GetPatch();
    try {
        if (Qev::IObjectCollection<Qev::IBlock>* blocks = patch->GetBlocks())
            for (std::int32_t i = 0; i < blocks->GetCount(); ++i)
                AddBuilt(CreateObjectView(blocks->GetAt(i)));
        if (Qev::IObjectCollection<Qev::IPatchPin>* pins = patch->GetPatchPins())
            for (std::int32_t i = 0; i < pins->GetCount(); ++i)
                AddBuilt(CreateGuiView(pins->GetAt(i)));
        // A custom object of a type no class knows stays in the patch, unshown.
        if (Qev::ICollection<Qev::ICustomObject>* objects = patch->GetCustomObjects())
            for (std::int32_t i = 0; i < objects->GetCount(); ++i)
                if (CObjectView* view = CreateGuiView(objects->GetAt(i)))
                    AddBuilt(view);
        // Before the links, which then join the pins at their places.
        PlaceUnplaced();
        if (Qev::ILinkCollection* links = patch->GetLinks())
            for (std::int32_t i = 0; i < links->GetCount(); ++i)
                AddBuilt(CreateLinkView(links->GetAt(i)));
    } catch (...) {
        m_loading = false;
        m_unplaced.clear();
        throw;
    }
    ApplyZOrderChanges(0);
    // The links the canvas could not attach go, view and kernel link.
    FlushPendingDeletes();
    if (m_hangingLinks > 0)
        m_console.ConsoleWarning(30051, m_hangingLinks);
    if (m_clampedPositions > 0)
        m_console.ConsoleWarning(30166, m_clampedPositions, kCanvasLimit);
    int last = 0;
    for (const CTQDrawObject* object : GetObjects())
        last = std::max(last, object->GetId());
    SetLastObjectId(last);
    RecalcLayout();
    RestoreViewState();
    UpdatePatchPinNames();
    m_loading = false;
    LinkSubpatchBlockView();
}

void CPatchView::PlaceUnplaced()
{
    std::vector<CTQDrawObject*> unplaced;
    unplaced.swap(m_unplaced);
    if (unplaced.empty())
        return;
    UnplacedLayoutInput in;
    in.grid = GetGridStep();
    if (IsSnapToGrid())
        in.levelling = in.grid;
    in.gap = kUnplacedGap;
    in.columnGap = kUnplacedColumnGap;
    in.rowWidth = kUnplacedRowWidth;
    std::map<const CTQDrawObject*, std::size_t> index;
    for (CTQDrawObject* object : unplaced) {
        const CTQRectReal rect = object->GetRect();
        index.emplace(object, in.sizes.size());
        in.sizes.push_back({rect.right - rect.left, rect.bottom - rect.top});
        // A block's body, within the room its pins and handles take.
        CTQRectReal body = rect;
        if (const auto* block = dynamic_cast<const CBlockView*>(object))
            body = block->GetBodyRect();
        in.bodies.push_back({body.left - rect.left, body.top - rect.top, body.right - rect.left, body.bottom - rect.top});
    }
    for (const CTQDrawObject* object : GetObjects())
        if (!index.contains(object))
            in.taken.push_back(object->GetRect());
    // The links between two of them, from pin to pin.
    struct End {
        const CTQDrawObject* object = nullptr;
        CTQPointReal offset{};
        int side = 0;
    };
    const auto end = [&](Qev::IPin* pin) -> End {
        Qev::IObject* owner = pin;
        if (auto* blockPin = dynamic_cast<Qev::IBlockPin*>(pin))
            owner = blockPin->GetBlock();
        CObjectView* view = FindObjectView(owner);
        if (view == nullptr || !index.contains(view))
            return {};
        const CTQRectReal rect = view->GetRect();
        CTQLinkPin* linkPin = view->FindLinkPin(pin);
        if (linkPin == nullptr)
            return {view, {(rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2}, 0};
        // Where a link with the default offset meets the pin, and the side of
        // the object it stands on: a link pin's side is the way links run
        // through it (1 right, 2 down, 3 left, 4 up), out of a pin that can
        // be a link's source and into one that can only be its target.
        static constexpr int kOutwards[5] = {0, 3, 4, 1, 2};
        static constexpr int kInwards[5] = {0, 1, 2, 3, 4};
        const CTQPointReal at = linkPin->ToAbsolute({0, 0});
        const int way = linkPin->GetSide() >= 1 && linkPin->GetSide() <= 4 ? linkPin->GetSide() : 0;
        return {view, {at.x - rect.left, at.y - rect.top}, linkPin->IsOutput() ? kOutwards[way] : kInwards[way]};
    };
    std::vector<Qev::ILink*> placedLinks;
    if (Qev::ILinkCollection* links = GetPatch()->GetLinks())
        for (std::int32_t i = 0; i < links->GetCount(); ++i) {
            Qev::ILink* link = links->GetAt(i);
            const End from = end(link->GetSourcePin());
            const End to = end(link->GetTargetPin());
            if (from.object != nullptr && to.object != nullptr) {
                in.links.push_back(
                    {index.at(from.object), index.at(to.object), from.offset, to.offset, from.side, to.side});
                placedLinks.push_back(link);
            }
        }
    const UnplacedLayout laid = LayOutUnplaced(in);
    for (std::size_t i = 0; i < unplaced.size(); ++i) {
        const CTQRectReal rect = unplaced[i]->GetRect();
        unplaced[i]->Move({laid.places[i].x - rect.left, laid.places[i].y - rect.top}, false);
    }
    // The bends that keep each link clear of the objects, as the link's view
    // reads them; a link that keeps bends of its own keeps them.
    for (std::size_t i = 0; i < placedLinks.size(); ++i) {
        Qev::ILink* link = placedLinks[i];
        if (laid.bends[i].empty() || GetGuiIntOr(link, "Private.NumPins", 0) != 0)
            continue;
        link->AddPropertySet(kGuiMdi);
        SetGuiInt(link, "Private.NumPins", static_cast<int>(laid.bends[i].size()));
        for (std::size_t k = 0; k < laid.bends[i].size(); ++k)
            SetGuiPoint(link, ("Private.Pin_" + std::to_string(k)).c_str(), laid.bends[i][k].x, laid.bends[i][k].y);
    }
}

void ApplyGridOptions(CTQDrawView& view, const EditorSettings& settings)
{
    view.SetSnapToGrid(settings.snapToGrid != 0);
    view.ShowGrid(settings.showGrid != 0);
    view.SetGridStep({double(settings.gridWidth), double(settings.gridHeight)});
}

void CPatchView::ApplyGridOptions()
{
    if (m_settings != nullptr)
        qev::editor::ApplyGridOptions(*this, *m_settings);
}

void CPatchView::OnActivateDrawView()
{
    CTQDrawView::OnActivateDrawView();
    if (m_closing)
        return;
    if (m_frame != nullptr) {
        m_frame->RefreshZoom(GetZoom());
        m_frame->RefreshRunningTime();
    }
    if (IsRunning() && !m_displays)
        CreateBlockDisplays();
}

void CPatchView::RefreshObject(CTQDrawObject* object)
{
    auto* block = dynamic_cast<CBlockView*>(object);
    if (block == nullptr)
        return;
    block->BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(block);
    block->RebuildFromSignature(true);
}

void CPatchView::Close()
{
    if (m_closing)
        return;
    m_closing = true;
    // A link being drawn goes first: removing the objects under it would end
    // the drag on a link already taken off the canvas.
    if (IsTracking())
        OnCaptureLost();
    if (m_displays)
        CloseBlockDisplays();
    // The last patch window takes its selection's description and the
    // profiling page's rows with it.
    if (m_frame != nullptr && IsLastOpenDocument()) {
        m_frame->SetSelectionDescription("", "", "");
        m_frame->ClearProfiling();
    }
    if (m_frame != nullptr) {
        m_frame->SetViewTimer(kRefreshTimer, 0);
        m_frame->SetViewTimer(kFlushTimer, 0);
    }
    m_queued.clear();
    // A subpatch view leaves its layout in the inner patch and lets its block view go.
    if (m_subpatchBlockView != nullptr) {
        StoreViewState(nullptr);
        m_subpatchBlockView->ClearSubpatchView();
        m_subpatchBlockView = nullptr;
    }
    // Links first, so that no block view deletes a link another view still holds.
    std::vector<CTQDrawObject*> objects = GetObjects();
    std::stable_partition(objects.begin(), objects.end(),
                          [](CTQDrawObject* o) { return dynamic_cast<CTQDrawLinkObject*>(o) != nullptr; });
    for (CTQDrawObject* object : objects) {
        if (std::find(GetObjects().begin(), GetObjects().end(), object) == GetObjects().end())
            continue;
        RemoveObject(object);
        delete object;
    }
    m_objectViews.clear();
    // The document may go before the view: nothing of it is asked after this.
    if (m_document.GetView() == this)
        m_document.SetView(nullptr);
}

bool CPatchView::IsLastOpenDocument() const
{
    const CPatchDocManager* manager = m_document.GetManager();
    if (manager == nullptr)
        return true;
    for (const CPatchDocument* document : manager->GetDocuments())
        if (document != &m_document)
            return false;
    return true;
}

void CPatchView::RegisterObjectView(Qev::IObject* object, CObjectView* view)
{
    m_objectViews[object] = {Qev::counted_ref<Qev::IObject>(object), view};
}

void CPatchView::UnregisterObjectView(Qev::IObject* object) { m_objectViews.erase(object); }

CObjectView* CPatchView::FindObjectView(const Qev::IObject* object) const
{
    const auto found = m_objectViews.find(object);
    return found == m_objectViews.end() ? nullptr : found->second.second;
}

Qev::IObject* CPatchView::GetKernelObject(CTQDrawObject* object)
{
    if (auto* view = dynamic_cast<CObjectView*>(object))
        return view->GetKernelObject();
    if (auto* link = dynamic_cast<CLinkView*>(object))
        return link->GetLink();
    return nullptr;
}

bool CPatchView::IsBlockActive(Qev::IBlock* block) const
{
    if (block == nullptr || !IsRunning())
        return true;
    if (auto* operations = dynamic_cast<Qev::IBlockOperations*>(block))
        if (auto* signature = dynamic_cast<Qev::IBlockSignatureOperations*>(operations->GetSignature()))
            if (Qev::IParameterPinSignature* level = signature->GetRunLevelParameter())
                if (const auto* value = dynamic_cast<const Qev::IInt*>(level->GetDatatype());
                    value != nullptr && value->GetValue() < m_runLevel)
                    return false;
    if (Qev::IEngine* engine = m_document.GetRootDocument().GetEngine())
        if (Qev::IObjectCollection<Qev::IBlock>* left = engine->GetBlocks())
            for (std::int32_t i = 0; i < left->GetCount(); ++i)
                if (left->GetAt(i) == block)
                    return false;
    return true;
}

// ---- Run state --------------------------------------------------------------------------------

void CPatchView::OnUpdate()
{
    SetEditMode(!IsRunning());
    InvalidateAll();
}

void CPatchView::OnEditModeChanged()
{
    if (m_frame == nullptr)
        return;
    if (IsRunning()) {
        // The runtime-changes undo point comes with the document's editing commands.
        m_frame->SetViewTimer(kRefreshTimer, 0);
        m_frame->SetViewTimer(kFlushTimer, 0);
        m_frame->SetViewTimer(kRefreshTimer, kRefreshTimerMs);
        m_frame->SetViewTimer(kFlushTimer, kFlushTimerMs);
        m_timersRunning = true;
    } else {
        m_frame->SetViewTimer(kRefreshTimer, 0);
        m_frame->SetViewTimer(kFlushTimer, 0);
        m_timersRunning = false;
        FlushParameterValues();
    }
    m_frame->RefreshRunningTime();
}

void CPatchView::OnTimer(int id)
{
    // A patch that came to its end stops, and its view follows its run state.
    if (id == kRefreshTimer && m_document.StopIfEnded())
        return;
    if (id == kRefreshTimer && m_frame != nullptr)
        m_frame->RefreshRunningTime();
    else if (id == kFlushTimer)
        FlushParameterValues();
}

void CPatchView::QueueParameterValue(CBlockView* view, CTQProperty* property, const Qev::IDatatype* value)
{
    // A later value of the same parameter replaces the queued one, so that the
    // flush shows the latest.
    m_queued[property] = {view, Qev::counted_ref<const Qev::IDatatype>(value)};
}

void CPatchView::FlushParameterValues()
{
    std::map<CTQProperty*, QueuedEntry> queued;
    queued.swap(m_queued);
    for (auto& [property, entry] : queued)
        entry.view->UpdateParameterProperty(property, entry.value.get());
}

// ---- Zoom -------------------------------------------------------------------------------------

void CPatchView::PostRefreshObject(CTQDrawObject* object)
{
    IPostedQueue& queue = m_queue != nullptr ? *m_queue : CTQPostedQueue::Instance();
    queue.Post([this, object, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired())
            return;
        if (std::find(GetObjects().begin(), GetObjects().end(), object) != GetObjects().end())
            RefreshObject(object);
    });
}

void CPatchView::SetZoomFactor(double zoom)
{
    SetZoom(zoom, true);
    if (m_frame != nullptr)
        m_frame->RefreshZoom(zoom);
}

void CPatchView::OnZoomCommand(int id)
{
    const double zoom = GetZoom();
    if (id >= kCmdZoomQuarter && id < kCmdZoomQuarter + 6)
        SetZoomFactor(kZoomSteps[id - kCmdZoomQuarter]);
    else if (id == kCmdZoomIn && zoom < kMaxZoom)
        SetZoomFactor(std::min(zoom + 0.1, kMaxZoom));
    else if (id == kCmdZoomOut && zoom > kMinZoom)
        SetZoomFactor(std::max(zoom - 0.1, kMinZoom));
}

// ---- Description ------------------------------------------------------------------------------

void CPatchView::DescribeSelection()
{
    if (m_frame == nullptr)
        return;
    const std::vector<CTQDrawObject*>& selection = GetSelection();
    if (selection.empty()) {
        m_frame->SetSelectionDescription("", "", "");
        return;
    }
    if (selection.size() == 1) {
        std::string title, shortText, detailed;
        if (auto* view = dynamic_cast<CObjectView*>(selection.front())) {
            view->GetDescriptionTexts(title, shortText, detailed);
        } else if (auto* link = dynamic_cast<CLinkView*>(selection.front())) {
            link->GetDescriptionTexts(title, shortText, detailed);
        } else {
            title = shortText = detailed = Text(FindEditorString(30052));
        }
        m_frame->SetSelectionDescription(title, shortText, detailed);
        return;
    }
    // Kernel, system, legacy, user, links, GUI objects, unknown.
    int counts[7] = {};
    for (CTQDrawObject* object : selection) {
        if (auto* block = dynamic_cast<CBlockView*>(object)) {
            const Qev::IObjectClass* type = block->GetBlock() ? block->GetBlock()->GetClass() : nullptr;
            const std::string catalog =
                type != nullptr && type->GetCatalog() != nullptr ? Text(type->GetCatalog()->GetID()) : "";
            ++counts[catalog == "kernel" ? 0 : catalog == "system" ? 1 : catalog == "legacy" ? 2 : 3];
        } else if (dynamic_cast<CLinkView*>(object) != nullptr) {
            ++counts[4];
        } else if (dynamic_cast<CGuiObjectView*>(object) != nullptr) {
            ++counts[5];
        } else {
            ++counts[6];
        }
    }
    const std::string shortText = Format(30054, static_cast<int>(selection.size()));
    std::string detailed = shortText;
    static constexpr unsigned kLines[7] = {30055, 30056, 30057, 30058, 30059, 30106, 30060};
    for (int i = 0; i < 7; ++i)
        if (counts[i] > 0)
            detailed += Format(kLines[i], counts[i]);
    m_frame->SetSelectionDescription(Text(FindEditorString(30053)), shortText, detailed);
}

void CPatchView::RefreshProperties()
{
    CTQDrawView::RefreshProperties();
    DescribeSelection();
    if (m_frame != nullptr)
        m_frame->RefreshProfiling();
}

void CPatchView::ShowToolTip(const char* text, CTQPointReal clientPoint)
{
    CTQDrawView::ShowToolTip(text, clientPoint);
    if (m_frame != nullptr)
        m_frame->SetStatusText(text);
}

CTQDrawLinkObject* CPatchView::CreateLinkObject() { return new CLinkView(); }

// ---- View state -------------------------------------------------------------------------------

void CPatchView::StoreViewState(const std::vector<CTQDrawObject*>* objects)
{
    auto* patch = dynamic_cast<Qev::IPropertyContainer*>(GetPatch());
    if (patch != nullptr) {
        patch->AddPropertySet(kGuiMdi);
        SetGuiDouble(patch, "Private.ZoomFactor", GetZoom());
        SetGuiInt(patch, "Private.RunLevel", m_runLevel);
        const CTQPointReal scroll = GetVisibleOrigin();
        SetGuiPoint(patch, "Private.ScrollPos", scroll.x, scroll.y);
    }
    for (CTQDrawObject* object : objects != nullptr ? *objects : GetObjects()) {
        if (auto* view = dynamic_cast<CObjectView*>(object))
            view->SaveGuiState();
        else if (auto* link = dynamic_cast<CLinkView*>(object))
            link->SaveLinkGuiState();
    }
}

void CPatchView::RestoreViewState()
{
    auto* patch = dynamic_cast<Qev::IPropertyContainer*>(GetPatch());
    if (patch == nullptr)
        return;
    const auto guarded = [](auto&& step) {
        try {
            step();
        } catch (const Qev::ILogicException&) {
        } catch (const CTQLogicException&) {
        }
    };
    guarded([&] {
        const double zoom = GetGuiDouble(patch, "Private.ZoomFactor");
        if (std::isfinite(zoom) && zoom > 0)
            SetZoom(zoom, true);
    });
    guarded([&] {
        const int level = GetGuiInt(patch, "Private.RunLevel");
        if (static_cast<unsigned>(level) <= 1u)
            m_runLevel = level;
    });
    guarded([&] { ScrollTo(GetGuiPoint(patch, "Private.ScrollPos")); });
}

void CPatchView::MarkSaved() { GetHistory().MarkSaved(); }

void CPatchView::MarkModified() { GetHistory().MarkModified(); }

// ---- Block displays ---------------------------------------------------------------------------

void CPatchView::CreateBlockDisplays()
{
    if (m_displayHost.backend == nullptr)
        return;
    auto displays = std::make_unique<Qev::block_display_manager>();
    displays->Init(GetPatch(), m_document.GetRootDocument().GetEngine(), m_displayHost.backend, m_displayHost.parent,
                   true, true, this);
    m_displays = std::move(displays);
    for (CTQDrawObject* object : GetObjects())
        if (auto* block = dynamic_cast<CBlockView*>(object))
            block->AttachDisplay();
}

void CPatchView::CloseBlockDisplays()
{
    for (CTQDrawObject* object : GetObjects())
        if (auto* block = dynamic_cast<CBlockView*>(object))
            block->DetachDisplay();
    if (m_displays)
        m_displays->Done();
    m_displays.reset();
}

std::shared_ptr<Qev::block_display_window> CPatchView::GetDisplayWindow(const Qev::IBlock* block) const
{
    return m_displays && block != nullptr ? m_displays->GetWindow(block->GetInstanceID()) : nullptr;
}

void CPatchView::GetDisplayWindowInitData(Qev::IBlock* block, Qev::block_display_window_init_data& data)
{
    auto* view = dynamic_cast<CBlockView*>(FindObjectView(block));
    if (view == nullptr)
        return;
    const CTQRectReal area = view->GetOwnerDrawnArea();
    const CTQPointReal topLeft = CanvasToClient(ZoomPoint({area.left, area.top}));
    const CTQPointReal bottomRight = CanvasToClient(ZoomPoint({area.right, area.bottom}));
    data.left = RoundPixel(topLeft.x);
    data.top = RoundPixel(topLeft.y);
    data.width = RoundPixel(bottomRight.x) - data.left;
    data.height = RoundPixel(bottomRight.y) - data.top;
    data.zoom = GetZoom();
    const int orientation = view->GetOrientation();
    data.orientation = orientation >= 1 && orientation <= 4 ? orientation - 1 : 4;
}

}  // namespace qev::editor
