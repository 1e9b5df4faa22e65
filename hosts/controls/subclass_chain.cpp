#include "hosts/controls/subclass_chain.h"

#include <QEvent>

#include "hosts/controls/logic/catch_boundary.h"

// The event filter of one hook: the toolkit runs the newest filter of a widget
// first, and a filter that returns false passes the event on. A hook that is
// let go no longer reaches its owner; it goes at once, or, while it is handing
// an event on, once that is done.
class CTQSubclassWnd::Hook : public QObject {
 public:
    Hook(CTQSubclassWnd& owner, QWidget& widget) : m_owner(&owner)
    {
        widget.installEventFilter(this);
        // The widget goes: every hook of it is gone with it.
        connect(&widget, &QObject::destroyed, this, [this] {
            if (m_owner != nullptr) {
                m_owner->m_hook = nullptr;
                m_owner->m_widget = nullptr;
            }
            m_owner = nullptr;
            deleteLater();  // not inside the signal that tells of it
        });
    }

    void Release()
    {
        m_owner = nullptr;
        if (m_depth == 0)
            delete this;
        else
            m_released = true;
    }

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_owner == nullptr || watched != m_owner->m_widget)
            return false;
        bool taken = false;
        ++m_depth;
        tqc::CatchBoundary("CTQSubclassWnd::HandleMessage", [&] { taken = m_owner->HandleMessage(event); });
        --m_depth;
        if (m_released && m_depth == 0)
            deleteLater();
        return taken && m_owner != nullptr;
    }

 private:
    CTQSubclassWnd* m_owner;
    int m_depth = 0;
    bool m_released = false;
};

CTQSubclassWnd::CTQSubclassWnd() = default;

CTQSubclassWnd::~CTQSubclassWnd() { Subclass(nullptr); }

BOOL CTQSubclassWnd::Subclass(QWidget* widget)
{
    if (m_hook != nullptr) {
        if (m_widget)
            m_widget->removeEventFilter(m_hook);
        m_hook->Release();
        m_hook = nullptr;
    }
    m_widget = widget;
    if (widget != nullptr)
        m_hook = new Hook(*this, *widget);
    return TRUE;
}

bool CTQSubclassWnd::HandleMessage(QEvent*) { return false; }
