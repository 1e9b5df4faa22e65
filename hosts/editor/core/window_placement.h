#pragma once
// The window placement record: where a window was, kept in the application's
// profile as the 44-byte binary value "WindowPlacement" and restored inside the
// work area of the monitor nearest to it.
//
// Text form: "[show;minX,minY;maxX,maxY;left,top,right,bottom]".
#include <cstdint>

#include "common/text/tq_string.h"
#include "hosts/controls/model/geometry.h"

class CTQWinAppExt;

inline constexpr const char* kWindowPlacementEntry = "WindowPlacement";

// Show commands and flags that a placement uses.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int WPF_SETMINPOSITION = 1;
inline constexpr int WPF_RESTORETOMAXIMIZED = 2;
// The width and height of a window border: a maximised window starts just off the work area.
inline constexpr int kBorderSize = 1;

// The stored layout: length (0: no placement), flags, show command, minimised
// and maximised positions, normal rectangle.
struct TQWindowPlacementData {
    std::int32_t length;
    std::int32_t flags;
    std::int32_t showCmd;
    CTQPoint minPosition;
    CTQPoint maxPosition;
    CTQRect normalPosition;
};
static_assert(sizeof(TQWindowPlacementData) == 44);

// What Apply needs of a window.
class ITQPlacedWindow {
 public:
    virtual ~ITQPlacedWindow() = default;
    // Whether the user can size the window by its border.
    virtual bool HasSizingBorder() const = 0;
    // The window's rectangle now, in screen pixels.
    virtual CTQRect GetWindowRect() const = 0;
    virtual bool SetWindowPlacement(const TQWindowPlacementData& placement) = 0;
};

class CTQWindowPlacement : public TQWindowPlacementData {
 public:
    CTQWindowPlacement() noexcept { Clear(); }

    void Clear() noexcept;
    bool IsValid() const noexcept { return length != 0; }

    // True only when the section holds the value with exactly 44 bytes.
    bool LoadFromProfile(const CTQWinAppExt& app, const char* section);
    bool SaveToProfile(CTQWinAppExt& app, const char* section) const;

    // All nine numbers must be read; false leaves the record as it was.
    bool FromText(const char* text);
    bool ToText(CTQString& text) const;

    // The placement the window gets (see Apply), or false when none: no record,
    // or a normal rectangle outside the work area of its nearest monitor.
    bool Plan(const ITQPlacedWindow& window, bool allowMaximized, bool allowMinimized,
              TQWindowPlacementData& planned) const;
    // Plan, then SetWindowPlacement; `showCmd` (may be null) gets the planned
    // show command. The monitor is found through CTQMonitor, which throws
    // CTQWin32Exception when there is no monitor.
    bool Apply(ITQPlacedWindow& window, bool allowMaximized, bool allowMinimized, int* showCmd = nullptr) const;
};
