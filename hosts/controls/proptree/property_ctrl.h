#pragma once
// The exported property control: a property tree that shows one or several
// property sets and edits them (CTQPropertyLinker), with the rows of the window
// layer, and the editor's layout operations over its list, separator and
// description pane. It is a CTQPropertyHandler: controls derived from it
// override the listener operations and call the control's versions. The
// control, its rows and the linked sets are used on the GUI thread; a property
// notification from another thread is refused with CTQLogicException.
#include <map>
#include <memory>
#include <utility>

#include "common/base/export.h"
#include "hosts/controls/picture.h"
#include "hosts/controls/proptree/prop_tree.h"
#include "hosts/controls/proptree/property_linker.h"

class QEV_EXPORT CTQPropertyCtrl : public CTQPropTree, public tqc::CTQPropertyRowSink, public tqc::CTQPropertyLinker {
    Q_OBJECT

 public:
    // The style bit that lets the tree send its notifications.
    static constexpr DWORD kNotifyStyle = 0x0001;

    explicit CTQPropertyCtrl(QWidget* parent = nullptr);
    ~CTQPropertyCtrl() override;

    // Places the control in the parent at the rectangle with the control id.
    BOOL Create(const QRect& rect, QWidget* parent, UINT id, DWORD style);
    UINT GetDlgCtrlID() const noexcept { return m_id; }

    // The editor's layout code: the list, separator and description children
    // are those of the tree; the splitter is its column, the description its
    // info pane.
    bool CreateChildWindows() { return true; }
    void LayoutChildWindows(int cx, int cy) { CTQPropTree::LayoutChildWindows(cx, cy); }
    void SetSplitterWidth(int width) { SetColumnPosition(width); }
    int GetSplitterWidth() const noexcept { return GetColumnPosition(); }
    void SetDescriptionHeight(int height) { SetInfoHeight(height); }
    int GetDescriptionHeight() const noexcept { return GetInfoHeight(); }
    static bool IsItemChecked(const tqc::CTQPropTreeItem* row) { return (row->GetState() & 0x10) != 0; }

    // The listener operations (GUI thread only).
    void OnChangedProperty(CTQProperty* property, const CTQValue& value) override;
    void OnChangedPropertySelector(const CTQProperty* property) override;
    void OnChangedPropertyAttributes(CTQProperty* property) override;
    void OnPropertySelect(const CTQProperty* property) override;
    void OnPropertyEnable(const CTQProperty* property) override;

 protected:
    LRESULT OnTreeNotify(int code, tqc::CTQPropTreeItem* row) override;

    // CTQPropertyRowSink
    tqc::CTQPropTreeItem* CreateRow(int kind) override;
    void Beep() override;
    // The beep, and the reason in a tip under the row's value.
    void OnEditRefused(tqc::CTQPropTreeItem* row, const CTQString& reason) override;
    void UpdateWindow() override;
    CTQPicture* GetPicture(Qev::HBITMAP bitmap, COLORREF transparent) override;
    void DeletePictures() override;

 public:
    // The pictures made so far, one for each bitmap and transparent colour.
    std::size_t PictureCount() const noexcept { return m_pictureCache.size(); }
    // Why the last typed value was refused; empty before any refusal.
    const CTQString& GetLastRefusal() const noexcept { return m_lastRefusal; }

 private:
    void CheckThread() const;

    UINT m_id = 0;
    CTQString m_lastRefusal;
    std::map<std::pair<Qev::HBITMAP, COLORREF>, std::unique_ptr<CTQPicture>> m_pictureCache;
};

// Binds the control into a placeholder widget of a page, once: the control
// fills the placeholder, its children are laid out and it is shown. A second
// call changes nothing.
QEV_EXPORT void DDX_PropertyCtrl(QWidget* placeholder, CTQPropertyCtrl& ctrl);
