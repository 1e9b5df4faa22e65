// The canvas in its frame window under a real X server: QTest scripts of what a
// user does (a rubber band, a move with snap, a resize by a handle, a link with
// two bends, a property edited in the control, arrow keys, zoom), each undone
// and redone through the Edit menu and its keys; text in a rectangle in four
// orientations at three zooms. Screenshots go to QEV_SCREENSHOT_DIR.
#include "hosts/editor/widgets/canvas_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QtTest/QTest>

#include "hosts/controls/proptree/prop_tree_rows_qt.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/canvas/canvas_test_support.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_link.h"

using namespace canvas_test;

namespace canvas_frame_test {

using tqc::testing::SaveScreenshot;

class CanvasScript : public ::testing::Test {
 protected:
    void SetUp() override
    {
        a = new TrackedBox({48, 48, 120, 96});
        b = new TrackedBox({216, 48, 288, 96});
        p = new PinnedBox({48, 192, 120, 240});
        q = new PinnedBox({360, 288, 432, 336});
        for (CTQDrawObject* o : {static_cast<CTQDrawObject*>(a), static_cast<CTQDrawObject*>(b),
                                 static_cast<CTQDrawObject*>(p), static_cast<CTQDrawObject*>(q)})
            view.AddObject(o, true);
        frame.resize(1000, 600);
        frame.move(30, 30);
        frame.SetView(&view);
        view.OnInitialUpdate();
        frame.show();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        static_cast<void>(QTest::qWaitForWindowActive(&frame));
        frame.GetViewWidget()->setFocus();
    }
    QWidget* Viewport() const { return frame.GetViewWidget()->viewport(); }
    // A move with the buttons and keys of a user's drag (QTest's own move carries no keys).
    void Move(QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = {})
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(Viewport()->mapToGlobal(at)), Qt::NoButton, buttons, keys);
        QApplication::sendEvent(Viewport(), &move);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}, const char* shot = nullptr)
    {
        QTest::mousePress(Viewport(), Qt::LeftButton, keys, from);
        for (int i = 1; i <= 4; ++i)
            Move(from + (to - from) * i / 4, Qt::LeftButton, keys);
        if (shot != nullptr)
            SaveScreenshot(Grab(), shot);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, keys, to);
    }
    QImage Grab()
    {
        QApplication::processEvents();
        return frame.grab().toImage();
    }
    QAction* EditAction(int id)
    {
        for (QAction* action : frame.GetEditMenu()->actions())
            if (action->data().isValid() && action->data().toInt() == id)
                return action;
        return nullptr;
    }
    // Undo and Redo as the user types them.
    void Undo()
    {
        frame.UpdateCommandStates();
        QTest::keyClick(frame.GetViewWidget(), Qt::Key_Z, Qt::ControlModifier);
    }
    void Redo()
    {
        frame.UpdateCommandStates();
        QTest::keyClick(frame.GetViewWidget(), Qt::Key_Y, Qt::ControlModifier);
    }

    // Opens the position row of a (its parts show) and clicks the value of its
    // first part, x: the row's editor, or null.
    QLineEdit* EditX(CTQDrawPropTree* control)
    {
        tqc::CTQPropTreeItem* position = control->GetItemFromProperty(a->FindProperty("Appearance.Pos"));
        if (position == nullptr)
            return nullptr;
        const CTQRect& e = position->GetExpandRect();
        QTest::mouseClick(control->GetListWindow(), Qt::LeftButton, {},
                          QPoint((e.left + e.right) / 2, (e.top + e.bottom) / 2));
        QApplication::processEvents();
        EXPECT_TRUE(position->IsExpanded());
        CTQProperty* x = a->FindProperty("Appearance.Pos")->GetChildren().GetProperties().front();
        tqc::CTQPropTreeItem* row = control->GetItemFromProperty(x);
        if (row == nullptr)
            return nullptr;
        const CTQRect& r = row->GetValueRect();
        QTest::mouseClick(control->GetListWindow(), Qt::LeftButton, {}, QPoint(r.left + 20, (r.top + r.bottom) / 2));
        return qobject_cast<QLineEdit*>(tqc::GetRowEditor(row));
    }

    CTQDrawView view;
    CTQCanvasFrame frame;
    TrackedBox* a = nullptr;
    TrackedBox* b = nullptr;
    PinnedBox* p = nullptr;
    PinnedBox* q = nullptr;
};

TEST_F(CanvasScript, RubberBandMoveWithSnapAndResizeByAHandleEachUndoneAndRedone)
{
    // Rubber band around both top boxes.
    Drag({30, 30}, {300, 110}, {}, "script_rubber_band.png");
    ASSERT_EQ(view.GetSelection().size(), 2u);
    // The Edit menu holds the commands of the selection, with their keys.
    ASSERT_NE(EditAction(kCmdEditUndo), nullptr);
    EXPECT_EQ(EditAction(kCmdEditUndo)->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(frame.GetEditMenu()->actions().size() > 7, true);

    // A move of the selection: (+25, +13) snaps to (+24, +12).
    Drag({60, 60}, {85, 73}, {}, "script_move_feedback.png");
    EXPECT_EQ(a->GetPos(), (CTQPointReal{72, 60}));
    EXPECT_EQ(b->GetPos(), (CTQPointReal{240, 60}));
    EXPECT_TRUE(frame.isWindowModified());
    Undo();
    EXPECT_EQ(a->GetPos(), (CTQPointReal{48, 48}));
    EXPECT_FALSE(frame.isWindowModified());
    Redo();
    EXPECT_EQ(b->GetPos(), (CTQPointReal{240, 60}));
    // With Shift held nothing snaps.
    Drag({80, 70}, {87, 75}, Qt::ShiftModifier);
    EXPECT_EQ(a->GetPos(), (CTQPointReal{79, 65}));
    Undo();

    // A resize by the bottom-right handle of a alone.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(90, 80));
    ASSERT_EQ(view.GetSelection(), std::vector<CTQDrawObject*>{a});
    const CTQPointReal h = a->GetDragPin(4)->GetPos();
    Drag({int(h.x), int(h.y)}, {int(h.x) + 24, int(h.y) + 36}, {}, "script_resize_feedback.png");
    EXPECT_EQ(a->Box().right, 144 + 24);
    EXPECT_EQ(a->Box().bottom, 108 + 36);
    SaveScreenshot(Grab(), "script_resized.png");
    Undo();
    EXPECT_EQ(a->Box().right, 144);
    Redo();
    EXPECT_EQ(a->Box().bottom, 144);
    EXPECT_TRUE(frame.GetErrors().empty());
}

TEST_F(CanvasScript, ALinkDrawnWithTwoBendsUndoneAndRedone)
{
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, QPoint(124, 208));  // p's output pin
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(124, 208));
    ASSERT_TRUE(view.IsTrackingLink());
    EXPECT_EQ(QWidget::mouseGrabber(), Viewport()) << "the view holds the mouse between presses";
    Move({205, 230}, Qt::NoButton);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(205, 230));
    Move({230, 280}, Qt::NoButton);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(230, 280));
    Move({300, 300}, Qt::NoButton);
    SaveScreenshot(Grab(), "script_link_drawing.png");
    Move({356, 304}, Qt::NoButton);  // q's input pin
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, QPoint(356, 304));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(356, 304));
    EXPECT_FALSE(view.IsTracking());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    ASSERT_EQ(p->GetLinkPin(1)->LinkCount(), 1);
    auto* link = dynamic_cast<CTQDrawLinkObject*>(p->GetLinkPin(1)->GetLink(0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetTargetPin(), q->GetLinkPin(0));
    EXPECT_EQ(link->DragPinCount(), 2);
    EXPECT_EQ(link->GetDragPin(0)->GetPos(), (CTQPointReal{204, 228}));
    EXPECT_EQ(link->GetDragPin(1)->GetPos(), (CTQPointReal{228, 276}));
    SaveScreenshot(Grab(), "script_link_drawn.png");
    const int id = link->GetId();
    Undo();
    EXPECT_EQ(view.FindObject(id), nullptr);
    Redo();
    EXPECT_NE(view.FindObject(id), nullptr);

    // Esc during a second link discards it.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(124, 208));
    Move({200, 400}, Qt::NoButton);
    QTest::keyClick(frame.GetViewWidget(), Qt::Key_Escape);
    EXPECT_FALSE(view.IsTracking());
    EXPECT_EQ(p->GetLinkPin(1)->LinkCount(), 1);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(CanvasScript, APropertyEditedInTheControlIsOneUndoStep)
{
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(90, 80));
    view.Select(b);
    CTQDrawPropTree* control = frame.GetPropertyControl();
    EXPECT_TRUE(control->ShowsView(&view));
    QLineEdit* editor = EditX(control);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "300");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(a->GetPos().x, 300);
    EXPECT_EQ(b->GetPos().x, 300);
    SaveScreenshot(Grab(), "script_property_edited.png");
    ASSERT_EQ(view.GetHistory().UndoCount(), 1);
    EXPECT_EQ(std::string(view.GetHistory().GetNextUndo()->GetName()).rfind("Change Property: '", 0), 0u);
    frame.GetViewWidget()->setFocus();
    Undo();
    EXPECT_EQ(a->GetPos().x, 48);
    EXPECT_EQ(b->GetPos().x, 216);
    Redo();
    EXPECT_EQ(b->GetPos().x, 300);
}

TEST_F(CanvasScript, ArrowKeysWithAndWithoutShiftAndZoomInAndOut)
{
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(90, 80));
    QTest::keyClick(frame.GetViewWidget(), Qt::Key_Right);
    QTest::keyClick(frame.GetViewWidget(), Qt::Key_Down);
    EXPECT_EQ(a->GetPos(), (CTQPointReal{60, 60}));
    QTest::keyClick(frame.GetViewWidget(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(frame.GetViewWidget(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(a->GetPos(), (CTQPointReal{59, 59}));
    EXPECT_EQ(view.GetHistory().UndoCount(), 4);
    view.UndoSteps(4);
    QTRY_COMPARE(view.GetHistory().UndoCount(), 0);  // the further steps run from the posted queue
    EXPECT_EQ(a->GetPos(), (CTQPointReal{48, 48}));

    for (const double zoom : {2.0, 0.5, 1.0}) {
        view.SetZoom(zoom, true);
        frame.GetViewWidget()->ScrollToPosition({0, 0});
        const QImage shot = Grab();
        SaveScreenshot(shot,
                       zoom == 2.0 ? "script_zoom_2.png" : zoom == 0.5 ? "script_zoom_0_5.png" : "script_zoom_1.png");
        CTQDrawObject* hit = nullptr;
        int part = -1;
        EXPECT_EQ(view.HitTestClient({70 * zoom, 70 * zoom}, hit, part), kHitBody) << zoom;
        EXPECT_EQ(hit, a) << zoom;
    }
}

// A label: a caption in its rectangle, in an orientation.
class Label : public CTQDrawObject {
 public:
    Label(CTQRectReal r, int orientation, bool mirror) : m_box(r), m_orientation(orientation), m_mirror(mirror)
    {
        SetPosValue({r.left, r.top});
    }
    void RecalcBounds() override
    {
        CTQDrawObject::RecalcBounds();
        tqc::UnionRect(m_rect, m_rect, m_box);
    }
    void Draw(IDrawSurface& surface) override
    {
        CTQTextInRect t;
        t.text = "Gain stage two of the mixer";
        t.rect = m_box;
        t.marginX = t.marginY = 2;
        t.orientation = m_orientation;
        t.mirror = m_mirror;
        t.fontSize = 14;
        t.textColor = RGB(0, 0, 200);
        t.backColor = RGB(255, 255, 255);
        GetView()->DrawTextInRect(surface, t);
    }
    CTQRectReal m_box;

 private:
    int m_orientation;
    bool m_mirror;
};

bool IsText(QColor c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 60; }

TEST(TextInRect, FourOrientationsAtThreeZoomsWithATransparentBackground)
{
    CTQDrawView view;
    struct Case {
        int orientation;
        bool mirror;
        CTQRectReal box;
    };
    // Wide boxes for the upright texts, tall ones for the turned texts.
    const Case cases[] = {
        {1, false, {24, 24, 144, 88}},
        {2, false, {168, 24, 232, 144}},
        {3, true, {240, 24, 360, 88}},
        {4, false, {384, 24, 448, 144}},
    };
    std::vector<Label*> labels;
    for (const Case& c : cases) {
        labels.push_back(new Label(c.box, c.orientation, c.mirror));
        view.AddObject(labels.back(), true);
    }
    CTQDrawViewWidget widget;
    widget.resize(940, 340);
    widget.SetView(&view);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    std::vector<QRect> bounds1;
    for (const double zoom : {0.5, 1.0, 2.0}) {
        view.SetZoom(zoom, true);
        widget.ScrollToPosition({0, 0});
        QApplication::processEvents();
        const QImage image = widget.viewport()->grab().toImage();
        SaveScreenshot(image, zoom == 0.5 ? "text_zoom_0_5.png" : zoom == 1.0 ? "text_zoom_1.png" : "text_zoom_2.png");
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const CTQRectReal& r = labels[i]->m_box;
            const QRect box(QPoint(RoundPixel(r.left * zoom), RoundPixel(r.top * zoom)),
                            QPoint(RoundPixel(r.right * zoom) - 1, RoundPixel(r.bottom * zoom) - 1));
            QRect ink;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (IsText(image.pixelColor(x, y)))
                        ink |= QRect(x, y, 1, 1);
            ASSERT_FALSE(ink.isEmpty()) << "orientation " << cases[i].orientation << " zoom " << zoom;
            const QPoint c = ink.center() - box.center();
            switch (cases[i].orientation) {
            case 1: EXPECT_LT(c.y(), 0) << "the first line is at the top, zoom " << zoom; break;
            case 2: EXPECT_GT(c.x(), 0) << "turned by 90 degrees the top is at the right, zoom " << zoom; break;
            case 3: EXPECT_GT(c.x(), -box.width() / 8) << "mirrored, the left-aligned text is at the right, zoom " << zoom; break;
            case 4: EXPECT_LT(c.x(), 0) << "turned by 270 degrees the top is at the left, zoom " << zoom; break;
            default: break;
            }
            if (zoom == 1.0) {
                bounds1.push_back(ink);
            } else if (zoom == 2.0) {
                // The same line breaks at every zoom: the ink scales with the zoom.
                EXPECT_NEAR(ink.width(), 2 * bounds1[i].width(), 6) << cases[i].orientation;
                EXPECT_NEAR(ink.height(), 2 * bounds1[i].height(), 6) << cases[i].orientation;
            }
        }
        if (zoom == 1.0) {
            // The background is transparent: a grid dot at (132, 84) inside the first box shows through.
            EXPECT_EQ(image.pixelColor(132, 84), QColor(100, 100, 100));
        }
    }
}

TEST_F(CanvasScript, TheContextMenuAndTheAlignToolbarRunTheirCommands)
{
    // Align left from the toolbar: b, selected last, is the reference.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(90, 80));
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(250, 80));
    ASSERT_EQ(view.GetSelection().size(), 2u);
    b->SetPosValue({216, 72});
    frame.UpdateCommandStates();
    QAction* alignTop = nullptr;
    for (QAction* action : frame.GetAlignToolbar()->actions())
        if (action->data().isValid() && action->data().toInt() == kCmdAlignTop)
            alignTop = action;
    ASSERT_NE(alignTop, nullptr);
    ASSERT_TRUE(alignTop->isEnabled());
    QTest::mouseClick(frame.GetAlignToolbar()->widgetForAction(alignTop), Qt::LeftButton);
    EXPECT_EQ(a->GetPos().y, 72);
    Undo();
    EXPECT_EQ(a->GetPos().y, 48);
    SaveScreenshot(Grab(), "script_align_toolbar.png");

    // Delete from the context menu of a.
    QTimer::singleShot(200, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        SaveScreenshot(menu->grab().toImage(), "script_context_menu.png");
        for (QAction* action : menu->actions())
            if (action->data().isValid() && action->data().toInt() == kCmdEditClear)
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint at(90, 80);
    const int ida = a->GetId(), idb = b->GetId();
    QTest::mousePress(Viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(view.FindObject(ida), nullptr) << "the selection was deleted";
    EXPECT_EQ(view.FindObject(idb), nullptr);
    EXPECT_FALSE(view.IsContextMenuActive());
}

TEST_F(CanvasScript, ThePrintPreviewShowsTheCanvasPage)
{
    bool shown = false;
    QTimer::singleShot(400, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog != nullptr && dialog->isVisible()) {
                shown = true;
                SaveScreenshot(dialog->grab().toImage(), "script_print_preview.png");
                dialog->reject();
            }
    });
    frame.OnFilePrintPreview();
    EXPECT_TRUE(shown);
    EXPECT_EQ(view.GetZoom(), 1.0);
}

TEST_F(CanvasScript, AnEmptiedNumberIsRefusedAndRecordsNothing)
{
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(90, 80));
    QLineEdit* editor = EditX(frame.GetPropertyControl());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(a->GetPos().x, 48);
    EXPECT_EQ(view.GetHistory().UndoCount(), 0);
}

}  // namespace canvas_frame_test
