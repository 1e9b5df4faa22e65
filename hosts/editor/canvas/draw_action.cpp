#include "hosts/editor/canvas/draw_action.h"

#include <algorithm>
#include <cstring>

#include "common/base/exceptions.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/editor/canvas/draw_view.h"

CTQString CTQDrawAction::LoadName(unsigned id)
{
    CTQString text;
    tqc::LoadSharedString(text, id);
    return text;
}

// ---- Link records -----------------------------------------------------------------------------

void CTQDrawAction_LinkMgmt::RecordLinksOf(const CTQDrawObject* object)
{
    for (int i = 0; i < object->LinkPinCount(); ++i) {
        const CTQLinkPin* pin = object->GetLinkPin(i);
        for (int k = 0; k < pin->LinkCount(); ++k)
            if (const auto* link = dynamic_cast<const CTQDrawLinkObject*>(pin->GetLink(k)))
                m_records.push_back(link->CreateRecord());
    }
}

void CTQDrawAction_LinkMgmt::RestoreLinks()
{
    if (m_records.empty())
        return;
    CTQDrawAutoLockView lock(m_view);
    for (std::unique_ptr<CTQLinkRecord>& record : m_records) {
        if (!record)
            continue;
        if (m_view->FindObject(record->id) != nullptr) {
            record.reset();
            continue;
        }
        std::unique_ptr<CTQDrawLinkObject> link(m_view->CreateLinkObject());
        link->CreateFromRecord(m_view, *record);
        link.release();  // the view holds it now
    }
}

// ---- Selection move ---------------------------------------------------------------------------

CTQDrawAction_SelMove::CTQDrawAction_SelMove(CTQDrawView* view, CTQPointReal delta, bool snap)
    : CTQDrawAction(view), m_delta(delta), m_snap(snap)
{
    // The stored position, which Undo puts back (SetPosValue): not GetPos,
    // which an object may give as its centre (the editor's rectangles and
    // blocks do), so that an undone move would leave it half its size away.
    for (const CTQDrawObject* object : view->GetSelection()) {
        Entry entry{object->GetId(), object->CTQDrawObject::GetPos(), {}, false};
        if (dynamic_cast<const CTQDrawLinkObject*>(object) != nullptr) {
            entry.link = true;
            for (int i = 0; i < object->DragPinCount(); ++i)
                entry.bends.push_back(object->GetDragPin(i)->GetPos());
        }
        m_entries.push_back(std::move(entry));
    }
}

void CTQDrawAction_SelMove::Undo()
{
    CTQDrawAutoLockView lock(m_view);
    for (const Entry& entry : m_entries) {
        CTQDrawObject* object = m_view->GetObject(entry.id);
        if (entry.link) {
            object->BeginUpdate(true);
            CTQDrawAutoUpdateObject bracket(object);
            for (std::size_t i = 0; i < entry.bends.size() && static_cast<int>(i) < object->DragPinCount(); ++i)
                object->GetDragPin(static_cast<int>(i))->SetPos(entry.bends[i]);
        } else {
            object->SetPosValue(entry.pos);
        }
    }
}

void CTQDrawAction_SelMove::Redo()
{
    CTQDrawAutoLockView lock(m_view);
    for (const Entry& entry : m_entries)
        m_view->GetObject(entry.id)->Move(m_delta, m_snap);
}

// ---- Handle drag ------------------------------------------------------------------------------

CTQDrawAction_PinMove::CTQDrawAction_PinMove(CTQDrawView* view, const CTQDrawTrackInfo& track)
    : CTQDrawAction(view), m_id(track.object->GetId()), m_track(track)
{
    m_track.object = nullptr;
    std::swap(m_track.start, m_track.current);
    const double zoom = view->GetZoom();
    for (CTQPointReal* p : {&m_track.start, &m_track.previous, &m_track.current})
        *p = {p->x / zoom, p->y / zoom};
}

void CTQDrawAction_PinMove::Replay()
{
    CTQDrawObject* object = m_view->GetObject(m_id);
    CTQDrawTrackInfo track = m_track;
    const double zoom = m_view->GetZoom();
    for (CTQPointReal* p : {&track.start, &track.previous, &track.current})
        *p = {p->x * zoom, p->y * zoom};
    track.object = object;
    track.cancelled = false;
    object->EndTrack(track);
    std::swap(m_track.start, m_track.current);
}

// ---- Property change --------------------------------------------------------------------------

CTQDrawAction_PropChange::CTQDrawAction_PropChange(CTQDrawView* view, const CTQProperty* property,
                                                   const CTQValue& value)
    : CTQDrawAction_LinkMgmt(view), m_value(value)
{
    // Named as the property bar names its row (and its parents' rows): by
    // caption, by id where there is none.
    for (const CTQProperty* p = property; p != nullptr; p = p->GetParent()) {
        m_path.insert(m_path.begin(), p->GetName().GetString());
        const char* shown = p->GetCaption().IsEmpty() ? p->GetName().GetString() : p->GetCaption().GetString();
        m_name.insert(0, m_name.empty() ? std::string(shown) : std::string(shown) + ".");
    }
    for (const CTQDrawObject* object : view->GetSelection()) {
        const CTQProperty* own = ResolvePath(object, m_path);
        m_entries.push_back({object->GetId(), own != nullptr ? own->GetValue() : CTQValue()});
        RecordLinksOf(object);
    }
}

CTQString CTQDrawAction_PropChange::GetName() const
{
    CTQString name = LoadName(7502);
    name += ": '";
    name += m_name.c_str();
    name += "'";
    return name;
}

CTQProperty* CTQDrawAction_PropChange::ResolvePath(const CTQDrawObject* object, const std::vector<std::string>& path)
{
    if (path.empty())
        return nullptr;
    CTQProperty* current = object->FindProperty(path.front().c_str());
    for (std::size_t i = 1; i < path.size() && current != nullptr; ++i) {
        CTQProperty* next = nullptr;
        for (CTQProperty* child : current->GetChildren().GetProperties())
            if (std::strcmp(child->GetName(), path[i].c_str()) == 0) {
                next = child;
                break;
            }
        current = next;
    }
    return current;
}

void CTQDrawAction_PropChange::Apply(bool undo)
{
    CTQDrawAutoLockView lock(m_view);
    for (const Entry& entry : m_entries)
        if (CTQProperty* property = ResolvePath(m_view->GetObject(entry.id), m_path))
            property->SetValue(undo ? entry.value : m_value, nullptr);
}

void CTQDrawAction_PropChange::Undo() { Apply(true); }

void CTQDrawAction_PropChange::Redo() { Apply(false); }

// ---- Added link -------------------------------------------------------------------------------

CTQDrawAction_AddLink::CTQDrawAction_AddLink(CTQDrawView* view, const CTQDrawLinkObject* link)
    : CTQDrawAction_LinkMgmt(view)
{
    m_records.push_back(link->CreateRecord());
}

void CTQDrawAction_AddLink::Undo()
{
    CTQDrawAutoLockView lock(m_view, true);
    for (std::unique_ptr<CTQLinkRecord>& record : m_records) {
        if (!record)
            continue;
        auto* link = dynamic_cast<CTQDrawLinkObject*>(m_view->GetObject(record->id));
        if (link == nullptr)
            throw CTQCastException();
        record = link->CreateRecord();
        m_view->RemoveObject(link);
        delete link;
    }
}

// ---- Stacking order ---------------------------------------------------------------------------

CTQDrawAction_ChangeZOrders::CTQDrawAction_ChangeZOrders(CTQDrawView* view) : CTQDrawAction(view)
{
    const std::vector<CTQDrawObject*>& objects = view->GetObjects();
    for (std::size_t i = 0; i < objects.size(); ++i)
        m_entries.push_back({objects[i]->GetId(), static_cast<int>(i), static_cast<int>(i)});
}

void CTQDrawAction_ChangeZOrders::RecordNewOrder()
{
    for (Entry& entry : m_entries)
        if (const CTQDrawObject* object = m_view->FindObject(entry.id))
            entry.newIndex = m_view->IndexOfObject(object);
}

void CTQDrawAction_ChangeZOrders::Apply(bool undo)
{
    for (const Entry& entry : m_entries) {
        CTQDrawObject* object = m_view->GetObject(entry.id);
        object->BeginUpdate(false);
        CTQDrawAutoUpdateObject bracket(object);
        m_view->RecordZOrder(object, undo ? entry.oldIndex : entry.newIndex);
    }
    m_view->ApplyZOrderChanges(0);
}

// ---- Per-object values ------------------------------------------------------------------------

template <typename T>
void CTQDrawAction_PerObject<T>::Apply(bool undo)
{
    CTQDrawAutoLockView lock(m_view);
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        CTQDrawObject* object = m_view->GetObject(m_ids[i]);
        object->BeginUpdate(true);
        CTQDrawAutoUpdateObject bracket(object);
        Set(object, undo ? m_old[i] : m_new[i]);
    }
}

template class CTQDrawAction_PerObject<CTQPointReal>;
template class CTQDrawAction_PerObject<CTQValue>;

void CTQDrawAction_NamedProperty::AddValue(const CTQDrawObject* object, const CTQValue& value)
{
    const CTQProperty* property = object->FindProperty(m_property);
    Append(object, value, property != nullptr ? property->GetValue() : CTQValue());
}

void CTQDrawAction_NamedProperty::Set(CTQDrawObject* object, const CTQValue& value)
{
    if (CTQProperty* property = object->FindProperty(m_property))
        property->SetValue(value, nullptr);
}

// ---- Bends ------------------------------------------------------------------------------------

void CTQDrawAction_AddLinkPin::RemoveBend()
{
    CTQDrawObject* link = m_view->GetObject(m_id);
    link->BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(link);
    m_pos = link->GetDragPin(m_index)->GetPos();
    link->RemoveDragPin(m_index);
}

void CTQDrawAction_AddLinkPin::InsertBend()
{
    CTQDrawObject* link = m_view->GetObject(m_id);
    link->BeginUpdate(true);
    CTQDrawAutoUpdateObject bracket(link);
    link->InsertDragPin(m_index, 0, m_pos);
}

// ---- History ----------------------------------------------------------------------------------

void CTQDrawEditingHistory::AddAction(CTQDrawAction* action, bool markModified)
{
    for (CTQDrawAction* undone : m_redoList)
        delete undone;
    m_redoList.clear();
    action->m_serial = m_nextSerial++;
    m_undoList.push_front(action);
    if (markModified)
        m_view->SetModifiedFlag(true);
    while (m_maxUndo > 0 && static_cast<int>(m_undoList.size()) > m_maxUndo) {
        delete m_undoList.back();
        m_undoList.pop_back();
    }
}

void CTQDrawEditingHistory::UpdateModified()
{
    m_view->SetModifiedFlag(m_forceModified || FrontSerial() != m_savePoint);
}

void CTQDrawEditingHistory::Step(std::list<CTQDrawAction*>& from, std::list<CTQDrawAction*>& to, bool& mark,
                                 bool undo)
{
    mark = true;
    CTQDrawAction* action = from.front();
    try {
        if (undo)
            action->Undo();
        else
            action->Redo();
    } catch (...) {
        // The failed action leaves the history; what it did before failing is
        // not known, so the document counts as modified until the next save.
        from.pop_front();
        delete action;
        mark = false;
        MarkModified();
        throw;
    }
    from.pop_front();
    to.push_front(action);
    UpdateModified();
    mark = false;
}

void CTQDrawEditingHistory::Undo() { Step(m_undoList, m_redoList, m_undoing, true); }

void CTQDrawEditingHistory::Redo() { Step(m_redoList, m_undoList, m_redoing, false); }

void CTQDrawEditingHistory::MarkSaved()
{
    m_forceModified = false;
    m_view->SetModifiedFlag(false);
    m_savePoint = FrontSerial();
}

void CTQDrawEditingHistory::MarkModified()
{
    m_forceModified = true;
    m_view->SetModifiedFlag(true);
}

void CTQDrawEditingHistory::Clear()
{
    for (CTQDrawAction* action : m_undoList)
        delete action;
    for (CTQDrawAction* action : m_redoList)
        delete action;
    m_undoList.clear();
    m_redoList.clear();
    m_savePoint = 0;
}

void CTQDrawEditingHistory::GetUndoNames(std::list<CTQString>& names) const
{
    names.clear();
    for (const CTQDrawAction* action : m_undoList)
        names.push_back(action->GetName());
}

void CTQDrawEditingHistory::GetRedoNames(std::list<CTQString>& names) const
{
    names.clear();
    for (const CTQDrawAction* action : m_redoList)
        names.push_back(action->GetName());
}
