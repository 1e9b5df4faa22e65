#include "hosts/editor/core/window_placement.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "hosts/controls/logic/monitor.h"
#include "hosts/editor/core/app_ext.h"

void CTQWindowPlacement::Clear() noexcept
{
    static_cast<TQWindowPlacementData&>(*this) = TQWindowPlacementData{};
}

bool CTQWindowPlacement::LoadFromProfile(const CTQWinAppExt& app, const char* section)
{
    TQWindowPlacementData data{};
    if (!app.GetProfileBinary(section, kWindowPlacementEntry, &data, sizeof data))
        return false;
    static_cast<TQWindowPlacementData&>(*this) = data;
    return true;
}

bool CTQWindowPlacement::SaveToProfile(CTQWinAppExt& app, const char* section) const
{
    const TQWindowPlacementData& data = *this;
    return app.WriteProfileBinary(section, kWindowPlacementEntry, &data, sizeof data);
}

bool CTQWindowPlacement::FromText(const char* text)
{
    if (!text)
        return false;
    // "[%i;%i,%i;%i,%i;%i,%i,%i,%i]": each number as %i reads it (sign, 0x, leading 0), within int.
    static constexpr char kSeparators[] = {'[', ';', ',', ';', ',', ';', ',', ',', ','};
    int v[9];
    const char* at = text;
    for (int i = 0; i < 9; ++i) {
        while (std::isspace(static_cast<unsigned char>(*at)))
            ++at;
        if (*at++ != kSeparators[i])
            return false;
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(at, &end, 0);
        if (end == at || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
            return false;
        v[i] = static_cast<int>(value);
        at = end;
    }
    length = sizeof(TQWindowPlacementData);
    flags = 0;
    showCmd = v[0];
    minPosition = {v[1], v[2]};
    maxPosition = {v[3], v[4]};
    normalPosition = {v[5], v[6], v[7], v[8]};
    return true;
}

bool CTQWindowPlacement::ToText(CTQString& text) const
{
    text.Format("[%i;%i,%i;%i,%i;%i,%i,%i,%i]", showCmd, minPosition.x, minPosition.y, maxPosition.x, maxPosition.y,
                normalPosition.left, normalPosition.top, normalPosition.right, normalPosition.bottom);
    return true;
}

bool CTQWindowPlacement::Plan(const ITQPlacedWindow& window, bool allowMaximized, bool allowMinimized,
                              TQWindowPlacementData& planned) const
{
    if (!IsValid())
        return false;
    TQWindowPlacementData copy = *this;
    if (copy.showCmd == SW_SHOWMINIMIZED && !allowMinimized) {
        copy.showCmd = SW_SHOWNORMAL;
        copy.flags = WPF_SETMINPOSITION;
    } else if (copy.showCmd == SW_SHOWMAXIMIZED && allowMaximized) {
        copy.flags = WPF_RESTORETOMAXIMIZED;
    } else if (copy.showCmd == SW_SHOWMAXIMIZED) {
        copy.showCmd = SW_SHOWNORMAL;
        copy.flags = WPF_SETMINPOSITION;
    } else {
        copy.flags = WPF_SETMINPOSITION;
    }
    copy.minPosition = {0, 0};
    copy.maxPosition = {-kBorderSize, -kBorderSize};
    planned.showCmd = copy.showCmd;  // reported even when the placement is not applied

    CTQMonitor monitor;
    monitor.FromRect(copy.normalPosition);
    const CTQRect& work = monitor.GetWorkArea();
    const CTQRect& normal = copy.normalPosition;
    const CTQRect overlap{std::max(normal.left, work.left), std::max(normal.top, work.top),
                          std::min(normal.right, work.right), std::min(normal.bottom, work.bottom)};
    if (overlap.left >= overlap.right || overlap.top >= overlap.bottom)
        return false;
    if (window.HasSizingBorder()) {
        copy.normalPosition = overlap;
    } else {
        // A fixed-size window keeps its size; only its corner moves (64-bit sums: the corner may be anywhere).
        const CTQRect now = window.GetWindowRect();
        const auto moved = [](std::int32_t start, std::int32_t from, std::int32_t to) {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(
                std::int64_t{start} + std::int64_t{to} - std::int64_t{from}, INT32_MIN, INT32_MAX));
        };
        copy.normalPosition = {overlap.left, overlap.top, moved(overlap.left, now.left, now.right),
                               moved(overlap.top, now.top, now.bottom)};
    }
    planned = copy;
    return true;
}

bool CTQWindowPlacement::Apply(ITQPlacedWindow& window, bool allowMaximized, bool allowMinimized, int* showCmd) const
{
    TQWindowPlacementData planned{};
    const bool placed = Plan(window, allowMaximized, allowMinimized, planned);
    if (showCmd && IsValid())
        *showCmd = planned.showCmd;
    return placed && window.SetWindowPlacement(planned);
}
