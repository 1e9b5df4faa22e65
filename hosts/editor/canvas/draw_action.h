#pragma once
// Undoable editing: every edit of a draw view is an action that can undo and
// redo itself, kept in the view's history. Actions name objects by identifier
// and look them up when they run, so objects deleted and made again in between
// are found again. The history drives the document's modified flag through a
// save point.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "hosts/controls/model/value.h"
#include "hosts/editor/canvas/draw_link.h"

class CTQDrawView;

class CTQDrawAction {
 public:
    explicit CTQDrawAction(CTQDrawView* view) : m_view(view) {}
    virtual ~CTQDrawAction() = default;
    CTQDrawAction(const CTQDrawAction&) = delete;
    CTQDrawAction& operator=(const CTQDrawAction&) = delete;
    // The text of the Undo and Redo items; CTQLogicException "String resource not found".
    virtual CTQString GetName() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // The history's number for the action, never reused.
    unsigned long GetSerial() const noexcept { return m_serial; }

 protected:
    static CTQString LoadName(unsigned id);
    CTQDrawView* m_view;

 private:
    friend class CTQDrawEditingHistory;
    unsigned long m_serial = 0;
};

// An action that keeps the records of links so that it can make them again.
class CTQDrawAction_LinkMgmt : public CTQDrawAction {
 public:
    using CTQDrawAction::CTQDrawAction;
    // Records every link attached to a link pin of the object.
    void RecordLinksOf(const CTQDrawObject* object);
    // Makes again every recorded link the view does not hold.
    void RestoreLinks();

 protected:
    std::vector<std::unique_ptr<CTQLinkRecord>> m_records;
};

// The selection moved by a delta (drag or arrow key).
class CTQDrawAction_SelMove : public CTQDrawAction {
 public:
    CTQDrawAction_SelMove(CTQDrawView* view, CTQPointReal delta, bool snap);
    CTQString GetName() const override { return LoadName(7500); }
    void Undo() override;
    void Redo() override;

 private:
    struct Entry {
        int id;
        CTQPointReal pos;
        std::vector<CTQPointReal> bends;
        bool link;
    };
    CTQPointReal m_delta;
    bool m_snap;
    std::vector<Entry> m_entries;
};

// A handle drag, replayed from its tracking record. The points are kept in
// document units, so a replay after a zoom change moves the handle as far as
// the drag did.
class CTQDrawAction_PinMove : public CTQDrawAction {
 public:
    CTQDrawAction_PinMove(CTQDrawView* view, const CTQDrawTrackInfo& track);
    CTQString GetName() const override { return LoadName(7501); }
    void Undo() override { Replay(); }
    void Redo() override { Replay(); }

 private:
    void Replay();
    int m_id;
    CTQDrawTrackInfo m_track;
};

// One property edited on every selected object.
class CTQDrawAction_PropChange : public CTQDrawAction_LinkMgmt {
 public:
    CTQDrawAction_PropChange(CTQDrawView* view, const CTQProperty* property, const CTQValue& value);
    CTQString GetName() const override;
    void Undo() override;
    void Redo() override;
    // The property at the path on the object: the first name among its own
    // properties, each further name among the sub-properties; null when missing.
    static CTQProperty* ResolvePath(const CTQDrawObject* object, const std::vector<std::string>& path);

 private:
    struct Entry {
        int id;
        CTQValue value;
    };
    void Apply(bool undo);
    std::string m_name;
    std::vector<std::string> m_path;
    CTQValue m_value;
    std::vector<Entry> m_entries;
};

// A link drawn by the user.
class CTQDrawAction_AddLink : public CTQDrawAction_LinkMgmt {
 public:
    CTQDrawAction_AddLink(CTQDrawView* view, const CTQDrawLinkObject* link);
    CTQString GetName() const override { return LoadName(7503); }
    void Undo() override;
    void Redo() override { RestoreLinks(); }
};

// The stacking order before and after a change.
class CTQDrawAction_ChangeZOrders : public CTQDrawAction {
 public:
    explicit CTQDrawAction_ChangeZOrders(CTQDrawView* view);
    void RecordNewOrder();
    CTQString GetName() const override { return LoadName(7504); }
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }

 private:
    struct Entry {
        int id;
        int oldIndex;
        int newIndex;
    };
    void Apply(bool undo);
    std::vector<Entry> m_entries;
};

// Per object a new and an old value: positions (alignment), orientations and sizes.
template <typename T>
class CTQDrawAction_PerObject : public CTQDrawAction {
 public:
    using CTQDrawAction::CTQDrawAction;
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }
    int Count() const noexcept { return static_cast<int>(m_ids.size()); }

 protected:
    virtual void Set(CTQDrawObject* object, const T& value) = 0;
    void Append(const CTQDrawObject* object, const T& newValue, const T& oldValue)
    {
        m_ids.push_back(object->GetId());
        m_new.push_back(newValue);
        m_old.push_back(oldValue);
    }

 private:
    void Apply(bool undo);
    std::vector<int> m_ids;
    std::vector<T> m_new;
    std::vector<T> m_old;
};

class CTQDrawAction_AlignObjects : public CTQDrawAction_PerObject<CTQPointReal> {
 public:
    using CTQDrawAction_PerObject::CTQDrawAction_PerObject;
    // The positions are stored ones (SetPosValue), as the old one recorded here.
    void Add(const CTQDrawObject* object, CTQPointReal newPos)
    {
        Append(object, newPos, object->CTQDrawObject::GetPos());
    }
    CTQString GetName() const override { return LoadName(7508); }

 protected:
    void Set(CTQDrawObject* object, const CTQPointReal& value) override { object->SetPosValue(value); }
};

// One named property of every object: "Appearance.Orientation" (an integer) or "Appearance.Size".
class CTQDrawAction_NamedProperty : public CTQDrawAction_PerObject<CTQValue> {
 public:
    CTQDrawAction_NamedProperty(CTQDrawView* view, const char* name, unsigned nameId)
        : CTQDrawAction_PerObject(view), m_property(name), m_nameId(nameId)
    {
    }
    CTQString GetName() const override { return LoadName(m_nameId); }

 protected:
    void AddValue(const CTQDrawObject* object, const CTQValue& value);
    void Set(CTQDrawObject* object, const CTQValue& value) override;

 private:
    const char* m_property;
    unsigned m_nameId;
};

class CTQDrawAction_ChangeOrientations : public CTQDrawAction_NamedProperty {
 public:
    explicit CTQDrawAction_ChangeOrientations(CTQDrawView* view)
        : CTQDrawAction_NamedProperty(view, "Appearance.Orientation", 7505)
    {
    }
    void Add(const CTQDrawObject* object, int orientation) { AddValue(object, CTQValue(static_cast<long>(orientation))); }
};

class CTQDrawAction_ResizeObjects : public CTQDrawAction_NamedProperty {
 public:
    explicit CTQDrawAction_ResizeObjects(CTQDrawView* view) : CTQDrawAction_NamedProperty(view, "Appearance.Size", 7509) {}
    void Add(const CTQDrawObject* object, CTQSizeReal size) { AddValue(object, CTQValue(size)); }
};

// A bend of a link added (undo removes it) or removed (undo inserts it again).
class CTQDrawAction_AddLinkPin : public CTQDrawAction {
 public:
    CTQDrawAction_AddLinkPin(CTQDrawView* view, const CTQDrawLinkObject* link, int index, CTQPointReal pos)
        : CTQDrawAction(view), m_id(link->GetId()), m_index(index), m_pos(pos)
    {
    }
    CTQString GetName() const override { return LoadName(7506); }
    void Undo() override { RemoveBend(); }
    void Redo() override { InsertBend(); }

 protected:
    void RemoveBend();
    void InsertBend();

 private:
    int m_id;
    int m_index;
    CTQPointReal m_pos;
};

class CTQDrawAction_RemoveLinkPin : public CTQDrawAction_AddLinkPin {
 public:
    using CTQDrawAction_AddLinkPin::CTQDrawAction_AddLinkPin;
    CTQString GetName() const override { return LoadName(7507); }
    void Undo() override { InsertBend(); }
    void Redo() override { RemoveBend(); }
};

// The undo and redo lists of a view and the save point.
class CTQDrawEditingHistory {
 public:
    explicit CTQDrawEditingHistory(CTQDrawView* view) : m_view(view) {}
    ~CTQDrawEditingHistory() { Clear(); }
    CTQDrawEditingHistory(const CTQDrawEditingHistory&) = delete;
    CTQDrawEditingHistory& operator=(const CTQDrawEditingHistory&) = delete;

    // Ends the redo branch, puts the action in front; with markModified the document becomes modified.
    void AddAction(CTQDrawAction* action, bool markModified);
    bool CanUndo() const noexcept { return !m_undoList.empty() && !m_undoing && !m_redoing; }
    bool CanRedo() const noexcept { return !m_redoList.empty() && !m_undoing && !m_redoing; }
    // An action that throws is deleted, the document stays modified until the
    // next save, and the exception goes on to the caller.
    void Undo();
    void Redo();
    void MarkSaved();
    void MarkModified();
    void Clear();
    CTQDrawAction* GetNextUndo() const { return m_undoList.front(); }
    CTQDrawAction* GetNextRedo() const { return m_redoList.front(); }
    bool IsUndoing() const noexcept { return m_undoing; }
    bool IsRedoing() const noexcept { return m_redoing; }
    void GetUndoNames(std::list<CTQString>& names) const;
    void GetRedoNames(std::list<CTQString>& names) const;
    void SetMaxUndo(int max) noexcept { m_maxUndo = max; }
    int UndoCount() const noexcept { return static_cast<int>(m_undoList.size()); }
    int RedoCount() const noexcept { return static_cast<int>(m_redoList.size()); }

 private:
    void Step(std::list<CTQDrawAction*>& from, std::list<CTQDrawAction*>& to, bool& mark, bool undo);
    unsigned long FrontSerial() const noexcept { return m_undoList.empty() ? 0 : m_undoList.front()->GetSerial(); }
    void UpdateModified();

    CTQDrawView* m_view;
    int m_maxUndo = 0;
    std::list<CTQDrawAction*> m_undoList;
    std::list<CTQDrawAction*> m_redoList;
    // The serial of the undo front at the last save (0: the empty list).
    unsigned long m_savePoint = 0;
    unsigned long m_nextSerial = 1;
    bool m_forceModified = false;
    bool m_undoing = false;
    bool m_redoing = false;
};
