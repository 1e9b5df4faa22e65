#pragma once
// Helpers of the controls' widget tests: a shown test window, the
// notifications a picker sends, waiting for a popup, pixels of a grab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>
#include <vector>

#include "hosts/controls/color_picker.h"
#include "hosts/controls/controls_library.h"

namespace tqc::testing {

// A top-level window the test puts its controls into, shown and exposed.
class TestWindow : public QWidget {
 public:
    explicit TestWindow(QSize size = QSize(400, 300))
    {
        resize(size);
        move(40, 40);
    }
    void ShowAndWait()
    {
        show();
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this));
        // On an X server the activation (and with it the keyboard focus)
        // comes later than the exposure; without it setFocus changes nothing.
        static_cast<void>(QTest::qWaitForWindowActive(this));
    }
};

struct Told {
    unsigned code;
    unsigned color;
    int id;
    friend bool operator==(const Told&, const Told&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Told& t)
{
    return out << "{" << t.code << ", 0x" << std::hex << t.color << std::dec << ", " << t.id << "}";
}

// Records what a picker tells its parent.
class NotificationLog {
 public:
    explicit NotificationLog(CTQColorPickerXP& picker)
    {
        QObject::connect(&picker, &CTQColorPickerXP::notification,
                         [this](unsigned code, unsigned color, int id) { told.push_back({code, color, id}); });
    }
    // The colours of one code, in order.
    std::vector<unsigned> Colors(unsigned code) const
    {
        std::vector<unsigned> colors;
        for (const Told& t : told)
            if (t.code == code)
                colors.push_back(t.color);
        return colors;
    }
    std::vector<Told> told;
};

// The pixel of a grab as a COLORREF.
inline COLORREF PixelAt(const QImage& image, int x, int y)
{
    return ToColorRef(image.pixelColor(x, y));
}

// The mouse through the window system, as a user drives it: the events reach
// the widget under the point (or the one holding the mouse) before the call
// returns, popups see a click, a press where the mouse is not yet comes after
// a move to it, and a move keeps the buttons held. A plain QTest move on a
// widget only puts the X pointer there, and its move comes back later, after
// the presses that follow it.
inline QPoint WindowPoint(QWidget* widget, QPoint point)
{
    return widget->window()->windowHandle()->mapFromGlobal(widget->mapToGlobal(point));
}

inline void ClickAt(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(widget->window()->windowHandle(), button, {}, WindowPoint(widget, point));
}

inline void DoubleClickAt(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseDClick(widget->window()->windowHandle(), button, {}, WindowPoint(widget, point));
}

inline void PressAt(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(widget->window()->windowHandle(), button, {}, WindowPoint(widget, point));
}

inline void ReleaseAt(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(widget->window()->windowHandle(), button, {}, WindowPoint(widget, point));
}

inline void MoveTo(QWidget* widget, QPoint point)
{
    QTest::mouseMove(widget->window()->windowHandle(), WindowPoint(widget, point));
}

// The X pointer put there as well, for code that reads where the pointer is
// (hover timers), then the move delivered at once. Asking the server where the
// pointer is waits until it has sent what it had to tell before (a crossing
// when a popup closed, the warp's own move), which is handled first, so that
// the delivered move is the last word.
inline void PointerTo(QWidget* widget, QPoint point)
{
    QCursor::setPos(widget->mapToGlobal(point));
    static_cast<void>(QCursor::pos());
    QApplication::processEvents();
    MoveTo(widget, point);
}

// Runs `body` on the colour dialog once it is shown (a modal loop of its own).
inline void OnColorDialog(std::function<void(QColorDialog&)> body)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, body] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            body(*dialog);
        }
    });
    timer->start();
}

}  // namespace tqc::testing
