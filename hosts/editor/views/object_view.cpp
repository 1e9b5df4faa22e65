#include "hosts/editor/views/object_view.h"

#include <cstring>
#include <string>

#include "common/base/exceptions.h"
#include "common/text/log_text.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/patch_view.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IBlock.h"
#include "qev/IPatch.h"

namespace qev::editor {

CPatchView& PatchViewOf(const CTQDrawObject& object)
{
    auto* view = dynamic_cast<CPatchView*>(object.GetView());
    if (view == nullptr)
        throw CTQCastException();
    return *view;
}

CObjectView::~CObjectView() { m_pins.clear(); }

void CObjectView::SetKernelObject(Qev::IObject* object) { m_object = Qev::counted_ref<Qev::IObject>(object); }

Qev::IPropertyContainer* CObjectView::Container() const
{
    auto* container = dynamic_cast<Qev::IPropertyContainer*>(m_object.get());
    if (container == nullptr)
        throw CTQCastException();
    return container;
}

void CObjectView::SetPinObject(CTQLinkPin* pin, Qev::IPin* kernelPin) { m_pins[pin] = Qev::counted_ref<Qev::IPin>(kernelPin); }

Qev::IPin* CObjectView::GetPinObject(const CTQLinkPin* pin) const
{
    const auto found = m_pins.find(pin);
    return found == m_pins.end() ? nullptr : found->second.get();
}

CTQLinkPin* CObjectView::FindLinkPin(const Qev::IPin* kernelPin) const
{
    for (const auto& [pin, object] : m_pins)
        if (object.get() == kernelPin)
            return const_cast<CTQLinkPin*>(pin);
    return nullptr;
}

void CObjectView::OnAttached()
{
    CPatchView& view = PatchViewOf(*this);
    view.RegisterObjectView(m_object.get(), this);
    Container()->AddPropertySet(kGuiMdi);
    if (view.IsLoading()) {
        m_loading = true;
        try {
            LoadGuiState();
        } catch (...) {
            m_loading = false;
            throw;
        }
        m_loading = false;
    }
    CTQDrawObject::OnAttached();
}

void CObjectView::OnDetach()
{
    PatchViewOf(*this).UnregisterObjectView(m_object.get());
    CTQDrawObject::OnDetach();
}

void CObjectView::SaveGuiState()
{
    CPatchView& view = PatchViewOf(*this);
    Qev::IPropertyContainer* object = Container();
    object->ClearPropertySet(kGuiMdi);
    const CTQPointReal pos = CTQDrawObject::GetPos();
    SetGuiPoint(object, "Appearance.Pos", pos.x, pos.y);
    SetGuiInt(object, "Private.ZOrder", view.IndexOfObject(this));
    SetGuiInt(object, "Private.ObjID", GetId());
}

void CObjectView::LoadGuiState()
{
    CPatchView& view = PatchViewOf(*this);
    Qev::IPropertyContainer* object = Container();
    if (!object->HasProperty(kGuiMdi, "Appearance.Pos")) {
        view.AddUnplaced(this);
    } else {
        try {
            const CTQPointReal stored = GetGuiPoint(object, "Appearance.Pos");
            const CTQPointReal pos = ClampToCanvas(stored);
            if (std::memcmp(&pos, &stored, sizeof pos) != 0)
                view.CountClampedPosition();
            SetPosValue(pos);
        } catch (...) {
            ReportLoadError("Appearance.Pos", std::current_exception());
        }
    }
    try {
        view.RecordZOrder(this, GetGuiInt(object, "Private.ZOrder"));
    } catch (...) {
        ReportLoadError("Private.ZOrder", std::current_exception());
    }
    try {
        SetId(GetGuiInt(object, "Private.ObjID"));
    } catch (...) {
        // A view without a stored identifier keeps the one the canvas gave it.
    }
}

namespace {

// Why a stored size is refused, and the size used instead.
Qev::CLogicExceptionImpl Refusal(const std::string& stored, CTQSizeReal used)
{
    return Qev::CLogicExceptionImpl("the stored size \"%s\" lies outside %g to %g on a side: the size %s is used",
                                    tqc::QuotedValue(stored).c_str(), kMinObjectSide, kMaxObjectSide,
                                    GuiPointText(used.cx, used.cy).c_str());
}

}  // namespace

CTQPointReal CObjectView::ReadBoundedSize(const char* key, CTQSizeReal kept) const
{
    const CTQPointReal size = GetGuiPoint(Container(), key);
    if (!SizeWithinCanvas(size.x, size.y))
        throw Refusal(GetGuiString(Container(), key), kept);
    return size;
}

void CObjectView::ReportRefusedSize(const char* key, const std::string& stored, CTQSizeReal used) const
{
    ReportLoadError(key, std::make_exception_ptr(Refusal(stored, used)));
}

void CObjectView::GetDescriptionTexts(std::string& title, std::string& shortText, std::string& detailedText)
{
    title = "<TODO> Empty object title";
    shortText = "<TODO> Empty object short description";
    detailedText = "<TODO> Empty object detailed description";
}

void CObjectView::ReportLoadError(const char* key, const std::exception_ptr& failure) const
{
    // A patch written by hand may leave out any of the editor's own values:
    // only a value there and unreadable is worth a warning.
    if (!Container()->HasProperty(kGuiMdi, key))
        return;
    const auto* view = dynamic_cast<const CPatchView*>(GetView());
    if (!view)
        return;
    // The block the key belongs to, when it is one.
    std::string text = ExceptionText(failure);
    auto* block = dynamic_cast<Qev::IBlock*>(Container());
    if (Qev::IPatch* patch = view->GetPatch(); block && patch)
        if (const char* label = patch->GetBlockLabel(block); label && *label)
            text += std::string(" (block \"") + label + "\")";
    view->GetConsole().ConsoleWarning(30041, key, text.c_str());
}

}  // namespace qev::editor
