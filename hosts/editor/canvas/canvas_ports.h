#pragma once
// What the canvas model needs of the window that shows it, of the surface it
// paints on and of the frame around it. The Qt view implements them; the
// model's tests use fakes.
#include <vector>

#include "common/graphics/win32_graphics.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/geometry.h"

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
};

// The surface objects paint on, in canvas pixels.
class IDrawSurface {
 public:
    virtual ~IDrawSurface() = default;
    virtual void SetPixel(int x, int y, COLORREF color) = 0;
    // Filled and outlined in one colour, corners of the given width and height.
    virtual void RoundRect(const CTQRect& rect, int cornerWidth, int cornerHeight, COLORREF color) = 0;
    virtual void FillRect(const CTQRect& rect, COLORREF color) = 0;
    virtual void Polyline(const std::vector<CTQPoint>& points, int penWidth, COLORREF color) = 0;
    virtual bool RectVisible(const CTQRect& rect) const = 0;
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
};
