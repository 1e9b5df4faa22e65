#pragma once
// Display monitors: the bounds and work area of each screen, found from a
// handle, a point or a rectangle (the nearest monitor when none holds it), and
// the placement of a rectangle inside the work area of its monitor.
//
// The screens come from a monitor source that the window layer installs
// (TQControls installs one over the toolkit's screens); with no source there is
// no monitor. Rectangles are in virtual-screen pixels, right and bottom
// exclusive.
#include <string>
#include <vector>

#include "common/base/export.h"
#include "common/base/win32.h"
#include "hosts/controls/model/geometry.h"

// A monitor handle: an opaque token of the monitor source.
struct HMONITOR__;
using HMONITOR = HMONITOR__*;

inline constexpr DWORD MONITORINFOF_PRIMARY = 0x00000001u;
inline constexpr int CCHDEVICENAME = 32;
inline constexpr DWORD ERROR_INVALID_MONITOR_HANDLE = 1461;

// The extended monitor information record (72 bytes).
struct MONITORINFOEXA {
    DWORD cbSize;
    CTQRect rcMonitor;
    CTQRect rcWork;
    DWORD dwFlags;
    char szDevice[CCHDEVICENAME];
};
static_assert(sizeof(MONITORINFOEXA) == 72);

namespace tqc {

struct MonitorRecord {
    HMONITOR handle = nullptr;
    CTQRect monitor{};
    CTQRect work{};
    bool primary = false;
    std::string name;
};

class QEV_EXPORT IMonitorSource {
 public:
    virtual ~IMonitorSource() = default;
    // The monitors now attached, the primary one first.
    virtual std::vector<MonitorRecord> Monitors() const = 0;
};

// Installs a source (null: none) and returns the one it replaces. The source
// must outlive its installation.
QEV_EXPORT const IMonitorSource* SetMonitorSource(const IMonitorSource* source) noexcept;

// The monitor that holds the point, else the nearest one; null when there is no monitor.
QEV_EXPORT HMONITOR MonitorFromPoint(CTQPoint point);
// The monitor that shares the most area with the rectangle, else the nearest
// one; an empty rectangle counts as its top-left point. Null when there is no monitor.
QEV_EXPORT HMONITOR MonitorFromRect(const CTQRect& rect);
// The information of a monitor; false with ERROR_INVALID_MONITOR_HANDLE as the
// thread's last error when the handle names no monitor now attached.
QEV_EXPORT bool GetMonitorInfo(HMONITOR monitor, MONITORINFOEXA& info);

// Moves the rectangle into the work area, keeping its size where it fits:
// horizontally, one at least as wide as the work area starts at its left edge and
// is cut to its right edge with `clip`; one that starts left of it starts at its
// left edge; one that ends right of it ends at its right edge. Vertically the
// same. True when the rectangle changed.
QEV_EXPORT bool FitRectToWorkArea(CTQRect& rect, const CTQRect& workArea, bool clip) noexcept;

}  // namespace tqc

// The information of one display monitor.
class QEV_EXPORT CTQMonitor {
 public:
    CTQMonitor() noexcept;
    // Attach; throws as Attach does.
    explicit CTQMonitor(HMONITOR monitor);
    virtual ~CTQMonitor();

    // Reads the monitor's information and keeps the handle; a handle that names no
    // monitor throws CTQWin32Exception with the last error.
    void Attach(HMONITOR monitor);
    // The monitor of the point or rectangle (the nearest one); CTQWin32Exception
    // with ERROR_INVALID_DATA when there is no monitor.
    void FromPoint(CTQPoint point);
    void FromRect(const CTQRect& rect);

    HMONITOR GetHandle() const noexcept { return m_monitor; }
    const MONITORINFOEXA& GetInfo() const noexcept { return m_info; }
    const CTQRect& GetMonitorRect() const noexcept { return m_info.rcMonitor; }
    const CTQRect& GetWorkArea() const noexcept { return m_info.rcWork; }

    // Fills `monitor` for the monitor nearest to the rectangle.
    static void GetMonitorFromRect(const CTQRect& rect, CTQMonitor& monitor);
    // tqc::FitRectToWorkArea in the work area of the monitor nearest to the
    // rectangle; throws as GetMonitorFromRect does.
    static bool FitRectToWorkArea(CTQRect& rect, bool clip);

 private:
    HMONITOR m_monitor = nullptr;
    MONITORINFOEXA m_info{};
};
