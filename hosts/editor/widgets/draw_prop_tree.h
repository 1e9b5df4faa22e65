#pragma once
// The property control a drawing view shows its selection in: an edit made in
// a row becomes one undoable action of the view before it reaches every
// selected object.
#include "hosts/controls/proptree/property_ctrl.h"
#include "hosts/editor/canvas/canvas_ports.h"

class CTQDrawPropTree : public CTQPropertyCtrl, public IDrawPropertyLink {
 public:
    explicit CTQDrawPropTree(QWidget* parent = nullptr);
    CTQDrawView* GetView() const noexcept { return m_view; }

    bool ShowsView(const CTQDrawView* view) const override { return m_view == view; }
    void Link(CTQDrawView* view, const std::vector<CTQPropertySet*>& sets) override;
    void Unlink() override;

 protected:
    LRESULT OnTreeNotify(int code, tqc::CTQPropTreeItem* row) override;
    // The control's tip under the row, and the reason to the view (its status bar).
    void OnEditRefused(tqc::CTQPropTreeItem* row, const CTQString& reason) override;

 private:
    CTQProperty* PropertyOfRow(const tqc::CTQPropTreeItem* row) const;
    void OnItemValueChanged(tqc::CTQPropTreeItem* row);
    void OnItemCheckChanged(tqc::CTQPropTreeItem* row);

    CTQDrawView* m_view = nullptr;
};
