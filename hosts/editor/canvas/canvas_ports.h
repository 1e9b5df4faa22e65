#pragma once
// What the canvas model needs of the window that shows it, of the surface it
// paints on and of the frame around it. The Qt view implements them; the
// model's tests use fakes.
#include <functional>
#include <string>
#include <vector>

#include "common/graphics/win32_graphics.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/geometry.h"

namespace tqc::draw {
class CTQBitmap;
}

class CTQDrawCommandSet;
class CTQDrawView;
class CTQPropertySet;

// The scrolling window: client area in pixels, device scroll position, the
// scroll range, invalidation in client pixels, focus and the Shift key.
class IDrawViewport {
 public:
    virtual ~IDrawViewport() = default;
    virtual CTQSize GetClientSize() const = 0;
    virtual CTQPoint GetScrollPosition() const = 0;
    // The scroll range (the zoomed document size in pixels).
    virtual void SetScrollSizes(CTQSize total) = 0;
    // Scrolls there, kept within the scroll range.
    virtual void ScrollToPosition(CTQPoint position) = 0;
    // Null: the whole client area.
    virtual void InvalidateClient(const CTQRect* rect, bool erase) = 0;
    virtual bool HasHorizontalScrollBar() const = 0;
    virtual bool HasVerticalScrollBar() const = 0;
    virtual void TakeFocus() = 0;
    virtual bool IsShiftDown() const = 0;
    virtual bool IsCtrlDown() const = 0;
    // Shows the cursor of a kind (0 arrow, 1 no, 2 move, 3 read-only object,
    // 4 up arrow, 5 cross, 6-9 resize, 10 copy).
    virtual void SetCursorKind(int /*kind*/) {}
    // Puts the pointer where it is, so that the window gets a mouse move.
    virtual void RefreshPointer() {}
};

// Feedback of a drag and text in a rectangle, drawn on top of the canvas.
struct CTQTextInRect {
    const char* text = nullptr;
    CTQRectReal rect{};  // document units
    double marginX = 0, marginY = 0;
    int orientation = 1;  // 1 normal, 2 turned by 90 degrees, 3 normal or mirrored, 4 turned by 270 degrees
    int hAlign = 0;       // 0 left, 1 right, 2 centred
    int vAlign = 0;       // 0 top, 1 bottom, 2 centred, other: the whole area
    const char* fontFamily = nullptr;
    double fontSize = 10.0;  // pixels at zoom 1
    COLORREF textColor = 0;
    COLORREF backColor = RGB(255, 255, 255);
    bool mirror = false;
};

// The surface objects paint on, in canvas pixels.
class IDrawSurface {
 public:
    virtual ~IDrawSurface() = default;
    virtual void SetPixel(int x, int y, COLORREF color) = 0;
    // Many pixels of one colour (the grid's dots).
    virtual void SetPixels(const std::vector<CTQPoint>& points, COLORREF color)
    {
        for (const CTQPoint& p : points) SetPixel(p.x, p.y, color);
    }
    // Filled and outlined in one colour, corners of the given width and height.
    virtual void RoundRect(const CTQRect& rect, int cornerWidth, int cornerHeight, COLORREF color) = 0;
    virtual void FillRect(const CTQRect& rect, COLORREF color) = 0;
    virtual void Polyline(const std::vector<CTQPoint>& points, int penWidth, COLORREF color) = 0;
    // A closed outline of one pixel filled inside; by default only the outline.
    virtual void Polygon(const std::vector<CTQPoint>& points, COLORREF pen, COLORREF /*fill*/)
    {
        std::vector<CTQPoint> closed = points;
        if (!closed.empty()) closed.push_back(closed.front());
        Polyline(closed, 1, pen);
    }
    virtual bool RectVisible(const CTQRect& rect) const = 0;
    // The dotted outline of a drag or the rubber band; the line of a link being drawn.
    virtual void FeedbackRect(const CTQRect& rect) = 0;
    virtual void FeedbackLine(CTQPoint from, CTQPoint to) = 0;
    // Word-wrapped text laid out at document scale, drawn at the zoom with a transparent background.
    virtual void DrawTextInRect(const CTQTextInRect& text, double zoom) = 0;
    // A picture scaled into the rectangle, its pixels of the key colour left out.
    virtual void DrawBitmap(const tqc::draw::CTQBitmap& /*bitmap*/, const CTQRect& /*rect*/, COLORREF /*key*/) {}
    // A line of a width, drawn smooth.
    virtual void Line(CTQPointReal from, CTQPointReal to, double width, COLORREF color)
    {
        Polyline({{int(from.x), int(from.y)}, {int(to.x), int(to.y)}}, int(width), color);
    }
};

// Calls run later on the GUI thread, after the handler that posted them.
class IPostedQueue {
 public:
    virtual ~IPostedQueue() = default;
    virtual void Post(std::function<void()> call) = 0;
};

// The property control a view shows its selection in.
class IDrawPropertyLink {
 public:
    virtual ~IDrawPropertyLink() = default;
    virtual bool ShowsView(const CTQDrawView* view) const = 0;
    // Shows the sets (the selected objects' properties, in selection order) for the view.
    virtual void Link(CTQDrawView* view, const std::vector<CTQPropertySet*>& sets) = 0;
    virtual void Unlink() = 0;
};

// What the view takes from its frame and the main window.
class ICanvasHost {
 public:
    virtual ~ICanvasHost() = default;
    // The main window's MDI mode, passed to the objects on activation.
    virtual int GetMdiMode() const = 0;
    // Makes the view's frame the active child of the main window.
    virtual void ActivateFrame(CTQDrawView& view) = 0;
    // The document's modified flag changed.
    virtual void OnModifiedChanged(CTQDrawView& /*view*/, bool /*modified*/) {}
    // The Edit menu (the second menu of the shared menu) is built again from the
    // commands; the accelerators join the main window's default ones.
    virtual void RebuildEditMenu(CTQDrawView& /*view*/, CTQDrawCommandSet& /*commands*/) {}
    // Shows the commands as a popup menu at the client point; the chosen id, 0 for none.
    virtual int TrackPopupMenu(CTQDrawView& /*view*/, CTQDrawCommandSet& /*commands*/,
                               CTQPoint /*clientPoint*/)
    {
        return 0;
    }
    // The hover text (null: none) at a client point.
    virtual void ShowToolTip(CTQDrawView& /*view*/, const char* /*text*/, CTQPoint /*clientPoint*/) {}
    // An error an edit ended with.
    virtual void ReportError(CTQDrawView& /*view*/, const std::string& /*message*/) {}
    virtual void Beep() {}
};
