#pragma once
// The arithmetic of a block display window, apart from any window system: what
// the window fits, how the document is scaled, centred and scrolled, where a
// floating window first appears, how drawing is throttled and how client points
// map to document points. The window controller feeds it the window's state and
// applies the results; everything here tests without a display.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/drawing/geometry.h"
#include "common/windows/window_backend.h"
#include "qev/types.h"

namespace Qev {

using tqc::draw::RectI;
using tqc::windows::ScrollAction;
using tqc::windows::ScrollBarInfo;
using tqc::windows::WindowFrame;

// What a layout was asked for.
enum class LayoutReason : int {
    Created = 0,
    UserMovedOrSized = 1,  // also a changed title bar
    ZoomOrDocument = 2,    // zoom, host zoom, rotation or document size
    FitModeChanged = 3,
    AspectChanged = 4,
    WindowFitted = 7,  // the window was just fitted to the document
};

// Fit modes as the "kernel::fit_mode" parameter stores them.
enum FitMode : int { FIT_NONE = 0, FIT_DOCUMENT_TO_WINDOW = 1, FIT_WINDOW_TO_DOCUMENT = 2, FIT_AUTOMATIC = 3 };

enum class FitAction { None, DocumentToWindow, WindowToDocument };

FitAction DecideFit(int fitMode, LayoutReason reason);

// The layout of one axis of the client area.
struct AxisLayout {
    bool scrollBar = false;  // the scaled document is larger than the client
    int scaled = 0;          // scaled document extent
    int scrollOffset = 0;    // pixels of the scaled document scrolled out
    int documentOffset = 0;  // where the document starts in the client area
    int visible = 0;         // client pixels the document covers
    int lineStep = 0;        // pixels of one scroll line
    int margin = 0;          // width of each of the two margins, 0 for none
    friend bool operator==(const AxisLayout&, const AxisLayout&) = default;
};

struct LayoutInput {
    FitAction fit = FitAction::None;
    int documentWidth = 1;  // rotation applied
    int documentHeight = 1;
    int clientWidth = 1;
    int clientHeight = 1;
    double zoom = 1.0;
    double hostZoom = 1.0;
    bool docked = false;
    bool keepAspectRatio = true;
    double horizontalScrollPos = 0.0;
    double verticalScrollPos = 0.0;
    int horizontalScrollStep = 1;  // document units
    int verticalScrollStep = 1;
};

struct LayoutResult {
    int clientWidth = 1;
    int clientHeight = 1;
    double scaleX = 1.0;
    double scaleY = 1.0;
    AxisLayout horizontal;
    AxisLayout vertical;
    std::vector<RectI> margins;  // the client areas around a centred document
    // The zoom that fitting the document to the window arrived at.
    std::optional<double> fittedZoom;

    // The ranges the shown scroll bars are given.
    ScrollBarInfo HorizontalBar() const { return {0, horizontal.scaled, clientWidth, horizontal.scrollOffset, 0}; }
    ScrollBarInfo VerticalBar() const { return {0, vertical.scaled, clientHeight, vertical.scrollOffset, 0}; }
};

// Scales, centres and scrolls the document in the client area. A window that is
// to be fitted to the document is handled by FitWindowToDocument first; when
// the window did not change, the layout runs with FitAction::None. Sizes below
// 1 count as 1, so an empty document never divides by zero.
LayoutResult ComputeLayout(const LayoutInput& input);

// The window rectangle that fits the zoomed document, limited to the work area
// and moved back inside it; nullopt when that is the current rectangle.
std::optional<RectI> FitWindowToDocument(int documentWidth, int documentHeight, double zoom,
                                         const WindowFrame& frame, bool horizontalBar, bool verticalBar,
                                         const RectI& work, const RectI& current);

// Where a floating window with no stored size first appears: its client area is
// the document clamped to the work area, at a place drawn from two 15-bit random
// numbers at least 5 pixels inside the work area's left and top edges. When the
// window leaves no free range on an axis it stands at 5 pixels in.
RectI FirstPlacement(int documentWidth, int documentHeight, const WindowFrame& frame, const RectI& work,
                     int random1, int random2);

// A small generator with the 0..32767 range the placement expects.
class CRandom15 {
public:
    explicit CRandom15(std::uint32_t seed) : m_state(seed) {}
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t m_state;
};

// The monitor a full-screen window covers: the one of that index, or the one
// nearest to the window when the index is outside the list.
int ChooseFullScreenMonitor(int index, int monitorCount, int nearest);

// The zooms a window takes from its stored parameter: 0 or less and NaN are
// the default 1; the rest is held to [MIN_ZOOM, MAX_ZOOM], which keeps every
// scaled document countable in pixels.
inline constexpr double MIN_ZOOM = 1.0 / 64;
inline constexpr double MAX_ZOOM = 64.0;
double ClampZoom(double zoom);
// A stored scroll position (a fraction of the scrollable range) held to 0..1;
// NaN is 0.
double ClampScrollPosition(double position);

// Refresh-rate modes as "kernel::window_refresh_rate_mode" stores them.
enum RefreshMode : int { REFRESH_UNLIMITED = 0, REFRESH_LIMIT_TIME = 1, REFRESH_LIMIT_FREQUENCY = 2 };

// The minimum time between two drawings, in 100-ns units (0: no limit).
TIME RefreshInterval(int mode, TIME minInterval, double maxFrequency);
// How long a requested drawing waits: 1 ms without a limit, otherwise until
// the interval after the last drawing has passed.
TIME RefreshDelay(TIME interval, TIME lastDrawing, TIME now);

// The part of the document that the visible client area shows, in document
// coordinates, and the client rectangle it is drawn to. Both (x, y, width, height).
struct DrawRects {
    tqc::draw::RectD source;
    tqc::draw::RectD destination;
};
DrawRects ComputeDrawRects(const LayoutResult& layout, int documentWidth, int documentHeight);

// A client point in document coordinates.
tqc::draw::PointD ClientToDocument(const LayoutResult& layout, int x, int y);

// The position the request leads to, or nullopt when it changes nothing.
std::optional<int> ScrollTarget(ScrollAction request, const ScrollBarInfo& bar, int lineStep);
// A bar position as a fraction of the scrollable range (0 to 1), and back.
double ScrollFraction(int position, const ScrollBarInfo& bar);
int ScrollOffset(double fraction, const ScrollBarInfo& bar);

// Parameter ids that the window wrote itself: each comes back once as a change
// and is then ignored.
class CParameterEchoList {
public:
    void Add(std::string id) { m_ids.push_back(std::move(id)); }
    // True (and the entry is gone) when the change is the echo of a write.
    bool TakeEcho(const std::string& id);
    std::size_t Size() const { return m_ids.size(); }

private:
    std::vector<std::string> m_ids;
};

}  // namespace Qev
