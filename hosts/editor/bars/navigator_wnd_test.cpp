// The navigator over a real canvas view: the patch scaled into the window
// with the empty band in the button face, the red dotted frame of the shown
// part, a click and a drag that centre the view, nothing without a view.
#include "hosts/editor/bars/navigator_wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QtTest/QTest>

#include "hosts/controls/model/numeric.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/canvas/draw_view.h"
#include "hosts/editor/widgets/draw_view_widget.h"

namespace qev::editor {
namespace {

void Save(QWidget& widget, const char* name)
{
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(widget, name);
}

// A coloured box of 80 x 60 patch units.
class Box : public CTQDrawObject {
 public:
    Box(double x, double y, COLORREF color) : m_color(color) { SetPosValue({x, y}); }
    void RecalcBounds() override
    {
        CTQDrawObject::RecalcBounds();
        const CTQPointReal p = GetPos();
        tqc::UnionRect(m_rect, m_rect, {p.x, p.y, p.x + 80, p.y + 60});
    }
    void Draw(IDrawSurface& surface) override
    {
        const CTQPointReal p = GetPos();
        const double z = GetView()->GetZoom();
        surface.FillRect(RoundRectReal({p.x * z, p.y * z, (p.x + 80) * z, (p.y + 60) * z}), m_color);
    }

 private:
    COLORREF m_color;
};

// A patch about twice as wide as high, in a view smaller than it.
struct Patch {
    Patch()
    {
        view.SetSnapToGrid(false);
        view.AddObject(new Box(40, 40, RGB(0, 0, 200)), true);
        view.AddObject(new Box(1700, 800, RGB(0, 150, 0)), true);
        widget.resize(500, 300);
        widget.SetView(&view);
        widget.show();
    }
    CTQDrawView view;
    CTQDrawViewWidget widget;
};

int RedPixels(const QImage& image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
    return red;
}

TEST(NavigationWnd, TheOverviewShowsThePatchAndTheShownPartAndAClickCentresTheView)
{
    Patch patch;
    CTQDrawView* active = &patch.view;
    CNavigationWnd navigator([&] { return active; });
    navigator.resize(240, 240);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    QApplication::processEvents();
    navigator.repaint();
    const NavigatorLayout layout = navigator.GetLayout();
    ASSERT_GT(layout.scale, 0);
    // Wider than high in a square: the picture takes the width, the band below is the button face.
    EXPECT_EQ(layout.picture.right, 240);
    EXPECT_LT(layout.picture.bottom, 240);
    QImage image = navigator.grab().toImage();
    EXPECT_EQ(image.pixelColor(120, 235), navigator.palette().color(QPalette::Button));
    // The boxes scaled: the blue one near the top-left, the green one near the far corner.
    const auto at = [&](double x, double y) {
        return image.pixelColor(static_cast<int>(x * layout.scale), static_cast<int>(y * layout.scale));
    };
    EXPECT_EQ(at(80, 70), QColor(0, 0, 200));
    EXPECT_EQ(at(1740, 830), QColor(0, 150, 0));
    // The red dotted frame: from the view's origin, the view's size scaled.
    EXPECT_EQ(layout.frame.left, 0);
    EXPECT_EQ(layout.frame.right, static_cast<int>(tqc::RoundHalfUp(patch.widget.GetClientSize().cx * layout.scale)));
    const int red = RedPixels(image);
    EXPECT_GT(red, 20);
    Save(navigator, "navigator.png");

    // A click centres the view on the patch point under it; the frame follows.
    const QPoint click(120, layout.picture.bottom / 2);
    QTest::mouseClick(&navigator, Qt::LeftButton, {}, click);
    const CTQSize client = patch.widget.GetClientSize();
    const CTQPoint scroll = patch.widget.GetScrollPosition();
    EXPECT_NEAR(scroll.x + client.cx / 2, click.x() / layout.scale, 1 / layout.scale + 1);
    EXPECT_NEAR(scroll.y + client.cy / 2, click.y() / layout.scale, 1 / layout.scale + 1);
    QApplication::processEvents();
    EXPECT_GT(navigator.GetLayout().frame.left, 0);
    const int centre = (navigator.GetLayout().frame.left + navigator.GetLayout().frame.right) / 2;
    EXPECT_NEAR(centre, click.x(), 2);
    Save(navigator, "navigator_centred.png");

    // Zoomed in twice the frame is half as wide.
    const int wide = navigator.GetLayout().frame.right - navigator.GetLayout().frame.left;
    patch.view.SetZoom(2.0, true);
    QApplication::processEvents();
    navigator.repaint();
    EXPECT_NEAR(navigator.GetLayout().frame.right - navigator.GetLayout().frame.left, wide / 2.0, 1.5);
    patch.view.SetZoom(1.0, true);

    // A drag goes on past the window's edge while the button is held.
    QTest::mousePress(&navigator, Qt::LeftButton, {}, QPoint(20, 20));
    const int before = patch.widget.GetScrollPosition().x;
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 20), navigator.mapToGlobal(QPointF(400, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&navigator, &move);
    EXPECT_GT(patch.widget.GetScrollPosition().x, before);
    QTest::mouseRelease(&navigator, Qt::LeftButton, {}, QPoint(400, 20));
    // After the release a move does nothing.
    const CTQPoint released = patch.widget.GetScrollPosition();
    QMouseEvent after(QEvent::MouseMove, QPointF(30, 30), navigator.mapToGlobal(QPointF(30, 30)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&navigator, &after);
    EXPECT_EQ(patch.widget.GetScrollPosition().x, released.x);

    // A view larger than its patch: the frame is the whole picture, all four sides inside the window.
    patch.view.SetZoom(0.1, true);
    QApplication::processEvents();
    navigator.repaint();
    const CTQRect whole = navigator.GetLayout().frame;
    EXPECT_EQ(whole.right, navigator.GetLayout().picture.right);
    image = navigator.grab().toImage();
    int rightEdge = 0;
    for (int y = whole.top; y < whole.bottom; ++y)
        rightEdge += image.pixelColor(whole.right - 1, y) == QColor(255, 0, 0) ? 1 : 0;
    EXPECT_GE(rightEdge, (whole.bottom - whole.top) / 4);
    patch.view.SetZoom(1.0, true);

    // No view: the button face only, and a click does nothing.
    active = nullptr;
    navigator.repaint();
    image = navigator.grab().toImage();
    EXPECT_EQ(RedPixels(image), 0);
    EXPECT_EQ(image.pixelColor(5, 5), navigator.palette().color(QPalette::Button));
    const CTQPoint unchanged = patch.widget.GetScrollPosition();
    QTest::mouseClick(&navigator, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(patch.widget.GetScrollPosition().x, unchanged.x);
    EXPECT_EQ(patch.widget.GetScrollPosition().y, unchanged.y);
}

TEST(NavigationWnd, ADragThroughTheWindowSystemScrollsPastTheEdgeUntilAnotherWindowTakesTheMouse)
{
    Patch patch;
    CNavigationWnd navigator([&] { return &patch.view; });
    navigator.resize(240, 240);
    navigator.move(40, 40);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    QApplication::processEvents();
    navigator.repaint();
    const int x0 = patch.widget.GetScrollPosition().x;
    tqc::testing::MoveTo(&navigator, QPoint(10, 10));
    tqc::testing::PressAt(&navigator, QPoint(10, 10));
    EXPECT_EQ(QWidget::mouseGrabber(), &navigator);
    // Held: a move beyond the right edge still reaches the overview and scrolls.
    tqc::testing::MoveTo(&navigator, QPoint(300, 10));
    const int x1 = patch.widget.GetScrollPosition().x;
    EXPECT_GT(x1, x0);
    // Another window takes the mouse and gives it back: the drag is over, the
    // moves that follow with the button still held scroll nothing.
    QWidget other;
    other.resize(60, 60);
    other.move(320, 40);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.grabMouse();
    other.releaseMouse();
    tqc::testing::MoveTo(&navigator, QPoint(30, 10));
    tqc::testing::MoveTo(&navigator, QPoint(200, 10));
    EXPECT_EQ(patch.widget.GetScrollPosition().x, x1);
    tqc::testing::ReleaseAt(&navigator, QPoint(200, 10));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // A new press drags again.
    tqc::testing::PressAt(&navigator, QPoint(20, 10));
    tqc::testing::MoveTo(&navigator, QPoint(220, 10));
    EXPECT_GT(patch.widget.GetScrollPosition().x, x0);
    tqc::testing::ReleaseAt(&navigator, QPoint(220, 10));
}

TEST(NavigationWnd, AScrollOfTheViewRepaintsTheOverview)
{
    Patch patch;
    CNavigationWnd navigator([&] { return &patch.view; });
    navigator.resize(200, 200);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    QApplication::processEvents();
    const int left = navigator.GetLayout().frame.left;
    patch.widget.ScrollToPosition({600, 0});
    for (int i = 0; i < 50 && navigator.GetLayout().frame.left == left; ++i)
        QTest::qWait(10);
    EXPECT_GT(navigator.GetLayout().frame.left, left);
}

}  // namespace
}  // namespace qev::editor
