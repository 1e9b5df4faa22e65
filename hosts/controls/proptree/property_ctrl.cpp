#include "hosts/controls/proptree/property_ctrl.h"

#include <QApplication>
#include <QThread>
#include <QVBoxLayout>

#include "common/base/exceptions.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/proptree/prop_tree_rows_qt.h"

CTQPropertyCtrl::CTQPropertyCtrl(QWidget* parent)
    : CTQPropTree(parent), tqc::CTQPropertyLinker(Model(), *static_cast<tqc::CTQPropertyRowSink*>(this))
{
}

CTQPropertyCtrl::~CTQPropertyCtrl()
{
    Model().SetNotifying(false);
    Cleanup();
}

BOOL CTQPropertyCtrl::Create(const QRect& rect, QWidget* parent, UINT id, DWORD style)
{
    if (parent && parent != parentWidget())
        setParent(parent);
    m_id = id;
    setGeometry(rect);
    Model().SetNotifying(true);  // the control always adds the notify style
    setVisible((style & 0x10000000) != 0);  // WS_VISIBLE
    return TRUE;
}

void CTQPropertyCtrl::CheckThread() const
{
    if (QThread::currentThread() != thread())
        throw CTQLogicException("Property notification outside the control's thread");
}

LRESULT CTQPropertyCtrl::OnTreeNotify(int code, tqc::CTQPropTreeItem* row)
{
    const LRESULT answer = CTQPropTree::OnTreeNotify(code, row);
    switch (code) {
    case tqc::NotifyValueChanged: OnItemChanged(row); return 0;
    case tqc::NotifyButtonClicked: OnBtnItemClicked(row); return 0;
    case tqc::NotifyCheckClicked: OnCheckClicked(row); return 0;
    default: return answer;
    }
}

tqc::CTQPropTreeItem* CTQPropertyCtrl::CreateRow(int kind) { return tqc::CreatePropTreeRow(kind); }

void CTQPropertyCtrl::Beep() { QApplication::beep(); }

void CTQPropertyCtrl::UpdateWindow() { ListWindow()->viewport()->repaint(); }

void CTQPropertyCtrl::OnChangedProperty(CTQProperty* property, const CTQValue& value)
{
    CheckThread();
    CTQPropertyLinker::OnChangedProperty(property, value);
}

void CTQPropertyCtrl::OnChangedPropertySelector(const CTQProperty* property)
{
    CheckThread();
    CTQPropertyLinker::OnChangedPropertySelector(property);
}

void CTQPropertyCtrl::OnChangedPropertyAttributes(CTQProperty* property)
{
    CheckThread();
    CTQPropertyLinker::OnChangedPropertyAttributes(property);
}

void CTQPropertyCtrl::OnPropertySelect(const CTQProperty* property)
{
    CheckThread();
    CTQPropertyLinker::OnPropertySelect(property);
}

void CTQPropertyCtrl::OnPropertyEnable(const CTQProperty* property)
{
    CheckThread();
    CTQPropertyLinker::OnPropertyEnable(property);
}

void DDX_PropertyCtrl(QWidget* placeholder, CTQPropertyCtrl& ctrl)
{
    if (!placeholder || ctrl.parentWidget() == placeholder)
        return;
    auto* layout = placeholder->layout();
    if (!layout) {
        layout = new QVBoxLayout(placeholder);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ctrl.Create(placeholder->rect(), placeholder, 0, 0x10000000 | CTQPropertyCtrl::kNotifyStyle);
    layout->addWidget(&ctrl);
    ctrl.LayoutChildWindows(placeholder->width(), placeholder->height());
    ctrl.show();
}
