#include "hosts/editor/views/gui_object_view.h"

#include <cstring>

#include <strings.h>

#include "common/base/exceptions.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/properties/block_parameters.h"
#include "hosts/editor/views/editing_actions.h"
#include "hosts/editor/views/gui_mdi.h"
#include "hosts/editor/views/label_view.h"
#include "hosts/editor/views/patch_pin_view.h"
#include "hosts/editor/views/patch_view.h"

namespace qev::editor {

namespace {

const CGuiObjectClass* g_classes[kGuiObjectClassCount] = {};

}  // namespace

CGuiObjectClass::CGuiObjectClass(int index, unsigned nameId, unsigned descriptionId, int bitmapId)
    : m_index(index),
      m_name(LoadEditorName(nameId).GetString()),
      m_description(LoadEditorName(descriptionId).GetString()),
      m_bitmapId(bitmapId)
{
    if (index < 0 || index >= kGuiObjectClassCount)
        throw CTQLogicException("GUI object class index out of range");
    g_classes[index] = this;
}

CGuiObjectClass::~CGuiObjectClass()
{
    if (g_classes[m_index] == this)
        g_classes[m_index] = nullptr;
}

const CGuiObjectClass* GetGuiObjectClass(int index)
{
    // The program's classes, built on first use.
    LabelObjectClass();
    PatchPinObjectClass();
    return index >= 0 && index < kGuiObjectClassCount ? g_classes[index] : nullptr;
}

CGuiObjectView* CreateGuiObjectView(int index)
{
    const CGuiObjectClass* type = GetGuiObjectClass(index);
    return type != nullptr ? type->CreateView() : nullptr;
}

CGuiObjectView* CreateGuiObjectViewFor(Qev::ICustomObject* object, CConsole& console)
{
    std::string type;
    try {
        type = GetGuiString(object, "GuiObjectType");
    } catch (...) {
        console.ConsoleWarning(30041, "GuiObjectType", ExceptionText(std::current_exception()).c_str());
        return nullptr;
    }
    for (int index = 0; index < kGuiObjectClassCount; ++index)
        if (const CGuiObjectClass* candidate = GetGuiObjectClass(index);
            candidate != nullptr && strcasecmp(candidate->GetName().c_str(), type.c_str()) == 0) {
            CGuiObjectView* view = candidate->CreateView();
            view->SetCustomObject(object);
            return view;
        }
    return nullptr;
}

// ---- The view ---------------------------------------------------------------------------------

CGuiObjectView::CGuiObjectView()
    : m_className("Signature.ClassName", "Class", "", &SignatureCategory(), CTQValue(""), nullptr),
      m_catalogName("Signature.CatalogName", "Catalog", "", &SignatureCategory(),
                    CTQValue(LoadEditorName(10708).GetString()), nullptr),
      m_locate(CTQDrawCommand::FromTexts(kCmdLocate, kGroupEditor, LoadEditorName(10731).GetString(),
                                         LoadEditorName(10732).GetString(), 178, nullptr, 19))
{
    for (CTQProperty* p : {&m_className, &m_catalogName}) {
        p->SetEnabled(false, nullptr);
        AddProperty(p);
    }
}

CGuiObjectView::~CGuiObjectView()
{
    for (CTQProperty* p : {&m_className, &m_catalogName})
        RemoveProperty(p);
}

void CGuiObjectView::ShowClassName() { m_className.SetValue(CTQValue(GetGuiClass().GetName().c_str()), this); }

Qev::IObject* CGuiObjectView::CreateKernelObject(Qev::IPatch& patch) { return patch.AddCustomObject(); }

void CGuiObjectView::RemoveKernelObject(Qev::IPatch& patch)
{
    if (Qev::ICustomObject* object = GetCustomObject())
        patch.RemoveCustomObject(object);
}

void CGuiObjectView::OnAttached()
{
    CPatchView& view = PatchViewOf(*this);
    if (GetKernelObject() == nullptr)
        SetKernelObject(CreateKernelObject(*view.GetPatch()));
    CObjectView::OnAttached();
}

void CGuiObjectView::OnDetach()
{
    CPatchView& view = PatchViewOf(*this);
    CObjectView::OnDetach();
    if (!view.IsClosing() && GetKernelObject() != nullptr)
        RemoveKernelObject(*view.GetPatch());
}

void CGuiObjectView::SaveGuiState()
{
    CPatchView& view = PatchViewOf(*this);
    Qev::IPropertyContainer* object = Container();
    SetGuiString(object, "GuiObjectType", GetGuiClass().GetName());
    const CTQPointReal pos = CTQDrawObject::GetPos();
    SetGuiPoint(object, "Appearance.Pos", pos.x, pos.y);
    SetGuiInt(object, "Private.Selected", IsSelected() ? 1 : 0);
    SetGuiInt(object, "Private.ZOrder", view.IndexOfObject(this));
    SetGuiInt(object, "Private.ObjID", GetId());
}

void CGuiObjectView::LoadGuiState()
{
    CPatchView& view = PatchViewOf(*this);
    // A place beyond the canvas is moved to its edge, and counted, as a block's is.
    LoadKey("Appearance.Pos", [&](auto* object, const char* key) {
        const CTQPointReal stored = GetGuiPoint(object, key);
        const CTQPointReal pos = ClampToCanvas(stored);
        if (std::memcmp(&pos, &stored, sizeof pos) != 0)
            view.CountClampedPosition();
        SetPosValue(pos);
    });
    LoadKey("Private.Selected", [&](auto* object, const char* key) {
        if (GetGuiInt(object, key) != 0)
            view.Select(this);
    });
    LoadKey("Private.ZOrder", [&](auto* object, const char* key) { view.RecordZOrder(this, GetGuiInt(object, key)); });
    try {
        SetId(GetGuiInt(Container(), "Private.ObjID"));
    } catch (...) {
        // An object without a stored identifier keeps the one the canvas gave it.
    }
}

void CGuiObjectView::GetDescriptionTexts(std::string& title, std::string& shortText, std::string& detailedText)
{
    title = shortText = detailedText = GetGuiClass().GetName();
}

bool CGuiObjectView::GetToolTip(CTQPointReal /*point*/, int /*hitCode*/, int /*part*/, CTQString& text) const
{
    text = GetGuiClass().GetName().c_str();
    return true;
}

void CGuiObjectView::GetCommands(CTQPointReal point, int hitCode, int part, CTQDrawCommandSet& set)
{
    CObjectView::GetCommands(point, hitCode, part, set);
    set.Add(&m_locate);
}

void CGuiObjectView::UpdateCommands()
{
    CObjectView::UpdateCommands();
    m_locate.Enable(true);
}

void CGuiObjectView::ExecuteCommand(int id, CTQPointReal point, int hitCode, int part)
{
    if (id == kCmdLocate) {
        if (IPatchViewFrame* frame = PatchViewOf(*this).GetFrame())
            frame->LocateGuiObject(GetGuiClass().GetIndex());
        return;
    }
    CObjectView::ExecuteCommand(id, point, hitCode, part);
}

}  // namespace qev::editor
