#pragma once
// CTQSubclassWnd: lets several independent objects intercept the events of one
// widget without owning it. Each object that hooks a widget joins the widget's
// chain: the newest hook sees an event first and may take it (the older hooks
// and the widget then do not see it) or pass it on to the next one, down to the
// widget itself. Built on the toolkit's event filters, one hook object per
// hooked widget: removing an older hook keeps the newer ones working, and a
// widget that is destroyed unhooks all its hooks by itself.
#include <QPointer>
#include <QWidget>

#include "common/base/export.h"
#include "common/base/win32.h"

class QEV_EXPORT CTQSubclassWnd {
 public:
    CTQSubclassWnd();
    CTQSubclassWnd(const CTQSubclassWnd&) = delete;
    CTQSubclassWnd& operator=(const CTQSubclassWnd&) = delete;
    virtual ~CTQSubclassWnd();

    // Hooks the widget (the newest hook of its chain); a null widget unhooks.
    // A hook that already hooks a widget leaves that one first. TRUE.
    BOOL Subclass(QWidget* widget);
    // The hooked widget; null when not hooking (or when it was destroyed).
    QWidget* GetHookedWindow() const noexcept { return m_widget; }

 protected:
    // An event of the hooked widget: true takes it, false passes it on (the default).
    virtual bool HandleMessage(QEvent* event);

 private:
    class Hook;
    friend class Hook;
    QPointer<QWidget> m_widget;
    Hook* m_hook = nullptr;
};
