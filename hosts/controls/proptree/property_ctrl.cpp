#include "hosts/controls/proptree/property_ctrl.h"

#include <QApplication>
#include <QToolTip>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "common/base/exceptions.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/proptree/prop_tree_rows_qt.h"
#include "kernel/objects/module_bitmaps.h"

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
    case tqc::NotifyValueRefused: OnItemRefused(row); return 0;
    case tqc::NotifyButtonClicked: OnBtnItemClicked(row); return 0;
    case tqc::NotifyCheckClicked: OnCheckClicked(row); return 0;
    default: return answer;
    }
}

tqc::CTQPropTreeItem* CTQPropertyCtrl::CreateRow(int kind) { return tqc::CreatePropTreeRow(kind); }

void CTQPropertyCtrl::Beep() { QApplication::beep(); }

void CTQPropertyCtrl::OnEditRefused(tqc::CTQPropTreeItem* row, const CTQString& reason)
{
    Beep();
    m_lastRefusal = reason;
    QWidget* list = ListWindow()->viewport();
    if (row == nullptr || !list->isVisible())
        return;
    // Shown once the key or click that ended the edit is handled: the editor
    // that goes with it would take the tip along.
    const CTQRect& value = row->GetValueRect();
    const QPoint at = list->mapToGlobal(QPoint(value.left, value.bottom));
    QTimer::singleShot(0, list, [list, at, text = QString::fromUtf8(reason.GetString())] {
        QToolTip::showText(at, text, list);
    });
}

void CTQPropertyCtrl::UpdateWindow() { ListWindow()->viewport()->repaint(); }

CTQPicture* CTQPropertyCtrl::GetPicture(Qev::HBITMAP bitmap, COLORREF transparent)
{
    if (bitmap == nullptr)
        return nullptr;
    std::unique_ptr<CTQPicture>& cached = m_pictureCache[{bitmap, transparent}];
    if (!cached) {
        // The bitmap's straight-alpha BGRA rows are the toolkit's ARGB32 on this byte order.
        const tqc::draw::CTQBitmap& source = bitmap->picture;
        QImage image(source.width(), source.height(), QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const tqc::draw::Rgba8 p = source.pixel(x, y);
                image.setPixel(x, y, qRgba(p.r, p.g, p.b, p.a));
            }
        cached = std::make_unique<CTQPicture>();
        if (!image.isNull())
            cached->SetBitmap(image);
        cached->SetTransparentColour(transparent);
    }
    return cached.get();
}

void CTQPropertyCtrl::DeletePictures()
{
    for (auto& [key, picture] : m_pictureCache)
        if (picture)
            static_cast<void>(picture->Detach());
    m_pictureCache.clear();
}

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
