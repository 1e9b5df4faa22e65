#include "hosts/editor/views/editing_actions.h"

#include <algorithm>

#include "common/base/exceptions.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/views/block_view.h"
#include "hosts/editor/views/gui_object_view.h"
#include "hosts/editor/views/patch_view.h"
#include "qev/IBlock.h"

namespace qev::editor {

namespace {

// The object as the class the action needs; CTQCastException otherwise.
template <class T, class U>
T& CastOrThrow(U* object)
{
    auto* cast = dynamic_cast<T*>(object);
    if (cast == nullptr)
        throw CTQCastException();
    return *cast;
}

CPatchView& AsPatchView(CTQDrawView* view) { return CastOrThrow<CPatchView>(view); }

// The objects of the identifiers, each selected, the selection emptied first.
std::vector<CTQDrawObject*> SelectByIds(CPatchView& view, const std::vector<int>& ids)
{
    view.DeselectAll();
    std::vector<CTQDrawObject*> objects;
    objects.reserve(ids.size());
    for (const int id : ids) {
        CTQDrawObject* object = view.GetObject(id);
        objects.push_back(object);
        view.Select(object);
    }
    return objects;
}

// The objects and every link attached to them: the text of a deletion
// carries the links with their layout and identifiers.
std::vector<CTQDrawObject*> WithLinks(const std::vector<CTQDrawObject*>& objects)
{
    std::vector<CTQDrawObject*> all = objects;
    const auto add = [&all](CTQDrawObject* object) {
        if (std::find(all.begin(), all.end(), object) == all.end())
            all.push_back(object);
    };
    for (const CTQDrawObject* object : objects)
        for (int i = 0; i < object->LinkPinCount(); ++i) {
            const CTQLinkPin* pin = object->GetLinkPin(i);
            for (int k = 0; k < pin->LinkCount(); ++k)
                if (auto* link = dynamic_cast<CTQDrawLinkObject*>(pin->GetLink(k)))
                    add(link);
        }
    return all;
}

// The objects of a text made again where they were, with their identifiers.
void Insert(CPatchView& view, const std::string& text)
{
    if (!view.PasteText(text, {0, 0}, true, true))
        throw CTQLogicException("the objects could not be made again");
}

}  // namespace

CTQString LoadEditorName(unsigned id)
{
    const char* text = FindEditorString(id);
    if (text == nullptr)
        throw CTQLogicException("String resource not found");
    return CTQString(text);
}

// ---- Added objects ----------------------------------------------------------------------------

CTQDrawAction_AddObject::CTQDrawAction_AddObject(CTQDrawView* view, const CTQDrawObject* object)
    : CTQDrawAction(view), m_id(object->GetId())
{
    AsPatchView(view);
}

CPatchView& CTQDrawAction_AddObject::PatchView() const { return AsPatchView(m_view); }

void CTQDrawAction_AddObject::Undo()
{
    CPatchView& view = PatchView();
    CTQDrawObject* object = view.GetObject(m_id);
    m_text = view.CopySelectionToText({object});
    CTQDrawAutoLockView lock(&view);
    if (object->IsSelected())
        view.Deselect(object);
    view.RemoveObject(object);
    delete object;
}

void CTQDrawAction_AddObject::Redo() { Insert(PatchView(), m_text); }

CTQDrawAction_AddBlock::CTQDrawAction_AddBlock(CTQDrawView* view, const CBlockView* block)
    : CTQDrawAction_AddObject(view, block)
{
    const Qev::IBlock* kernel = block->KernelBlock();
    const Qev::IObjectClass* type = kernel != nullptr ? kernel->GetClass() : nullptr;
    if (type != nullptr && type->GetName() != nullptr)
        m_className = type->GetName();
}

namespace {

// The editor's string with the name in place of its "%s".
CTQString NameWith(unsigned id, const std::string& inserted)
{
    const CTQString format = LoadEditorName(id);
    std::string name(format.GetString());
    const auto at = name.find("%s");
    if (at != std::string::npos)
        name.replace(at, 2, inserted);
    return CTQString(name.c_str());
}

}  // namespace

CTQString CTQDrawAction_AddBlock::GetName() const { return NameWith(10712, m_className); }

CTQDrawAction_AddGuiObject::CTQDrawAction_AddGuiObject(CTQDrawView* view, const CGuiObjectView* object)
    : CTQDrawAction_AddObject(view, object), m_className(object->GetGuiClass().GetName())
{
}

CTQString CTQDrawAction_AddGuiObject::GetName() const { return NameWith(10714, m_className); }

// ---- Delete -----------------------------------------------------------------------------------

CTQDrawAction_Delete::CTQDrawAction_Delete(CTQDrawView* view, const std::vector<CTQDrawObject*>& objects)
    : CTQDrawAction_LinkMgmt(view)
{
    CPatchView& patch = AsPatchView(view);
    for (CTQDrawObject* object : objects) {
        m_ids.push_back(object->GetId());
        RecordLinksOf(object);
    }
    m_text = patch.CopySelectionToText(WithLinks(objects), true);
}

void CTQDrawAction_Delete::Undo()
{
    Insert(AsPatchView(m_view), m_text);
    RestoreLinks();
}

void CTQDrawAction_Delete::Redo()
{
    CPatchView& view = AsPatchView(m_view);
    CTQDrawAutoLockView lock(&view);
    m_records.clear();
    const std::vector<CTQDrawObject*> objects = SelectByIds(view, m_ids);
    for (CTQDrawObject* object : objects)
        RecordLinksOf(object);
    m_text = view.CopySelectionToText(WithLinks(objects), true);
    view.DeleteSelection();
}

// ---- Export of a parameter ------------------------------------------------------------------

namespace {

CBlockView& AsBlockView(CTQDrawObject* object) { return CastOrThrow<CBlockView>(object); }

}  // namespace

CTQDrawAction_ExportParam::CTQDrawAction_ExportParam(CTQDrawView* view, std::string parameter, bool exported)
    : CTQDrawAction_LinkMgmt(view), m_parameter(std::move(parameter)), m_export(exported)
{
    AsPatchView(view);
    for (CTQDrawObject* object : view->GetSelection()) {
        CBlockView& block = AsBlockView(object);
        m_ids.push_back(block.GetId());
        m_before.push_back(block.IsParameterExported(m_parameter));
        if (!m_export)
            RecordLinksOf(&block);
    }
}

void CTQDrawAction_ExportParam::Undo()
{
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        AsBlockView(m_view->GetObject(m_ids[i])).SetParameterExported(m_parameter, m_before[i]);
    if (!m_export)
        RestoreLinks();
}

void CTQDrawAction_ExportParam::Redo()
{
    for (const int id : m_ids)
        AsBlockView(m_view->GetObject(id)).SetParameterExported(m_parameter, m_export);
}

// ---- Paste ------------------------------------------------------------------------------------

CTQDrawAction_Paste::CTQDrawAction_Paste(CTQDrawView* view, const std::vector<CTQDrawObject*>& objects)
    : CTQDrawAction(view)
{
    AsPatchView(view);
    for (const CTQDrawObject* object : objects)
        m_ids.push_back(object->GetId());
}

void CTQDrawAction_Paste::Undo()
{
    CPatchView& view = AsPatchView(m_view);
    CTQDrawAutoLockView lock(&view);
    m_text = view.CopySelectionToText(SelectByIds(view, m_ids));
    view.DeleteSelection();
}

void CTQDrawAction_Paste::Redo() { Insert(AsPatchView(m_view), m_text); }

// ---- Runtime changes --------------------------------------------------------------------------

CTQDrawAction_PatchRuntimeChanges::CTQDrawAction_PatchRuntimeChanges(CTQDrawView* view)
    : CTQDrawAction(view), m_text(AsPatchView(view).CopyPatchToText())
{
}

void CTQDrawAction_PatchRuntimeChanges::Swap()
{
    CPatchView& view = AsPatchView(m_view);
    CTQDrawAutoLockView lock(&view);
    std::string now = view.CopyPatchToText();
    view.ClearPatch();
    Insert(view, m_text);
    view.DeselectAll();
    m_text = std::move(now);
}

}  // namespace qev::editor
