// The patch view's GUI objects: labels and patch pins added at a point, the
// views of the patch pins and custom objects of a patch, and the names and
// colours of the patch pins kept in step.
#include <set>

#include "common/base/exceptions.h"
#include "hosts/editor/views/editing_actions.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/patch_pin_view.h"
#include "hosts/editor/views/patch_view.h"

namespace qev::editor {

namespace {

// A new patch pin view from the registry; CTQCastException when its class makes another kind.
CPatchPinView* NewPatchPinView()
{
    CGuiObjectView* made = CreateGuiObjectView(kGuiObjectPatchPin);
    auto* view = dynamic_cast<CPatchPinView*>(made);
    if (view == nullptr) {
        delete made;
        throw CTQCastException();
    }
    return view;
}

std::vector<CPatchPinView*> PatchPinViews(const std::vector<CTQDrawObject*>& objects)
{
    std::vector<CPatchPinView*> pins;
    for (CTQDrawObject* object : objects)
        if (auto* pin = dynamic_cast<CPatchPinView*>(object))
            pins.push_back(pin);
    return pins;
}

}  // namespace

CObjectView* CPatchView::CreateGuiView(Qev::IObject* object)
{
    if (auto* pin = dynamic_cast<Qev::IPatchPin*>(object)) {
        CPatchPinView* view = NewPatchPinView();
        view->SetPatchPin(pin);
        return view;
    }
    if (auto* custom = dynamic_cast<Qev::ICustomObject*>(object))
        return CreateGuiObjectViewFor(custom, m_console);
    return nullptr;
}

CGuiObjectView* CPatchView::AddGuiObject(int kind, CTQPointReal clientPoint)
{
    if (kind == kGuiObjectPatchPin)
        return AddPatchPin(clientPoint);
    CGuiObjectView* view = CreateGuiObjectView(kind);
    if (view == nullptr)
        return nullptr;
    try {
        AddObjectAt(view, clientPoint, true, false);
        GetHistory().AddAction(new CTQDrawAction_AddGuiObject(this, view), true);
    } catch (...) {
        DiscardNew(view);
        throw;
    }
    return view;
}

CPatchPinView* CPatchView::AddPatchPin(CTQPointReal clientPoint)
{
    CPatchPinView* view = NewPatchPinView();
    try {
        view->CreatePatchPin(*GetPatch());
        AddObjectAt(view, clientPoint, true, false);
        GetHistory().AddAction(new CTQDrawAction_AddPatchPin(this, view), true);
    } catch (...) {
        const bool attached = std::find(GetObjects().begin(), GetObjects().end(), view) != GetObjects().end();
        if (!attached)
            if (auto* pin = dynamic_cast<Qev::IPatchPin*>(view->GetKernelObject()))
                GetPatch()->RemovePatchPin(pin);
        DiscardNew(view);
        m_console.ConsoleError(30105, ExceptionText(std::current_exception()).c_str());
        return nullptr;
    }
    UpdatePatchPinNames();
    return view;
}

void CPatchView::UpdatePatchPinNames()
{
    const std::vector<CPatchPinView*> pins = PatchPinViews(GetObjects());
    std::set<std::string> names;
    for (const CPatchPinView* pin : pins)
        if (std::string name = pin->GetName(); !name.empty())
            names.insert(std::move(name));
    m_patchPinNames.assign(names.begin(), names.end());
    for (CPatchPinView* pin : pins)
        pin->Refresh();
}

void CPatchView::OnPatchPinRenamed(CPatchPinView& pin)
{
    const std::string name = pin.GetName();
    if (name.empty())
        return;
    for (const CPatchPinView* other : PatchPinViews(GetObjects()))
        if (other != &pin && other->GetName() == name) {
            // The pin joins the others' colour; they have it already.
            m_syncingColours = true;
            try {
                pin.FillColorProperty().SetValue(CTQValue(other->GetFillColor()), nullptr);
            } catch (...) {
                m_syncingColours = false;
                throw;
            }
            m_syncingColours = false;
            return;
        }
}

void CPatchView::OnPatchPinColourChanged(CPatchPinView& pin)
{
    const std::string name = pin.GetName();
    if (m_syncingColours || name.empty())
        return;
    m_syncingColours = true;
    try {
        const CTQValue colour(pin.GetFillColor());
        for (CPatchPinView* other : PatchPinViews(GetObjects()))
            if (other != &pin && other->GetName() == name)
                other->FillColorProperty().SetValue(colour, nullptr);
    } catch (...) {
        m_syncingColours = false;
        throw;
    }
    m_syncingColours = false;
}

}  // namespace qev::editor
