#pragma once
// The owner-drawn button without the toolkit: its settings (flat look, six
// colours, pressed offset, margins), its hot state, and the plan of one paint:
// which colours, which border, where the icon and the caption go.
#include <array>
#include <cstdint>

#include "common/base/export.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/geometry.h"

namespace tqc {

// The six colours of a button.
enum TQButtonColor : int {
    TQBTN_BK_IN = 0,      // background while hot or pressed
    TQBTN_FG_IN = 1,      // text while hot or pressed
    TQBTN_BK_OUT = 2,     // background otherwise
    TQBTN_FG_OUT = 3,     // text otherwise
    TQBTN_BK_FOCUS = 4,   // background while focused
    TQBTN_FG_FOCUS = 5,   // text while focused
    TQBTN_MAX_COLORS = 6,
};

// Results of the setters: 0 done; 3 no such colour; 6 no such pressed-offset style.
inline constexpr int TQBTN_OK = 0;
inline constexpr int TQBTN_INVALID_INDEX = 3;
inline constexpr int TQBTN_INVALID_STYLE = 6;

// What a paint request says of the button.
struct TQButtonItemState {
    bool selected = false;  // the mouse or the space bar holds it down
    bool focused = false;
    bool disabled = false;
};

enum class TQButtonBorder {
    None,
    ShadowFrame,   // pressed, not flat: a frame in the shadow colour
    ClassicRaised, // not pressed, not flat: four 1-pixel lines of the classic raised edge
    FlatSunken,    // flat: the 3-D rectangle, sunken while pressed
    FlatRaised,    // flat and hot: the 3-D rectangle, raised
};

struct TQButtonPaintPlan {
    bool pressed = false;
    bool blackFrame = false;        // a black frame around the item, then the rectangle shrinks by 1
    CTQRect rect{};                 // the item after that frame
    COLORREF background = 0;
    COLORREF text = 0;
    TQButtonBorder border = TQButtonBorder::None;
    bool drawIcon = false;
    bool useOutIcon = false;
    CTQRect icon{};                 // where the icon goes
    CTQRect caption{};              // where the caption is centred
    bool engravedCaption = false;   // disabled: highlight one pixel right and down, then shadow
    bool focusRect = false;
    CTQRect focus{};                // 3 pixels inside `rect`
};

class QEV_EXPORT CTQButtonLook {
 public:
    // Default colours from the system colours.
    CTQButtonLook() noexcept;

    bool IsFlat() const noexcept { return m_flat; }
    void SetFlat(bool flat) noexcept { m_flat = flat; }
    bool IsCheckBox() const noexcept { return m_checkBox; }
    void SetCheckBox(bool checkBox) noexcept { m_checkBox = checkBox; }
    bool IsChecked() const noexcept { return m_checked; }
    void SetChecked(bool checked) noexcept { m_checked = checked; }
    bool IsDefaultButton() const noexcept { return m_defaultButton; }
    void SetDefaultButton(bool defaultButton) noexcept { m_defaultButton = defaultButton; }
    bool GetDrawBorder() const noexcept { return m_drawBorder; }
    void SetDrawBorder(bool draw) noexcept { m_drawBorder = draw; }
    bool GetDrawFlatFocus() const noexcept { return m_drawFlatFocus; }
    void SetDrawFlatFocus(bool draw) noexcept { m_drawFlatFocus = draw; }
    bool GetAlwaysTrack() const noexcept { return m_alwaysTrack; }
    void SetAlwaysTrack(bool always) noexcept { m_alwaysTrack = always; }
    int GetMargin() const noexcept { return m_margin; }
    CTQPoint GetPressedOffset() const noexcept { return m_pressedOffset; }

    // TQBTN_OK, or TQBTN_INVALID_INDEX for an index outside 0..5 (nothing changes).
    int SetColor(int index, COLORREF color) noexcept;
    COLORREF GetColor(int index) const noexcept;
    // The initial colours: button face for the backgrounds, button text for the texts.
    void SetDefaultColors() noexcept;
    // Style 0 gives (1, 1), style 1 (0, 2); others TQBTN_INVALID_STYLE, nothing changes.
    int SetPressedOffset(int style) noexcept;

    // Hot tracking (flat look only). A mouse move over the button makes it hot when
    // the left button is not held (or it is hot already) and it tracks while the
    // application is inactive or the application is active; true when it became hot.
    bool OnMouseOver(bool leftButtonHeld, bool applicationActive) noexcept;
    // The mouse left, the focus went, the mode was cancelled, the application was
    // deactivated or the button disabled: true when it was hot and is no longer.
    bool LeaveHot() noexcept;
    bool IsHot() const noexcept { return m_hot; }

    // The plan of a paint of the item rectangle: the icon (size; none when 0 by 0),
    // whether an out icon exists and whether there is a caption.
    TQButtonPaintPlan Plan(const CTQRect& item, const TQButtonItemState& state, CTQSize icon, bool hasOutIcon,
                           bool hasCaption) const noexcept;

 private:
    int m_margin = 3;
    CTQPoint m_pressedOffset{1, 1};
    bool m_flat = true;
    bool m_hot = false;
    bool m_defaultButton = false;
    bool m_checkBox = false;
    bool m_drawBorder = true;
    bool m_drawFlatFocus = false;
    std::array<COLORREF, TQBTN_MAX_COLORS> m_colors{};
    bool m_alwaysTrack = true;
    bool m_checked = false;
};

}  // namespace tqc
