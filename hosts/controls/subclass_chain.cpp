#include "hosts/controls/subclass_chain.h"

#include <QEvent>

#include "hosts/controls/logic/catch_boundary.h"

// The event filter of one hook: the toolkit runs the newest filter of a widget
// first, and a filter that returns false passes the event on.
class CTQSubclassWnd::Hook : public QObject {
 public:
    Hook(CTQSubclassWnd& owner, QWidget& widget) : m_owner(owner)
    {
        widget.installEventFilter(this);
        // The widget goes: every hook of it is gone with it.
        connect(&widget, &QObject::destroyed, this, [this] {
            m_owner.m_hook = nullptr;
            deleteLater();
        });
    }

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        bool taken = false;
        if (watched == m_owner.m_widget)
            tqc::CatchBoundary("CTQSubclassWnd::HandleMessage", [&] { taken = m_owner.HandleMessage(event); });
        return taken;
    }

 private:
    CTQSubclassWnd& m_owner;
};

CTQSubclassWnd::CTQSubclassWnd() = default;

CTQSubclassWnd::~CTQSubclassWnd() { Subclass(nullptr); }

BOOL CTQSubclassWnd::Subclass(QWidget* widget)
{
    if (m_hook != nullptr) {
        if (m_widget)
            m_widget->removeEventFilter(m_hook);
        delete m_hook;
        m_hook = nullptr;
    }
    m_widget = widget;
    if (widget != nullptr)
        m_hook = new Hook(*this, *widget);
    return TRUE;
}

bool CTQSubclassWnd::HandleMessage(QEvent*) { return false; }
