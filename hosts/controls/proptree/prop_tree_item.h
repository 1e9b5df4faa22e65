#pragma once
// A row of the property tree, without the toolkit: its label and info text, the
// links of the tree, the state bits, the rectangles of the last layout pass and
// the editing cycle. Row kinds derive from it and give the value column: the
// value data, what the editor takes and whether an edit changed the value.
// Category rows and the tree's root are plain rows.
#include <cstdint>

#include "common/base/export.h"
#include "common/text/tq_string.h"
#include "hosts/controls/model/geometry.h"

namespace tqc {

class CTQPropTreeModel;

// The painter of the window layer; rows that draw their value column know it.
class CTQRowPainter;

class QEV_EXPORT CTQPropTreeItem {
 public:
    enum EState : std::uint32_t {
        kSelected = 0x001,
        kExpanded = 0x002,
        kCheckShown = 0x004,
        kCheckEnabled = 0x008,
        kChecked = 0x010,
        kMixed = 0x020,
        kEditing = 0x040,
        kReadOnly = 0x080,
        kSortChildren = 0x200,
    };
    static constexpr int kRowHeight = 21;

    CTQPropTreeItem() = default;
    CTQPropTreeItem(const CTQPropTreeItem&) = delete;
    CTQPropTreeItem& operator=(const CTQPropTreeItem&) = delete;
    virtual ~CTQPropTreeItem();

    // ---- The value column (row kinds override these) ----
    virtual bool IsTopLevel() const { return true; }
    virtual void PaintValue(CTQRowPainter& /*painter*/, const CTQRect& /*rect*/) {}
    virtual int GetRowHeight() const { return kRowHeight; }
    virtual const void* GetValueData() const { return nullptr; }
    virtual void SetValueData(const void* /*data*/) {}
    virtual void ClearValue() {}
    virtual void RepositionEditor() {}
    virtual void ReloadEditor() {}
    virtual bool ApplyEdit() { return false; }
    // The text of the last edit that ApplyEdit refused because it does not
    // read as the row's value; empty when the last edit was not refused.
    const CTQString& GetRefusedText() const noexcept { return m_refused; }
    virtual void BeginEdit() {}
    virtual void AbortEdit() {}

    // ---- Editing cycle ----
    void StartEditing();
    void CancelEditing();
    void FinishEditing();

    // ---- Layout ----
    // The row's own height plus, when expanded, its children's total heights.
    int GetTotalHeight() const;
    // Stable case-insensitive order of the children by label.
    void SortChildren();
    void SetSortChildren(bool sort);
    void SetExpanded(bool expanded);
    bool HitExpandButton(CTQPoint point) const;
    bool HitCheckBox(CTQPoint point) const;

    // ---- Texts and state ----
    void SetLabel(const char* label);
    const CTQString& GetLabel() const noexcept { return m_label; }
    void SetInfoText(const char* text);
    const CTQString& GetInfoText() const noexcept { return m_infoText; }
    void SetCheckBoxShown(bool shown);
    void SetCheckBoxEnabled(bool enabled);
    void SetChecked(bool checked);
    void SetMixed();
    void SetReadOnly(bool readOnly);
    void SetSelected(bool selected);
    bool IsChecked() const noexcept { return Has(kChecked); }
    bool IsMixed() const noexcept { return Has(kMixed); }
    bool IsCheckShown() const noexcept { return Has(kCheckShown); }
    bool IsCheckEnabled() const noexcept { return Has(kCheckEnabled); }
    bool IsExpanded() const noexcept { return Has(kExpanded); }
    bool IsSelected() const noexcept { return Has(kSelected); }
    bool IsReadOnly() const noexcept { return Has(kReadOnly); }
    bool IsEditing() const noexcept { return Has(kEditing); }
    bool SortsChildren() const noexcept { return Has(kSortChildren); }
    std::uint32_t GetState() const noexcept { return m_state; }
    bool Has(std::uint32_t bits) const noexcept { return (m_state & bits) == bits; }

    // ---- Links ----
    CTQPropTreeModel* GetOwner() const noexcept { return m_owner; }
    CTQPropTreeItem* GetParent() const noexcept { return m_parent; }
    CTQPropTreeItem* GetNextSibling() const noexcept { return m_nextSibling; }
    CTQPropTreeItem* GetFirstChild() const noexcept { return m_firstChild; }
    CTQPropTreeItem* GetNextShown() const noexcept { return m_nextShown; }
    bool HasChildren() const noexcept { return m_firstChild != nullptr; }
    bool IsAncestorOf(const CTQPropTreeItem* row) const noexcept;

    void* GetItemData() const noexcept { return m_itemData; }
    void SetItemData(void* data) noexcept { m_itemData = data; }
    int GetControlId() const noexcept { return m_controlId; }
    CTQPoint GetPosition() const noexcept { return m_position; }
    const CTQRect& GetValueRect() const noexcept { return m_valueRect; }
    const CTQRect& GetExpandRect() const noexcept { return m_expandRect; }
    const CTQRect& GetCheckRect() const noexcept { return m_checkRect; }

    // Invalidating a row invalidates its tree's whole window.
    void Invalidate() const;

 protected:
    void SetRefusedText(const CTQString& text) { m_refused = text; }

 private:
    friend class CTQPropTreeModel;
    void Set(std::uint32_t bits, bool on) noexcept { m_state = on ? (m_state | bits) : (m_state & ~bits); }

    CTQPropTreeModel* m_owner = nullptr;
    CTQString m_label;
    CTQString m_infoText;
    CTQPoint m_position{0, 0};
    CTQRect m_valueRect{0, 0, 0, 0};
    void* m_itemData = nullptr;
    int m_controlId = 0;
    std::uint32_t m_state = 0;
    bool m_applied = false;
    CTQString m_refused;
    CTQRect m_expandRect{0, 0, 0, 0};
    CTQRect m_checkRect{0, 0, 0, 0};
    CTQPropTreeItem* m_parent = nullptr;
    CTQPropTreeItem* m_nextSibling = nullptr;
    CTQPropTreeItem* m_firstChild = nullptr;
    CTQPropTreeItem* m_nextShown = nullptr;
};

}  // namespace tqc
