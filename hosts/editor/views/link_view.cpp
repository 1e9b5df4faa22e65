#include "hosts/editor/views/link_view.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/views/block_view.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/patch_pin_view.h"
#include "hosts/editor/views/patch_view.h"
#include "qev/ICatalog.h"

namespace qev::editor {

namespace {

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// A text of the editor's string table filled with printf-style arguments.
std::string Message(unsigned id, ...)
{
    const char* format = FindEditorString(id);
    if (format == nullptr)
        return {};
    char text[1024];
    std::va_list args;
    va_start(args, id);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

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

int CLinkView::GetPatchPinIndex(const CTQLinkPin* pin)
{
    const auto* owner = pin != nullptr ? dynamic_cast<const CPatchPinView*>(pin->GetOwner()) : nullptr;
    return owner != nullptr ? owner->IndexOfLinkPin(pin) : -1;
}

std::string CLinkView::EndTip(Qev::IPin* pin) const
{
    if (auto* blockPin = dynamic_cast<Qev::IBlockPin*>(pin)) {
        const auto* view = dynamic_cast<const CPatchView*>(GetView());
        const char* label = view != nullptr ? view->GetPatch()->GetBlockLabel(blockPin->GetBlock()) : nullptr;
        return Message(30113, Text(label).c_str(), Text(blockPin->GetPinSignature()->GetName()).c_str());
    }
    if (auto* patchPin = dynamic_cast<Qev::IPatchPin*>(pin))
        return Message(30114, Text(patchPin->GetName()).c_str());
    return Message(30115);
}

bool CLinkView::GetToolTip(CTQPointReal /*point*/, int /*hitCode*/, int /*part*/, CTQString& text) const
{
    const Qev::ILink* link = m_link.get();
    Qev::IPin* source = link != nullptr ? const_cast<Qev::ILink*>(link)->GetSourcePin() : GetSourcePinObject();
    Qev::IPin* target = link != nullptr ? const_cast<Qev::ILink*>(link)->GetTargetPin() : GetTargetPinObject();
    text = ("<Link> [Source=" + EndTip(source) + " - [Target=" + EndTip(target)).c_str();
    return true;
}

void CLinkView::DescribeEnd(Qev::IPin* pin, std::string& shortText, std::string& detailedText) const
{
    if (auto* blockPin = dynamic_cast<Qev::IBlockPin*>(pin)) {
        const auto* view = dynamic_cast<const CPatchView*>(GetView());
        Qev::IBlock* block = blockPin->GetBlock();
        const std::string lines = Message(30109) + Message(30071, Text(blockPin->GetPinSignature()->GetName()).c_str()) +
                                  Message(30070, Text(view ? view->GetPatch()->GetBlockLabel(block) : nullptr).c_str());
        shortText += lines;
        detailedText += lines;
        if (const Qev::IObjectClass* type = block->GetClass()) {
            detailedText += Message(30072, Text(type->GetName()).c_str());
            detailedText += Message(30073, type->GetCatalog() ? Text(type->GetCatalog()->GetName()).c_str() : "");
        }
    } else if (auto* patchPin = dynamic_cast<Qev::IPatchPin*>(pin)) {
        shortText += Message(30110);
        detailedText += Message(30110) + Message(30088, Text(patchPin->GetName()).c_str());
    } else {
        shortText += Message(30052);
        detailedText += Message(30052);
    }
}

void CLinkView::GetDescriptionTexts(std::string& title, std::string& shortText, std::string& detailedText) const
{
    Qev::ILink* link = m_link.get();
    Qev::IPin* source = link != nullptr ? link->GetSourcePin() : GetSourcePinObject();
    Qev::IPin* target = link != nullptr ? link->GetTargetPin() : GetTargetPinObject();
    title = Message(30061);
    shortText = detailedText = Message(30062);
    DescribeEnd(source, shortText, detailedText);
    shortText += Message(30063);
    detailedText += Message(30063);
    DescribeEnd(target, shortText, detailedText);
    if (auto* blockPin = dynamic_cast<Qev::IBlockPin*>(source)) {
        if (const Qev::IObjectClass* type = blockPin->GetPinSignature()->GetDatatypeClass()) {
            const std::string lines = Message(30064) + Message(30072, Text(type->GetName()).c_str());
            shortText += lines;
            detailedText += lines;
            detailedText += Message(30073, type->GetCatalog() ? Text(type->GetCatalog()->GetName()).c_str() : "");
            detailedText += Message(30074) + Text(type->GetDescription());
        }
    }
}

bool CLinkView::IsActive() const
{
    const CTQLinkPin* source = GetSourcePin();
    return source == nullptr || source->GetOwner()->IsActive();
}

CTQLinkPin* CLinkView::FindEnd(Qev::IPin* pin, bool target)
{
    CPatchView& view = PatchViewOf(*this);
    if (auto* patchPin = dynamic_cast<Qev::IPatchPin*>(pin)) {
        // The stored link pin of the patch pin object, kept within its pins.
        auto* owner = dynamic_cast<CPatchPinView*>(view.FindObjectView(patchPin));
        if (owner == nullptr || owner->LinkPinCount() == 0)
            return nullptr;
        int& index = target ? m_targetPatchPin : m_sourcePatchPin;
        index = std::clamp(index, 0, owner->LinkPinCount() - 1);
        return owner->GetLinkPin(index);
    }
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
    // A value left out (a patch written by hand) keeps the default unsaid;
    // a bend that the count promises must be there.
    const auto guarded = [&](const std::string& key, auto&& read, bool optional = true) {
        if (optional && !link->HasProperty(kGuiMdi, key.c_str()))
            return;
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
        guarded("Private.Pin_" + std::to_string(i), [&](const char* key) { AddBend(GetGuiPoint(link, key)); }, false);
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
