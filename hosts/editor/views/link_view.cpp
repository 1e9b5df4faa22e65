#include "hosts/editor/views/link_view.h"

#include <string>

#include "hosts/editor/views/block_view.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/patch_view.h"

namespace qev::editor {

CLinkView::~CLinkView() = default;

Qev::IPin* CLinkView::PinObjectOf(const CTQLinkPin* pin)
{
    if (pin == nullptr)
        return nullptr;
    if (const auto* owner = dynamic_cast<const CObjectView*>(pin->GetOwner()))
        return owner->GetPinObject(pin);
    return nullptr;
}

Qev::IPin* CLinkView::GetSourcePinObject() const { return PinObjectOf(GetSourcePin()); }

Qev::IPin* CLinkView::GetTargetPinObject() const { return PinObjectOf(GetTargetPin()); }

// Patch pin objects come with the patch pins' views; until then no end is one.
int CLinkView::GetPatchPinIndex(const CTQLinkPin* /*pin*/) { return -1; }

bool CLinkView::IsActive() const
{
    const CTQLinkPin* source = GetSourcePin();
    return source == nullptr || source->GetOwner()->IsActive();
}

CTQLinkPin* CLinkView::FindEnd(Qev::IPin* pin, bool target)
{
    CPatchView& view = PatchViewOf(*this);
    auto* blockPin = dynamic_cast<Qev::IBlockPin*>(pin);
    if (blockPin == nullptr)
        return nullptr;
    auto* owner = dynamic_cast<CObjectView*>(view.FindObjectView(blockPin->GetBlock()));
    if (owner == nullptr)
        return nullptr;
    if (CTQLinkPin* found = owner->FindLinkPin(pin))
        return found;
    if (auto* block = dynamic_cast<CBlockView*>(owner); block != nullptr && target)
        return block->ExportParameterPin(pin);
    return nullptr;
}

void CLinkView::OnAttached()
{
    CPatchView& view = PatchViewOf(*this);
    if (!m_link) {
        // A link the user has just drawn.
        Qev::IPin* source = GetSourcePinObject();
        Qev::IPin* target = GetTargetPinObject();
        if (source != nullptr && target != nullptr) {
            m_link = Qev::counted_ref<Qev::ILink>(view.GetPatch()->Link(source, target));
            m_link->AddPropertySet(kGuiMdi);
        }
        CTQDrawLinkObject::OnAttached();
        return;
    }
    m_link->AddPropertySet(kGuiMdi);
    CTQLinkPin* source = nullptr;
    CTQLinkPin* target = nullptr;
    {
        BeginUpdate(true);
        CTQDrawAutoUpdateObject bracket(this);
        LoadLinkGuiState();
        source = FindEnd(m_link->GetSourcePin(), false);
        target = FindEnd(m_link->GetTargetPin(), true);
    }
    if (source != nullptr && target != nullptr) {
        SetSourcePin(source);
        SetTargetPin(target);
        CTQDrawLinkObject::OnAttached();
    } else {
        if (view.IsLoading())
            view.CountHangingLink();
        view.ScheduleDelete(this);
    }
}

void CLinkView::OnDetach()
{
    CPatchView& view = PatchViewOf(*this);
    if (!view.IsClosing() && m_link) {
        view.GetPatch()->Unlink(m_link->GetSourcePin(), m_link->GetTargetPin());
        m_link = {};
    }
    CTQDrawLinkObject::OnDetach();
}

bool CLinkView::EnsureKernelLink()
{
    if (m_link)
        return true;
    CPatchView& view = PatchViewOf(*this);
    Qev::IPin* source = GetSourcePinObject();
    Qev::IPin* target = GetTargetPinObject();
    if (source == nullptr || target == nullptr)
        return true;
    Qev::IPatch* patch = view.GetPatch();
    Qev::ILink* link = nullptr;
    if (Qev::ILinkCollection* links = patch->GetLinks(); links != nullptr && links->Contains(source, target))
        link = links->GetLink(source, target);
    else if (!patch->CanLink(source, target))
        return false;
    else
        link = patch->Link(source, target);
    m_link = Qev::counted_ref<Qev::ILink>(link);
    m_link->AddPropertySet(kGuiMdi);
    return true;
}

void CLinkView::SaveLinkGuiState()
{
    Qev::ILink* link = m_link.get();
    if (link == nullptr)
        return;
    link->ClearPropertySet(kGuiMdi);
    const CTQPointReal source = GetSourceOffset(), target = GetTargetOffset();
    SetGuiPoint(link, "Private.SrcPinDelta", source.x, source.y);
    SetGuiInt(link, "Private.SrcPinNdx", GetPatchPinIndex(GetSourcePin()));
    SetGuiPoint(link, "Private.DstPinDelta", target.x, target.y);
    SetGuiInt(link, "Private.DstPinNdx", GetPatchPinIndex(GetTargetPin()));
    SetGuiInt(link, "Private.NumPins", DragPinCount());
    for (int i = 0; i < DragPinCount(); ++i) {
        const CTQPointReal p = GetDragPin(i)->GetPos();
        SetGuiPoint(link, ("Private.Pin_" + std::to_string(i)).c_str(), p.x, p.y);
    }
    SetGuiInt(link, "Private.Selected", IsSelected() ? 1 : 0);
    SetGuiInt(link, "Private.ZOrder", GetView() != nullptr ? GetView()->IndexOfObject(this) : 0);
    SetGuiInt(link, "Private.ObjID", GetId());
}

void CLinkView::LoadLinkGuiState()
{
    CPatchView& view = PatchViewOf(*this);
    Qev::ILink* link = m_link.get();
    BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(this);
    const auto guarded = [&](const std::string& key, auto&& read) {
        try {
            read(key.c_str());
        } catch (...) {
            view.GetConsole().ConsoleWarning(30041, key.c_str(), ExceptionText(std::current_exception()).c_str());
        }
    };
    guarded("Private.SrcPinDelta", [&](const char* key) { SetSourceOffset(GetGuiPoint(link, key)); });
    guarded("Private.SrcPinNdx", [&](const char* key) { m_sourcePatchPin = GetGuiInt(link, key); });
    guarded("Private.DstPinDelta", [&](const char* key) { SetTargetOffset(GetGuiPoint(link, key)); });
    guarded("Private.DstPinNdx", [&](const char* key) { m_targetPatchPin = GetGuiInt(link, key); });
    int count = 0;
    guarded("Private.NumPins", [&](const char* key) { count = GetGuiInt(link, key); });
    for (int i = 0; i < count; ++i)
        guarded("Private.Pin_" + std::to_string(i), [&](const char* key) { AddBend(GetGuiPoint(link, key)); });
    guarded("Private.Selected", [&](const char* key) {
        if (GetGuiInt(link, key) != 0)
            view.Select(this);
    });
    guarded("Private.ZOrder", [&](const char* key) { view.RecordZOrder(this, GetGuiInt(link, key)); });
    try {
        SetId(GetGuiInt(link, "Private.ObjID"));
    } catch (...) {
        // A link without a stored identifier keeps the one the canvas gave it.
    }
}

}  // namespace qev::editor
