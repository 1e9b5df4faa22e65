#pragma once
// The colour picker without the toolkit: its colour and default colour with the
// rules of default values, what it tells its parent when its popup reports, the
// text it shows in its combo look, and the geometry of its two looks.
#include <vector>

#include "common/base/export.h"
#include "common/text/tq_string.h"
#include "hosts/controls/logic/color_palette.h"

namespace tqc {

struct PickerNotification {
    unsigned code;
    COLORREF color;
    friend bool operator==(const PickerNotification&, const PickerNotification&) = default;
};

// The text of a colour value: string 5051 for the default value, the name of a
// palette colour (with showValues, "%s (%s)" of the name and its values), else
// "R:%d G:%d B:%d".
QEV_EXPORT CTQString ColorValueText(COLORREF value, bool showValues);

class QEV_EXPORT CTQColorPickerState {
 public:
    // No colour set; the default colour is the system application-workspace colour.
    CTQColorPickerState() noexcept;

    // A colour with TQ_COLOR_REPLACE_FLAG (CLR_DEFAULT among them) means default.
    void SetColor(COLORREF color) noexcept;
    // The value as set: CLR_DEFAULT for a default value.
    COLORREF GetValue() const noexcept { return m_color; }
    bool IsDefault() const noexcept { return m_color == CLR_DEFAULT; }
    // The effective colour: for a default value the default colour with
    // TQ_COLOR_REPLACE_FLAG.
    COLORREF GetColor() const noexcept;

    void SetDefaultColor(COLORREF color) noexcept { m_defaultColor = color; }
    COLORREF GetDefaultColor() const noexcept { return m_defaultColor; }

    bool IsDropped() const noexcept { return m_dropped; }
    void SetDropped(bool dropped) noexcept { m_dropped = dropped; }
    bool GetTrackSelection() const noexcept { return m_trackSelection; }
    void SetTrackSelection(bool track) noexcept { m_trackSelection = track; }
    bool GetShowValuesWithNames() const noexcept { return m_showValues; }
    void SetShowValuesWithNames(bool show) noexcept { m_showValues = show; }

    // Applies a notification of the popup and returns, in order, what the picker
    // tells its parent: a highlight change passes on (taken at once with track
    // selection); a choice or a cancel ends the drop-down, takes the colour and is
    // followed by TQCPN_CLOSEUP, a choice that changed the colour also by
    // TQCPN_SELCHANGE with the new value. Other codes change nothing.
    std::vector<PickerNotification> OnPopupNotification(unsigned code, COLORREF color);

    // The text of the combo look.
    CTQString ValueText() const { return ColorValueText(m_color, m_showValues); }

 private:
    COLORREF m_color = CLR_DEFAULT;
    COLORREF m_defaultColor;
    bool m_dropped = false;
    bool m_trackSelection = false;
    bool m_showValues = false;
};

// Where the two looks of the picker put their parts, in the item's coordinates.
struct ColorPickerGeometry {
    CTQRect content{};     // inside the frame
    CTQRect dropButton{};  // combo look: the drop button at the right
    CTQRect colorBox{};
    CTQRect text{};        // combo look: the colour's text
    CTQRect arrow{};       // push-button look: the drop-down triangle (4 x 2)
    int separator = 0;     // push-button look: left of the etched line before the triangle
};

// The geometry of the picker's item rectangle. The push-button look shifts its
// content by (1, 1) when pushed. `edge` is the width of a 3-D edge.
QEV_EXPORT ColorPickerGeometry LayoutColorPicker(const CTQRect& item, bool comboLook, bool pushed, int edge) noexcept;

// The geometry of DrawValue: a colour value drawn in another control's cell.
QEV_EXPORT ColorPickerGeometry LayoutColorValue(const CTQRect& cell, bool comboLook, int edge) noexcept;

}  // namespace tqc
