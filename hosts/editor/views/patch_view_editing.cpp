// The patch view's editing operations: new blocks, the patch text of a
// selection, copy, cut, paste, duplicate and delete through the clipboard,
// the links the kernel allows, and the runtime-changes point of a run. Every
// change is recorded as one action of the view's history.
#include <algorithm>

#include "common/base/exceptions.h"
#include "hosts/editor/interaction/description_texts.h"
#include "hosts/editor/properties/block_parameters.h"
#include "hosts/editor/views/block_view.h"
#include "hosts/editor/views/editing_actions.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/link_view.h"
#include "hosts/editor/views/patch_view.h"
#include "kernel/objects/collection_impl.h"
#include "qev/IException.h"

namespace qev::editor {

namespace {

using Objects = Qev::CObjectCollectionImpl<Qev::IObject>;

bool Contains(const std::vector<CTQDrawObject*>& objects, const CTQDrawObject* object)
{
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

}  // namespace

CBlockView* CPatchView::AddBlock(const char* catalogId, const char* classId, const char* libraryPath,
                                 CTQPointReal clientPoint)
{
    CBlockView* view = CreateObjectView(classId, catalogId);
    try {
        view->CreateKernelBlock(GetKernelServices(), catalogId, classId, libraryPath != nullptr ? libraryPath : "");
        AddObjectAt(view, clientPoint, true, false);
        GetHistory().AddAction(new CTQDrawAction_AddBlock(this, view), true);
    } catch (...) {
        DiscardNew(view);
        m_console.ConsoleError(30040, classId, catalogId, ExceptionText(std::current_exception()).c_str());
        return nullptr;
    }
    return view;
}

void CPatchView::DiscardNew(CTQDrawObject* object)
{
    if (Contains(GetObjects(), object)) {
        if (object->IsSelected())
            Deselect(object);
        RemoveObject(object);
    }
    delete object;
}

namespace {

std::string SavedText(Qev::IPatch* patch, Qev::IPatchObjectCollection* selection)
{
    char* text = patch->SavePatchToText(selection, "", "");
    std::string copy = text != nullptr ? text : "";
    patch->FreeTextBuffer(text, "", "");
    return copy;
}

}  // namespace

std::string CPatchView::CopySelectionToText(const std::vector<CTQDrawObject*>& objects, bool allLinks)
{
    StoreViewState(&objects);
    Qev::counted_ref<Objects> collection(new Objects);
    for (CTQDrawObject* object : objects)
        if (Qev::IObject* kernel = GetKernelObject(object))
            collection->Add(kernel);
    if (allLinks)
        if (Qev::ILinkCollection* links = GetPatch()->GetLinks())
            for (std::int32_t i = 0; i < links->GetCount(); ++i) {
                Qev::ILink* link = links->GetAt(i);
                for (Qev::IPin* end : {link->GetSourcePin(), link->GetTargetPin()})
                    if (auto* pin = dynamic_cast<Qev::IBlockPin*>(end);
                        pin != nullptr && collection->Contains(pin->GetBlock()) && !collection->Contains(link))
                        collection->Add(link);
            }
    return SavedText(GetPatch(), collection.get());
}

std::string CPatchView::CopyPatchToText()
{
    StoreViewState(nullptr);
    return SavedText(GetPatch(), nullptr);
}

void CPatchView::ClearPatch()
{
    CTQDrawAutoLockView lock(this);
    SelectAll();
    DeleteSelection();
    Qev::IPatch* patch = GetPatch();
    if (Qev::IObjectCollection<Qev::IPatchPin>* pins = patch->GetPatchPins())
        while (pins->GetCount() > 0)
            patch->RemovePatchPin(pins->GetAt(pins->GetCount() - 1));
    if (Qev::ICollection<Qev::ICustomObject>* objects = patch->GetCustomObjects())
        while (objects->GetCount() > 0)
            patch->RemoveCustomObject(objects->GetAt(objects->GetCount() - 1));
}

std::optional<std::vector<CTQDrawObject*>> CPatchView::PasteText(const std::string& text, CTQPointReal point,
                                                                 bool relative, bool keepIds)
{
    // The text may come from any program: a size beyond reason is refused
    // before the storage parses it.
    if (text.size() > kMaxClipboardText) {
        m_console.ConsoleError(30103, "the text is larger than 64 MiB");
        return std::nullopt;
    }
    Qev::counted_ref<Objects> created(new Objects);
    try {
        GetPatch()->LoadPatchFromText(text.c_str(), created.get(), "", "");
    } catch (...) {
        m_console.ConsoleError(30103, ExceptionText(std::current_exception()).c_str());
        return std::nullopt;
    }

    CTQDrawAutoLockView lock(this);
    DeselectAll();
    ApplyZOrderChanges(0);
    const int before = static_cast<int>(GetObjects().size());
    m_loading = true;
    m_unplaced.clear();
    std::vector<CTQDrawObject*> added;
    const auto add = [&](CTQDrawObject* object) {
        AddObject(object, false);
        // An object of the text without a stored identifier gets a new one.
        if (!keepIds || object->GetId() == 0)
            object->SetId(NextObjectId());
        added.push_back(object);
    };
    try {
        // Blocks and patch pins before the links that end at them.
        for (std::int32_t i = 0; i < created->GetCount(); ++i)
            if (auto* block = dynamic_cast<Qev::IBlock*>(created->GetAt(i)))
                add(CreateObjectView(block));
        for (std::int32_t i = 0; i < created->GetCount(); ++i)
            if (auto* pin = dynamic_cast<Qev::IPatchPin*>(created->GetAt(i)))
                add(CreateGuiView(pin));
        PlaceUnplaced();
        // A link to a patch pin the canvas does not show stays in the patch, unshown.
        const auto shown = [this](Qev::IPin* end) {
            auto* pin = dynamic_cast<Qev::IPatchPin*>(end);
            return pin == nullptr || FindObjectView(pin) != nullptr;
        };
        for (std::int32_t i = 0; i < created->GetCount(); ++i)
            if (auto* link = dynamic_cast<Qev::ILink*>(created->GetAt(i));
                link != nullptr && shown(link->GetSourcePin()) && shown(link->GetTargetPin()))
                add(CreateLinkView(link));
        // A custom object of a type no class knows stays in the patch, unshown.
        for (std::int32_t i = 0; i < created->GetCount(); ++i)
            if (auto* object = dynamic_cast<Qev::ICustomObject*>(created->GetAt(i)))
                if (CObjectView* view = CreateGuiView(object))
                    add(view);
    } catch (...) {
        m_loading = false;
        m_unplaced.clear();
        throw;
    }
    // The links whose ends are not on the canvas go.
    FlushPendingDeletes();
    std::erase_if(added, [&](CTQDrawObject* object) { return !Contains(GetObjects(), object); });
    // Identifiers made again stay ahead of the counter, which never goes back.
    int last = GetLastObjectId();
    for (const CTQDrawObject* object : added)
        last = std::max(last, object->GetId());
    SetLastObjectId(last);

    CTQPointReal offset = point;
    if (!relative) {
        const CTQPointReal centre = added.empty() ? CTQPointReal{0, 0} : GetObjectsCenter(added);
        offset = {point.x - centre.x, point.y - centre.y};
    }
    DeselectAll();
    for (CTQDrawObject* object : added)
        Select(object);
    if (offset.x != 0 || offset.y != 0)
        MoveObjects(offset, true, true);
    // Objects made again return to their places in the stacking order; new
    // ones keep theirs among themselves, above the objects already there.
    ApplyZOrderChanges(keepIds ? 0 : -before);
    EnsureSelectionVisible();
    UpdatePatchPinNames();
    m_loading = false;
    return added;
}

void CPatchView::DuplicateSelection(CTQPointReal delta)
{
    const std::string text = CopySelectionToText(GetSelection());
    if (const auto pasted = PasteText(text, delta, true, false))
        GetHistory().AddAction(new CTQDrawAction_Paste(this, *pasted), true);
}

void CPatchView::OnEditCopy()
{
    if (IsRunning()) {
        Beep();
        return;
    }
    const std::string text = CopySelectionToText(GetSelection());
    IPatchClipboard& clipboard = GetClipboard();
    if (!clipboard.Open()) {
        m_console.ErrorBox(30101);
        return;
    }
    if (!clipboard.Empty()) {
        clipboard.Close();
        m_console.ErrorBox(30104);
        return;
    }
    const bool set = clipboard.SetText(text);
    clipboard.Close();
    if (!set) {
        m_console.ErrorBox(30102);
        return;
    }
    m_pasteOffset = {kPasteStep, kPasteStep};
}

void CPatchView::OnEditCut()
{
    if (IsRunning()) {
        Beep();
        return;
    }
    OnEditCopy();
    OnEditClear();
}

void CPatchView::OnEditPaste()
{
    if (IsRunning()) {
        Beep();
        return;
    }
    IPatchClipboard& clipboard = GetClipboard();
    if (!clipboard.Open()) {
        m_console.ErrorBox(30101);
        return;
    }
    std::string text;
    if (!clipboard.HasText()) {
        clipboard.Close();
        Beep();
        return;
    }
    const bool read = clipboard.GetText(text);
    clipboard.Close();
    if (!read)
        return;
    std::optional<std::vector<CTQDrawObject*>> pasted;
    if (IsContextMenuActive()) {
        pasted = PasteText(text, GetContextMenuPoint(), false, false);
    } else {
        pasted = PasteText(text, m_pasteOffset, true, false);
        if (pasted)
            m_pasteOffset = {m_pasteOffset.x + kPasteStep, m_pasteOffset.y + kPasteStep};
    }
    if (pasted)
        GetHistory().AddAction(new CTQDrawAction_Paste(this, *pasted), true);
}

void CPatchView::OnEditClear()
{
    if (IsEditMode() && !GetSelection().empty())
        GetHistory().AddAction(new CTQDrawAction_Delete(this, GetSelection()), true);
    CTQDrawView::OnEditClear();
}

bool CPatchView::IsPasteAvailable(CTQDrawCommand& own)
{
    const bool available = GetClipboard().HasText();
    own.Enable(available);
    return available;
}

namespace {

Qev::IPin* KernelPinOf(CTQLinkPin* pin)
{
    auto* owner = pin != nullptr ? dynamic_cast<CObjectView*>(pin->GetOwner()) : nullptr;
    return owner != nullptr ? owner->GetPinObject(pin) : nullptr;
}

}  // namespace

bool CPatchView::CanConnectPins(CTQLinkPin* source, CTQLinkPin* target)
{
    Qev::IPin* from = KernelPinOf(source);
    Qev::IPin* to = KernelPinOf(target);
    return from != nullptr && to != nullptr && GetPatch()->CanLink(from, to);
}

void CPatchView::OnLinkRefused(CTQLinkPin* source, CTQLinkPin* target)
{
    const auto* from = dynamic_cast<const Qev::IBlockPin*>(KernelPinOf(source));
    const auto* to = dynamic_cast<const Qev::IBlockPin*>(KernelPinOf(target));
    if (m_frame == nullptr || from == nullptr || to == nullptr)
        return;
    m_frame->SetStatusText(RefusedLinkText(*from, *to).c_str());
}

void CPatchView::OnPropertyValueRefused(const char* reason)
{
    if (m_frame != nullptr)
        m_frame->SetStatusText(reason);
}

void CPatchView::OnPropertyCheckChanged(CTQProperty* property, bool checked)
{
    // Only a parameter's item has the export check box.
    const std::string key = property != nullptr ? property->GetName().GetString() : "";
    if (key.starts_with(ParameterPropertyKey("")))
        OnPropertyCheckToggled(ParameterIdFromKey(key), checked);
}

void CPatchView::OnPropertyCheckToggled(const std::string& parameter, bool exported)
{
    auto* action = new CTQDrawAction_ExportParam(this, parameter, exported);
    GetHistory().AddAction(action, true);
    CTQDrawAutoLockView lock(this);
    action->Redo();
}

void CPatchView::RecordRuntimeChanges()
{
    // A start changes nothing to save: the document stays as it was.
    GetHistory().AddAction(new CTQDrawAction_PatchRuntimeChanges(this), false);
}

}  // namespace qev::editor
