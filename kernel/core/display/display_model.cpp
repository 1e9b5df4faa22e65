#include "kernel/core/display/display_model.h"

#include <algorithm>
#include <cmath>

namespace Qev {

namespace {

int Truncate(double value) { return static_cast<int>(std::trunc(value)); }

// One axis of steps 5 and 6: a scroll bar when the scaled document is larger
// than the client, otherwise the document centred between two margins.
AxisLayout LayOutAxis(int documentExtent, double scale, int clientExtent, double scrollPos, int scrollStep)
{
    AxisLayout axis;
    axis.scaled = Truncate(documentExtent * scale);
    if (axis.scaled > clientExtent) {
        axis.scrollBar = true;
        axis.scrollOffset = Truncate((axis.scaled - clientExtent) * scrollPos);
        axis.visible = clientExtent;
        axis.lineStep = Truncate(scrollStep * scale);
    } else if (axis.scaled < clientExtent) {
        axis.margin = (clientExtent - axis.scaled) / 2;
        axis.documentOffset = axis.margin;
        axis.visible = clientExtent - 2 * axis.margin;
    } else {
        axis.visible = clientExtent;
    }
    return axis;
}

}  // namespace

FitAction DecideFit(int fitMode, LayoutReason reason)
{
    if (reason == LayoutReason::WindowFitted) return FitAction::WindowToDocument;
    switch (fitMode) {
    case FIT_DOCUMENT_TO_WINDOW:
        return reason == LayoutReason::ZoomOrDocument ? FitAction::None : FitAction::DocumentToWindow;
    case FIT_WINDOW_TO_DOCUMENT:
        return reason == LayoutReason::UserMovedOrSized ? FitAction::None : FitAction::WindowToDocument;
    case FIT_AUTOMATIC:
        if (reason == LayoutReason::UserMovedOrSized || reason == LayoutReason::FitModeChanged)
            return FitAction::DocumentToWindow;
        return reason == LayoutReason::ZoomOrDocument ? FitAction::WindowToDocument : FitAction::None;
    default:
        return FitAction::None;
    }
}

LayoutResult ComputeLayout(const LayoutInput& in)
{
    LayoutResult out;
    const int width = std::max(in.documentWidth, 1);
    const int height = std::max(in.documentHeight, 1);
    out.clientWidth = std::max(in.clientWidth, 1);
    out.clientHeight = std::max(in.clientHeight, 1);
    const int cw = out.clientWidth;
    const int ch = out.clientHeight;

    if (in.fit == FitAction::DocumentToWindow) {
        out.scaleX = static_cast<double>(cw) / width;
        out.scaleY = static_cast<double>(ch) / height;
        if (in.keepAspectRatio) out.scaleX = out.scaleY = std::min(out.scaleX, out.scaleY);
        double zoom = (out.scaleX + out.scaleY) / 2;
        if (in.docked && in.hostZoom != 0) zoom /= in.hostZoom;
        out.fittedZoom = zoom;
    } else if (in.docked) {
        out.scaleX = out.scaleY = in.hostZoom * in.zoom;
    } else {
        out.scaleX = out.scaleY = in.zoom;
    }

    out.horizontal = LayOutAxis(width, out.scaleX, cw, in.horizontalScrollPos, in.horizontalScrollStep);
    out.vertical = LayOutAxis(height, out.scaleY, ch, in.verticalScrollPos, in.verticalScrollStep);
    if (const int m = out.horizontal.margin; m > 0) {
        out.margins.push_back({0, 0, m, ch});
        out.margins.push_back({cw - m, 0, cw, ch});
    }
    if (const int m = out.vertical.margin; m > 0) {
        out.margins.push_back({0, 0, cw, m});
        out.margins.push_back({0, ch - m, cw, ch});
    }
    return out;
}

std::optional<RectI> FitWindowToDocument(int documentWidth, int documentHeight, double zoom,
                                         const WindowFrame& frame, bool horizontalBar, bool verticalBar,
                                         const RectI& work, const RectI& current)
{
    const int frameWidth = frame.left + frame.right + (verticalBar ? frame.verticalScrollBarWidth : 0);
    const int frameHeight = frame.top + frame.bottom + (horizontalBar ? frame.horizontalScrollBarHeight : 0);
    const int width = std::min(Truncate(documentWidth * zoom + frameWidth), work.width());
    const int height = std::min(Truncate(documentHeight * zoom + frameHeight), work.height());
    // The window keeps its place unless its new size would take it past the
    // work area's right or bottom edge.
    const int x = current.left - std::max(0, current.left + width - work.right);
    const int y = current.top - std::max(0, current.top + height - work.bottom);
    const RectI fitted{x, y, x + width, y + height};
    if (fitted == current) return std::nullopt;
    return fitted;
}

RectI FirstPlacement(int documentWidth, int documentHeight, const WindowFrame& frame, const RectI& work,
                     int random1, int random2)
{
    const int clientWidth = std::clamp(documentWidth, 0, work.width());
    const int clientHeight = std::clamp(documentHeight, 0, work.height());
    const int width = clientWidth + frame.left + frame.right;
    const int height = clientHeight + frame.top + frame.bottom;
    const auto place = [](int low, int high, int extent, int random) {
        const int range = high - extent - 5 - (low + 5);
        return low + 5 + (range > 0 ? random % range : 0);
    };
    const int x = place(work.left, work.right, width, random1);
    const int y = place(work.top, work.bottom, height, random2);
    return {x, y, x + width, y + height};
}

int ChooseFullScreenMonitor(int index, int monitorCount, int nearest)
{
    return index >= 0 && index < monitorCount ? index : nearest;
}

TIME RefreshInterval(int mode, TIME minInterval, double maxFrequency)
{
    switch (mode) {
    case REFRESH_LIMIT_TIME:
        return minInterval;
    case REFRESH_LIMIT_FREQUENCY:
        return static_cast<TIME>(10000000.0 / (maxFrequency > 0 ? maxFrequency : 1.0));
    default:
        return 0;
    }
}

TIME RefreshDelay(TIME interval, TIME lastDrawing, TIME now)
{
    if (interval <= 0) return 10000;
    return std::max<TIME>(0, lastDrawing + interval - now);
}

DrawRects ComputeDrawRects(const LayoutResult& layout, int documentWidth, int documentHeight)
{
    const int width = std::max(documentWidth, 1);
    const int height = std::max(documentHeight, 1);
    const auto& h = layout.horizontal;
    const auto& v = layout.vertical;
    DrawRects rects;
    rects.destination = {double(h.documentOffset), double(v.documentOffset), double(h.visible), double(v.visible)};
    const tqc::draw::PointD origin = ClientToDocument(layout, h.documentOffset, v.documentOffset);
    rects.source.x = std::clamp<double>(origin.x, 0, width - 1);
    rects.source.y = std::clamp<double>(origin.y, 0, height - 1);
    rects.source.width = std::min(Truncate(h.visible / layout.scaleX), width);
    rects.source.height = std::min(Truncate(v.visible / layout.scaleY), height);
    return rects;
}

tqc::draw::PointD ClientToDocument(const LayoutResult& layout, int x, int y)
{
    const auto& h = layout.horizontal;
    const auto& v = layout.vertical;
    return {double(Truncate((h.scrollOffset + x - h.documentOffset) / layout.scaleX)),
            double(Truncate((v.scrollOffset + y - v.documentOffset) / layout.scaleY))};
}

std::optional<int> ScrollTarget(ScrollAction request, const ScrollBarInfo& bar, int lineStep)
{
    const int last = bar.max - bar.page + 1;
    int p = bar.pos;
    switch (request) {
    case ScrollAction::LineUp: p = std::max(bar.min, bar.pos - lineStep); break;
    case ScrollAction::LineDown: p = std::min(last, bar.pos + lineStep); break;
    case ScrollAction::PageUp: p = std::max(bar.min, bar.pos - bar.page); break;
    case ScrollAction::PageDown: p = std::min(last, bar.pos + bar.page); break;
    case ScrollAction::Top: p = bar.min; break;
    case ScrollAction::Bottom: p = last; break;
    case ScrollAction::ThumbPosition:
    case ScrollAction::ThumbTrack: p = bar.trackPos; break;
    case ScrollAction::EndScroll: break;
    }
    if (p == bar.pos) return std::nullopt;
    return p;
}

double ScrollFraction(int position, const ScrollBarInfo& bar)
{
    // The last bar position lies one past the scrollable range: it still means the end.
    const int range = bar.max - bar.page - bar.min;
    return range > 0 ? std::clamp(static_cast<double>(position) / range, 0.0, 1.0) : 0.0;
}

int ScrollOffset(double fraction, const ScrollBarInfo& bar)
{
    return Truncate((bar.max - bar.page - bar.min) * fraction);
}

bool CParameterEchoList::TakeEcho(const std::string& id)
{
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    if (found == m_ids.end()) return false;
    m_ids.erase(found);
    return true;
}

double ClampZoom(double zoom)
{
    if (!(zoom > 0.0))
        return 1.0;
    return std::clamp(zoom, MIN_ZOOM, MAX_ZOOM);
}

double ClampScrollPosition(double position)
{
    if (!(position > 0.0))
        return 0.0;
    return std::min(position, 1.0);
}

}  // namespace Qev
