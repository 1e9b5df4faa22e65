#pragma once
// What the property control does with the property sets, without the toolkit:
// it links one or several sets, shows the properties they have in common as
// rows of a property tree, shows a value only where every set agrees, writes
// each edit into every set and follows the changes the sets tell it of. The
// rows come from a row sink (the window layer's row kinds, or the logic rows in
// tests). The property control of the window layer derives from it, so that its
// own derived controls override the listener operations.
#include <list>
#include <map>
#include <string>
#include <vector>

#include "common/base/export.h"
#include "hosts/controls/model/property.h"
#include "hosts/controls/proptree/prop_tree_model.h"
#include "hosts/controls/proptree/prop_tree_rows.h"

class CTQPicture;

namespace tqc {

// The row kind that shows properties of a kind code.
enum class ERowKind { Edit, FileEdit, Combo, Command, Color, DateTime, Span, Accelerator, Font, MatrixReal, MatrixInt };
QEV_EXPORT ERowKind RowKindOf(int kind) noexcept;

// Makes the rows of the property kinds and does what the control cannot do
// without a window.
class QEV_EXPORT CTQPropertyRowSink {
 public:
    virtual ~CTQPropertyRowSink();
    // A new row of the kind that shows properties of this kind code:
    // CTQPropTreeItemComboBase for 3, 7 and 13, CTQPropTreeItemEditBase for 4
    // and the number and compound kinds, CTQPropTreeItemFileEditBase for 5 and
    // 6, CTQPropTreeItemCommandBase for 8 and 9, CTQPropTreeItemColorBase for
    // 10, CTQPropTreeItemDateTimeBase for 11, CTQPropTreeItemDateTimeSpanBase
    // for 12, CTQPropTreeItemAcceleratorBase for 14, CTQPropTreeItemFontBase for
    // 16 and CTQPropTreeItemMatrixBase for 21 (real) and 22 (integer).
    virtual CTQPropTreeItem* CreateRow(int kind) = 0;
    // The simple beep of a refused edit.
    virtual void Beep() {}
    // A typed value the row or its property refused, with why (RefusalText):
    // the beep, and the reason where the user typed it.
    virtual void OnEditRefused(CTQPropTreeItem* /*row*/, const CTQString& /*reason*/) { Beep(); }
    // Redraw the invalidated rows.
    virtual void UpdateWindow() {}
    // The picture of a command row for a bitmap and its transparent colour,
    // kept by the sink until DeletePictures; null for a null bitmap.
    virtual CTQPicture* GetPicture(Qev::HBITMAP /*bitmap*/, COLORREF /*transparent*/) { return nullptr; }
    // Free the pictures of the command rows.
    virtual void DeletePictures() {}
};

// The logic rows, for a control without windows (tests, and the kinds the
// window layer shows through them).
class QEV_EXPORT CTQLogicRowSink : public CTQPropertyRowSink {
 public:
    CTQPropTreeItem* CreateRow(int kind) override;
    void Beep() override { ++beeps; }
    void OnEditRefused(CTQPropTreeItem* row, const CTQString& reason) override;
    int beeps = 0;
    std::vector<std::string> refusals;
};

class QEV_EXPORT CTQPropertyLinker : public CTQPropertyHandler {
 public:
    struct SItemInfo {
        int kind;      // 1 property row, 0 category row
        void* object;  // the CTQProperty or the CTQPropertyCategory
    };
    enum EState { StateFalse = 0, StateTrue = 1, StateMixed = -1 };

    CTQPropertyLinker(CTQPropTreeModel& tree, CTQPropertyRowSink& rows);
    ~CTQPropertyLinker() override;

    void LinkPropertySet(CTQPropertySet* set);
    void LinkPropertySetCollection(const std::list<CTQPropertySet*>& sets);
    void UnlinkPropertySet();
    void UnlinkPropertySetCollection() { UnlinkPropertySet(); }
    const std::list<CTQPropertySet*>& GetPropertySetCollection() const noexcept { return m_linkedSets; }

    void SetViewCategorized(bool categorized);
    bool GetViewCategorized() const noexcept { return m_viewCategorized; }
    void EnableSorting(bool enable);
    bool IsSortingEnabled() const noexcept { return m_sortingEnabled; }
    void SetCanNullifyProperty(bool can) noexcept { m_canNullify = can; }
    bool CanNullifyProperty() const noexcept { return m_canNullify; }

    CTQPropTreeItem* AddCategory(const CTQPropertyCategory* category);
    CTQPropTreeItem* AddProperty(CTQProperty* property, bool withSelector, bool selectorEnabled);
    CTQPropTreeItem* GetItemFromCategory(const CTQPropertyCategory* category) const;
    CTQPropTreeItem* GetItemFromProperty(const CTQProperty* property) const;
    SItemInfo* GetItemInfo(const CTQPropTreeItem* row) const;
    void GetPathFromParam(const CTQProperty* property, std::list<CTQString>& path) const;
    CTQProperty* GetParamFromPath(const CTQPropertySet* set, const std::list<CTQString>& path) const;

    CTQValue CalcAggregateValue(const CTQProperty* property) const;
    EState GetAggregateEnabledState(CTQProperty* property) const;
    EState GetAggregateSelectedState(CTQProperty* property) const;

    CTQValue GetValueFromItem(const CTQPropTreeItem* row);
    void SetValueToItem(const CTQValue& value, CTQPropTreeItem* row, bool redraw);
    void SetItemEnabled(EState state, CTQPropTreeItem* row, bool redraw);
    void SetItemSelected(EState state, CTQPropTreeItem* row, bool redraw);
    void RefreshItemAttributes(CTQPropTreeItem* row);

    // False when a linked set refused the value (the row then shows the null value).
    bool SetMultipleValues(CTQProperty* property, const CTQValue& value);
    // Whether every linked set's property at the path would take the value
    // (it converts and its kind accepts it), before anything is written.
    bool EverySetTakes(const CTQProperty* property, const CTQValue& value) const;
    void SetMultipleEnabledStates(CTQProperty* property, bool enabled);
    void SetMultipleSelectedStates(CTQProperty* property, bool selected);
    void PropagateValue(CTQProperty* property);
    void Cleanup();

    // The tree's notifications NotifyValueChanged, NotifyValueRefused,
    // NotifyButtonClicked and NotifyCheckClicked.
    void OnItemChanged(CTQPropTreeItem* row);
    void OnItemRefused(CTQPropTreeItem* row);
    void OnBtnItemClicked(CTQPropTreeItem* row);
    void OnCheckClicked(CTQPropTreeItem* row);

    // The listener operations.
    void OnChangedProperty(CTQProperty* property, const CTQValue& value) override;
    void OnChangedPropertySelector(const CTQProperty* property) override;
    void OnChangedPropertyAttributes(CTQProperty* property) override;
    void OnPropertySelect(const CTQProperty* property) override;
    void OnPropertyEnable(const CTQProperty* property) override;

    // The boolean rows' entries and data.
    static constexpr std::intptr_t kTrueData = 1;
    static constexpr std::intptr_t kFalseData = 0;

 protected:
    CTQPropTreeModel& Tree() noexcept { return m_tree; }
    // The text the row was given, read before the row shows the aggregate again.
    static CTQString TypedText(const CTQPropTreeItem* row);
    // Tells the sink that the property refused the text typed in its row, and why.
    void SayRefused(CTQPropTreeItem* row, const CTQProperty& property, const CTQString& typed);

 private:
    // The row of the reference set's property at the same path; none when the
    // property has no row.
    CTQPropTreeItem* RowForNotified(const CTQProperty* property) const;
    CTQProperty* FindAtPath(const CTQPropertySet* set, const std::list<CTQString>& path) const noexcept;
    // Where the last lookup at a depth of a path found its name.
    int& HintAt(std::size_t level) const;
    static CTQProperty* FindHinted(const std::vector<CTQProperty*>& properties, const char* name, int& hint) noexcept;
    void Redraw(CTQPropTreeItem* row, bool redraw);
    CTQProperty* PropertyOf(const CTQPropTreeItem* row) const;
    CTQValue AggregateAfterChange(const CTQProperty* reference, const CTQProperty* changed) const;
    // The properties at the property's path in the linked sets, in link order.
    const std::vector<const CTQProperty*>& SamePathProperties(const CTQProperty* property) const;
    // The common state of a flag over the linked sets: mixed as soon as one
    // same-path property differs from the property's own.
    EState AggregateState(const CTQProperty* property, bool (CTQProperty::*flag)() const) const;
    EState StateAfterChange(const CTQProperty* reference, const CTQProperty* changed,
                            bool (CTQProperty::*flag)() const) const;
    void ForgetAgreements() const noexcept;

    CTQPropTreeModel& m_tree;
    CTQPropertyRowSink& m_rows;
    CTQPropertySet m_aggregateSet;
    CTQPropertySet* m_referenceSet = nullptr;
    std::list<CTQPropertySet*> m_linkedSets;
    // The sets linked last and the scroll offset they were shown at when unlinked.
    std::list<CTQPropertySet*> m_lastSets;
    int m_lastScroll = 0;
    std::map<const CTQProperty*, CTQPropTreeItem*> m_itemByProperty;
    std::map<const CTQPropertyCategory*, CTQPropTreeItem*> m_itemByCategory;
    std::list<SItemInfo*> m_itemInfos;
    bool m_viewCategorized = true;
    bool m_sortingEnabled = false;
    bool m_canNullify = false;
    mutable std::map<const CTQProperty*, std::vector<const CTQProperty*>> m_samePath;
    mutable std::size_t m_samePathListened = 0;
    // The value every linked set had at a property's path when last worked out.
    mutable std::map<const CTQProperty*, CTQValue> m_agreed;
    // The same for the enabled (true) and selected (false) flags.
    mutable std::map<std::pair<const CTQProperty*, bool>, bool> m_agreedFlags;
    mutable std::vector<int> m_pathHints;
};

}  // namespace tqc
