#include "hosts/controls/logic/monitor.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/base/exceptions.h"

namespace tqc {

namespace {

std::atomic<const IMonitorSource*> g_source{nullptr};

std::vector<MonitorRecord> AttachedMonitors()
{
    const IMonitorSource* source = g_source.load();
    return source ? source->Monitors() : std::vector<MonitorRecord>{};
}

std::int64_t Width(const CTQRect& r) { return std::int64_t{r.right} - r.left; }
std::int64_t Height(const CTQRect& r) { return std::int64_t{r.bottom} - r.top; }
bool IsEmpty(const CTQRect& r) { return Width(r) <= 0 || Height(r) <= 0; }

// The gap between two intervals (0 when they touch or overlap).
std::int64_t Gap(std::int64_t lo1, std::int64_t hi1, std::int64_t lo2, std::int64_t hi2)
{
    if (hi1 <= lo2)
        return lo2 - hi1;
    if (hi2 <= lo1)
        return lo1 - hi2;
    return 0;
}

// The squared distance between a monitor and a rectangle that it does not hold.
std::int64_t SquaredDistance(const CTQRect& monitor, std::int64_t left, std::int64_t top, std::int64_t right,
                             std::int64_t bottom)
{
    const std::int64_t dx = Gap(monitor.left, monitor.right, left, right);
    const std::int64_t dy = Gap(monitor.top, monitor.bottom, top, bottom);
    return dx * dx + dy * dy;
}

std::int64_t OverlapArea(const CTQRect& a, const CTQRect& b)
{
    const std::int64_t w = std::min<std::int64_t>(a.right, b.right) - std::max<std::int64_t>(a.left, b.left);
    const std::int64_t h = std::min<std::int64_t>(a.bottom, b.bottom) - std::max<std::int64_t>(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The nearest monitor to the area (left, top)-(right, bottom), a point being an
// area one pixel wide and high; the first of equals wins.
HMONITOR Nearest(const std::vector<MonitorRecord>& monitors, std::int64_t left, std::int64_t top,
                 std::int64_t right, std::int64_t bottom)
{
    HMONITOR best = nullptr;
    std::int64_t bestDistance = 0;
    for (const MonitorRecord& m : monitors) {
        const std::int64_t d = SquaredDistance(m.monitor, left, top, right, bottom);
        if (!best || d < bestDistance) {
            best = m.handle;
            bestDistance = d;
        }
    }
    return best;
}

std::int32_t Saturated(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// One axis of FitRectToWorkArea.
void FitAxis(std::int32_t& low, std::int32_t& high, std::int32_t areaLow, std::int32_t areaHigh, bool clip)
{
    const std::int64_t extent = std::int64_t{high} - low;
    if (extent >= std::int64_t{areaHigh} - areaLow) {
        low = areaLow;
        high = clip ? areaHigh : Saturated(areaLow + extent);
    } else if (areaLow > low) {
        low = areaLow;
        high = Saturated(areaLow + extent);
    } else if (high > areaHigh) {
        high = areaHigh;
        low = Saturated(areaHigh - extent);
    }
}

}  // namespace

const IMonitorSource* SetMonitorSource(const IMonitorSource* source) noexcept
{
    return g_source.exchange(source);
}

HMONITOR MonitorFromPoint(CTQPoint point)
{
    const std::vector<MonitorRecord> monitors = AttachedMonitors();
    for (const MonitorRecord& m : monitors)
        if (point.x >= m.monitor.left && point.x < m.monitor.right && point.y >= m.monitor.top &&
            point.y < m.monitor.bottom)
            return m.handle;
    return Nearest(monitors, point.x, point.y, std::int64_t{point.x} + 1, std::int64_t{point.y} + 1);
}

HMONITOR MonitorFromRect(const CTQRect& rect)
{
    if (IsEmpty(rect))
        return MonitorFromPoint({rect.left, rect.top});
    const std::vector<MonitorRecord> monitors = AttachedMonitors();
    HMONITOR best = nullptr;
    std::int64_t bestArea = 0;
    for (const MonitorRecord& m : monitors) {
        const std::int64_t area = OverlapArea(m.monitor, rect);
        if (area > bestArea) {
            best = m.handle;
            bestArea = area;
        }
    }
    return best ? best : Nearest(monitors, rect.left, rect.top, rect.right, rect.bottom);
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFOEXA& info)
{
    for (const MonitorRecord& m : AttachedMonitors()) {
        if (m.handle != monitor || !monitor)
            continue;
        info.cbSize = sizeof info;
        info.rcMonitor = m.monitor;
        info.rcWork = m.work;
        info.dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
        std::memset(info.szDevice, 0, sizeof info.szDevice);
        m.name.copy(info.szDevice, sizeof info.szDevice - 1);
        return true;
    }
    ::SetLastError(ERROR_INVALID_MONITOR_HANDLE);
    return false;
}

bool FitRectToWorkArea(CTQRect& rect, const CTQRect& workArea, bool clip) noexcept
{
    CTQRect fitted = rect;
    FitAxis(fitted.left, fitted.right, workArea.left, workArea.right, clip);
    FitAxis(fitted.top, fitted.bottom, workArea.top, workArea.bottom, clip);
    if (fitted.left == rect.left && fitted.top == rect.top && fitted.right == rect.right &&
        fitted.bottom == rect.bottom)
        return false;
    rect = fitted;
    return true;
}

}  // namespace tqc

CTQMonitor::CTQMonitor() noexcept = default;

CTQMonitor::CTQMonitor(HMONITOR monitor)
{
    Attach(monitor);
}

CTQMonitor::~CTQMonitor() = default;

void CTQMonitor::Attach(HMONITOR monitor)
{
    MONITORINFOEXA info{};
    if (!tqc::GetMonitorInfo(monitor, info))
        throw CTQWin32Exception(::GetLastError());
    m_monitor = monitor;
    m_info = info;
}

void CTQMonitor::FromPoint(CTQPoint point)
{
    const HMONITOR monitor = tqc::MonitorFromPoint(point);
    if (!monitor)
        throw CTQWin32Exception(ERROR_INVALID_DATA);
    Attach(monitor);
}

void CTQMonitor::FromRect(const CTQRect& rect)
{
    const HMONITOR monitor = tqc::MonitorFromRect(rect);
    if (!monitor)
        throw CTQWin32Exception(ERROR_INVALID_DATA);
    Attach(monitor);
}

void CTQMonitor::GetMonitorFromRect(const CTQRect& rect, CTQMonitor& monitor)
{
    monitor.FromRect(rect);
}

bool CTQMonitor::FitRectToWorkArea(CTQRect& rect, bool clip)
{
    CTQMonitor monitor;
    GetMonitorFromRect(rect, monitor);
    return tqc::FitRectToWorkArea(rect, monitor.GetWorkArea(), clip);
}
