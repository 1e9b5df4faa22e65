#pragma once
// The controls library in its process: what it sets up when it is loaded (the
// XML parser, the shared resources, the monitors from the toolkit's screens)
// and what it takes from the toolkit once the application exists (the system
// colours from the application's palette, the screen's resolution), and the
// conversions between the controls' records and the toolkit's.
#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "common/base/export.h"
#include "common/text/tq_string.h"
#include "hosts/controls/logic/monitor.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/geometry.h"

namespace tqc {

// Width and height of a 3-D edge (the system's edge metrics).
inline constexpr int kEdgeWidth = 2;

// Takes the system colours and the screen's resolution from the running
// application, once, and again whenever the application's palette changes.
// Every control calls it when it is made; without an application it does nothing.
QEV_EXPORT void EnsureControlsStarted();

// Tells the controls that the system colours changed (the application's palette did).
class QEV_EXPORT CTQSystemColorEvents : public QObject {
    Q_OBJECT

 public:
    explicit CTQSystemColorEvents(QObject* application);

 signals:
    void changed();

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The notifier of the running application; null without one.
QEV_EXPORT CTQSystemColorEvents* SystemColorEvents();

// Fills the system-colour table from a palette (active group; grey text from the
// disabled group).
QEV_EXPORT void SetSystemColorsFromPalette(const QPalette& palette);

// Whether menus and popups are drawn flat (the platform's flat-menu setting).
QEV_EXPORT bool UseFlatMenus() noexcept;

// The colour of a COLORREF (its low 24 bits) and back.
inline QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF ToColorRef(const QColor& c)
{
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}
// A system colour.
inline QColor SysColor(std::int32_t index)
{
    return ToQColor(GetSysColor(index));
}

// Rectangles: right and bottom exclusive on our side.
inline QRect ToQRect(const CTQRect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}
inline CTQRect ToRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

inline QString ToQString(const CTQString& text)
{
    return QString::fromUtf8(text.GetString());
}

// FALSE for a window that was never set or no longer exists.
template <class Window>
BOOL IsValidWindow(const QPointer<Window>& window) noexcept
{
    return window.isNull() ? FALSE : TRUE;
}

// The monitor nearest to the window's frame; CTQWin32Exception with
// ERROR_INVALID_DATA when there is no window or no monitor.
QEV_EXPORT void GetMonitorFromWindow(const QWidget* window, CTQMonitor& monitor);

}  // namespace tqc
