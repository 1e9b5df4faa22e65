#pragma once
// The property model: what every property grid of the editor and the controls
// shows and edits.
//
// CTQPropertyHandler   a listener: told when a property's value, attributes,
//                      enabled state, selector or selection change, or when it
//                      asks for its command to run.
// CTQProperty          the base of every property kind: a named value of a
//                      fixed type with a caption, a description, state flags,
//                      an optional parent, sub-properties and listeners. It is
//                      a listener itself, so that a parent hears its parts.
// CTQPropertyCategory  a named group that top-level properties point to.
// CTQPropertySet       an ordered list of top-level properties found by name.
//
// Ownership: sets and handlers hold raw pointers and own nothing. A
// sub-property is listed in its parent's sub-property set and has its parent
// as a handler for its whole life; it must go before its parent. DeleteTree of
// a root deletes the tree, DeleteWithProperties a heap set and its properties.
// Parts (the part flag) belong to the structure of their parent: the parent
// makes, clones and deletes them, and their value is derived from the parent's.
//
// Setters name one handler to leave out of the notification, usually the
// caller itself. Failures are exceptions of the common library: a refused
// value, a duplicate or missing name and a detach of a stranger are
// CTQLogicException without a message; an index out of range is
// CTQIndexException. Everything runs on the thread of the windows that show
// the properties; nothing is locked.
#include <cstdint>
#include <list>
#include <vector>

#include "common/base/export.h"
#include "common/text/tq_string.h"
#include "hosts/controls/model/value.h"

class CTQProperty;
class CTQPropertyCategory;
class CTQPropertySet;
class CTQXmlSettings;

// Where a new property goes: under a parent (a part of it or not), or at the
// top level with a category and, when given, into a set.
struct CTQPropertyPlace {
    static CTQPropertyPlace Under(CTQProperty* parent, bool part) noexcept
    {
        return {true, parent, part, nullptr, nullptr};
    }
    static CTQPropertyPlace In(CTQPropertyCategory* category, CTQPropertySet* set) noexcept
    {
        return {false, nullptr, false, category, set};
    }

    bool sub;
    CTQProperty* parent;
    bool part;
    CTQPropertyCategory* category;
    CTQPropertySet* set;
};

class QEV_EXPORT CTQPropertyHandler {
 public:
    CTQPropertyHandler() = default;
    CTQPropertyHandler(const CTQPropertyHandler&) = delete;
    CTQPropertyHandler& operator=(const CTQPropertyHandler&) = delete;
    // Stops listening to every property (DetachAll).
    virtual ~CTQPropertyHandler();

    // The notifications; all empty here.
    virtual void OnChangedProperty(CTQProperty* property, const CTQValue& previous);
    virtual void OnChangedPropertySelector(const CTQProperty* property);
    virtual void OnChangedPropertyAttributes(CTQProperty* property);
    virtual void OnPropertySelect(const CTQProperty* property);
    virtual void OnPropertyEnable(const CTQProperty* property);
    virtual void OnPropertyCommand(CTQProperty* property);

    // Listens to the property (twice when attached twice).
    void Attach(CTQProperty* property);
    // Stops listening once; CTQLogicException when not listening to it.
    void Detach(CTQProperty* property);
    void DetachAll() noexcept;
    // The properties listened to, in attach order.
    const std::list<CTQProperty*>& GetAttachedProperties() const noexcept { return m_properties; }

 private:
    friend class CTQProperty;
    std::list<CTQProperty*> m_properties;
};

class QEV_EXPORT CTQPropertyCategory {
 public:
    // Null texts are empty.
    CTQPropertyCategory(const char* name, const char* description, bool sorted);
    virtual ~CTQPropertyCategory();

    const CTQString& GetName() const noexcept { return m_name; }
    const CTQString& GetDescription() const noexcept { return m_description; }
    // The category's properties are shown sorted when the control sorts.
    bool IsSorted() const noexcept { return m_sorted; }

 private:
    CTQString m_name;
    CTQString m_description;
    bool m_sorted;
};

// Names are compared byte by byte, case-sensitive.
class QEV_EXPORT CTQPropertySet {
 public:
    // Null texts are empty; nothing in the model reads them.
    explicit CTQPropertySet(const char* name = nullptr, const char* caption = nullptr,
                            const char* description = nullptr);
    CTQPropertySet(const CTQPropertySet&) = delete;
    // Shares the other's properties (the pointers are copied) and copies its texts.
    CTQPropertySet& operator=(const CTQPropertySet& other);
    // Frees the list; the properties stay.
    virtual ~CTQPropertySet();

    // Appends; CTQLogicException when the set has a property of that name.
    void Add(CTQProperty* property);
    int GetCount() const noexcept { return static_cast<int>(m_properties.size()); }
    // CTQIndexException(index, 0, count - 1) out of range.
    CTQProperty* GetProperty(unsigned index) const;
    CTQProperty* GetProperty(int index) const { return GetProperty(static_cast<unsigned>(index)); }
    // CTQLogicException when there is none.
    CTQProperty* GetProperty(const char* name) const;
    CTQProperty* Find(const char* name) const noexcept;
    int IndexOf(const char* name) const noexcept;
    // Takes the property out of the list (not deleted); CTQLogicException when none.
    void Remove(const char* name);
    void RemoveAll() noexcept;

    // A new heap set with the same texts and a clone of every property.
    CTQPropertySet* Clone() const;
    // CopyValueFrom of the other's property i into property i, for every index of
    // this set; CTQIndexException when the other set is shorter.
    void CopyValuesFrom(const CTQPropertySet& other);
    // DeleteTree of every property, last first, then deletes this heap set.
    void DeleteWithProperties();
    // Attaches the handler to every property and every sub-property, from the
    // last index to the first, each property before its sub-properties.
    void AttachHandler(CTQPropertyHandler* handler);

    const CTQString& GetName() const noexcept { return m_name; }
    const CTQString& GetCaption() const noexcept { return m_caption; }
    const CTQString& GetDescription() const noexcept { return m_description; }
    const std::vector<CTQProperty*>& GetProperties() const noexcept { return m_properties; }

 private:
    friend class CTQProperty;
    // Takes the entry of that very property out, if the list has it.
    void Forget(const CTQProperty* property) noexcept;

    std::vector<CTQProperty*> m_properties;
    CTQString m_name;
    CTQString m_caption;
    CTQString m_description;
};

class QEV_EXPORT CTQProperty : public CTQPropertyHandler {
 public:
    // The kind codes the property control switches on.
    enum EKind : std::int32_t {
        pkInteger = 0,
        pkLongInteger = 1,
        pkReal = 2,
        pkBoolean = 3,
        pkString = 4,
        pkFile = 5,
        pkFolder = 6,
        pkEnum = 7,
        pkTrigger = 8,
        pkColor = 10,
        pkDateTime = 11,
        pkDateTimeSpan = 12,
        pkAccelerator = 14,
        pkComposite = 15,
        pkFont = 16,
        pkPointReal = 19,
        pkSizeReal = 20,
        pkMatrixReal = 21,
        pkMatrixInt = 22,
    };

    // Leaves the parent's sub-property set, its owning set (when that still
    // lists it) and every handler. Sub-properties are not deleted here.
    ~CTQProperty() override;

    // ---- Value ------------------------------------------------------------------------
    // Sets the value from any value that converts to the property's type; a null
    // value makes it null without validation. A value that does not convert, that
    // Validate refuses, or whose parts cannot show it is refused before anyone is
    // told, and the property keeps its value and parts. Then every handler but
    // `except` gets OnChangedProperty with the previous value, and the parent
    // OnChildValueChanged. A trigger keeps its empty value and only notifies.
    virtual void SetValue(const CTQValue& value, CTQPropertyHandler* except);
    // The value of the other and, one level down, of its sub-properties that are
    // not parts (by index).
    void CopyValueFrom(const CTQProperty& other);

    // ---- Tree -------------------------------------------------------------------------
    // A new property of the same kind, as a sub-property of `parent` or in `set`,
    // with the same texts, value, kind attributes and sub-properties (not parts);
    // it starts enabled, without selector, and nobody but its parent listens.
    virtual CTQProperty* Clone(CTQProperty* parent) const = 0;
    virtual CTQProperty* Clone(CTQPropertySet* set) const = 0;
    // Clones every sub-property that is not a part under `target`; returns the
    // sub-property count.
    virtual int CloneChildren(CTQProperty* target) const;
    // Deletes the sub-properties that are not parts (last first, each its tree),
    // then this heap property.
    virtual void DeleteTree();

    // ---- Kind behaviour ---------------------------------------------------------------
    // The description; kinds add their limits.
    virtual CTQString GetInfoText() const;
    // Sets the parts from the value (kinds with parts).
    virtual void UpdateParts();
    // Runs on the parent after each SetValue of a sub-property.
    virtual void OnChildValueChanged();
    // Throws CTQLogicException for a value (of the property's type, not null)
    // that the kind does not accept.
    virtual void Validate(const CTQValue& value) const;

    // ---- Stored form ------------------------------------------------------------------
    // Writes the value under `key` as a value named after the property ("Null"
    // for a null value; nothing for a part or a trigger), then every
    // sub-property under key\name.
    virtual void Save(CTQXmlSettings& store, const char* key) const;
    // Reads the value back ("Null" makes it null in place, telling nobody; any
    // other value goes through SetValue), then every sub-property; a
    // sub-property that fails to load is skipped. A failure of the property's
    // own value is thrown.
    virtual void Load(CTQXmlSettings& store, const char* key);

    // ---- State --------------------------------------------------------------------------
    void SetEnabled(bool enabled, CTQPropertyHandler* except);
    void SetSelectable(bool selectable, CTQPropertyHandler* except);
    void SetSelectorEnabled(bool enabled, CTQPropertyHandler* except);
    void SetSelected(bool selected, CTQPropertyHandler* except);
    // OnPropertyEnable to the handlers and, down the tree, to those of every
    // sub-property; returns the sub-property count.
    int NotifyEnable(CTQPropertyHandler* except);
    void NotifyCommand(CTQPropertyHandler* except);
    // Takes the first entry of the handler out; nothing when absent.
    void RemoveHandler(CTQPropertyHandler* handler) noexcept;
    // Records the owning set without touching any list (null clears it).
    void SetOwnerSet(CTQPropertySet* set) noexcept { m_ownerSet = set; }

    // ---- Accessors ----------------------------------------------------------------------
    EKind GetKind() const noexcept { return m_kind; }
    const CTQString& GetName() const noexcept { return m_name; }
    const CTQString& GetCaption() const noexcept { return m_caption; }
    const CTQString& GetDescription() const noexcept { return m_description; }
    const CTQValue& GetValue() const noexcept { return m_value; }
    CTQProperty* GetParent() const noexcept { return m_parent; }
    CTQPropertyCategory* GetCategory() const noexcept { return m_category; }
    CTQPropertySet* GetOwnerSet() const noexcept { return m_ownerSet; }
    CTQPropertySet& GetChildren() noexcept { return m_children; }
    const CTQPropertySet& GetChildren() const noexcept { return m_children; }
    bool HasChildren() const noexcept { return m_children.GetCount() != 0; }
    // CTQLogicException when no sub-property has the name.
    CTQProperty* GetChild(const char* name) const { return m_children.GetProperty(name); }
    bool IsPart() const noexcept { return m_part; }
    bool IsSelectable() const noexcept { return m_selectorShown; }
    bool IsSelectorEnabled() const noexcept { return m_selectorEnabled; }
    bool IsSelected() const noexcept { return m_selectorShown && m_selected; }
    // Its own flag and that of every ancestor.
    bool IsEnabled() const noexcept;
    const std::list<CTQPropertyHandler*>& GetHandlers() const noexcept { return m_handlers; }

 protected:
    // A sub-property of `parent` (not null: CTQLogicException), listed in its
    // sub-property set and listened to by it.
    CTQProperty(EKind kind, const char* name, const char* caption, const char* description, CTQProperty* parent,
                const CTQValue& value, bool part);
    // A top-level property, added to `set` when one is given.
    CTQProperty(EKind kind, const char* name, const char* caption, const char* description,
                CTQPropertyCategory* category, const CTQValue& value, CTQPropertySet* set);
    // One of the two, as the place says.
    CTQProperty(EKind kind, const char* name, const char* caption, const char* description,
                const CTQPropertyPlace& place, const CTQValue& value);

    // The kind's own stored form of a value that is not null (the property is
    // not a part): written under the property's name, and read back as a value
    // for SetValue. Here: the value's text form as a "String" value.
    virtual void SaveValue(CTQXmlSettings& store, const char* key) const;
    virtual CTQValue LoadValue(CTQXmlSettings& store, const char* key) const;
    // Copies the kind's attributes into a new clone of the same kind.
    virtual void CopyAttributesTo(CTQProperty& copy) const;
    // Completes a new clone: the kind's attributes and the sub-properties; a
    // failure deletes the clone.
    CTQProperty* FinishClone(CTQProperty* copy) const;

    // OnChangedPropertyAttributes to every handler (the kinds' attribute setters).
    void NotifyAttributes();
    // Calls `notify` for every handler but `except`, in attach order; a handler
    // that a notification detached is not called any more.
    template <class Notify>
    void NotifyHandlers(CTQPropertyHandler* except, Notify notify);

    // The value as it is stored, for kinds that set it without SetValue (the
    // null of Load) and for clones.
    CTQValue& ValueInPlace() noexcept { return m_value; }

 private:
    friend class CTQPropertyHandler;

    EKind m_kind;
    CTQPropertyCategory* m_category = nullptr;
    CTQProperty* m_parent = nullptr;
    CTQPropertySet* m_ownerSet = nullptr;
    CTQPropertySet m_children;
    CTQString m_name;
    CTQString m_caption;
    CTQString m_description;
    bool m_enabled = true;
    bool m_selectorShown = false;
    bool m_selectorEnabled = true;
    bool m_selected = false;
    CTQValue m_value;
    std::list<CTQPropertyHandler*> m_handlers;
    bool m_part = false;
};

// A kind of the given code: its two public constructors, (name, caption,
// description, parent, value, part) for a sub-property and (name, caption,
// description, category, value, set) for a top-level property, and its two
// Clone operations over them.
template <class Kind, CTQProperty::EKind Code, class Base = CTQProperty>
class CTQPropertyKindT : public Base {
 public:
    CTQPropertyKindT(const char* name, const char* caption, const char* description, CTQProperty* parent,
                     const CTQValue& value, bool part)
        : Base(Code, name, caption, description, CTQPropertyPlace::Under(parent, part), value)
    {
    }
    CTQPropertyKindT(const char* name, const char* caption, const char* description, CTQPropertyCategory* category,
                     const CTQValue& value, CTQPropertySet* set)
        : Base(Code, name, caption, description, CTQPropertyPlace::In(category, set), value)
    {
    }

    CTQProperty* Clone(CTQProperty* parent) const override
    {
        return this->FinishClone(new Kind(this->GetName(), this->GetCaption(), this->GetDescription(), parent,
                                          this->GetValue(), this->IsPart()));
    }
    CTQProperty* Clone(CTQPropertySet* set) const override
    {
        return this->FinishClone(new Kind(this->GetName(), this->GetCaption(), this->GetDescription(),
                                          this->GetCategory(), this->GetValue(), set));
    }

 protected:
    CTQPropertyKindT(const char* name, const char* caption, const char* description, const CTQPropertyPlace& place,
                     const CTQValue& value)
        : Base(Code, name, caption, description, place, value)
    {
    }
};

template <class Notify>
void CTQProperty::NotifyHandlers(CTQPropertyHandler* except, Notify notify)
{
    // A handler may detach itself, or others, while it is told.
    const std::vector<CTQPropertyHandler*> handlers(m_handlers.begin(), m_handlers.end());
    for (CTQPropertyHandler* handler : handlers) {
        if (handler == except)
            continue;
        bool attached = false;
        for (CTQPropertyHandler* h : m_handlers)
            attached = attached || h == handler;
        if (attached)
            notify(handler);
    }
}
