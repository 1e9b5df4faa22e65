#pragma once
// How the platform's dialog controls (common/threads/platform/win32_api.h:
// windows with a class, a text, a style and a place) look and measure: the
// stock font of controls, the extent of a text in a font, and the painting of
// a dialog with its push buttons onto a canvas, for the window that shows the
// dialog (or a test that looks at it).
//
// A control's font is the one WM_SETFONT handed it, as FontParam makes the
// wParam of a font: the font must outlive the control.
#include <string_view>

#include "common/base/win32.h"
#include "common/drawing/canvas.h"
#include "common/windows/window_backend.h"

namespace tqc::windows {

// The look of the controls: the dialog's face, a button's face and frame,
// and its text (grey while the button is disabled).
inline constexpr tqc::draw::Rgba8 kDialogFace{0xF0, 0xF0, 0xF0, 0xFF};
inline constexpr tqc::draw::Rgba8 kButtonFace{0xE1, 0xE1, 0xE1, 0xFF};
inline constexpr tqc::draw::Rgba8 kButtonFrame{0xAD, 0xAD, 0xAD, 0xFF};
inline constexpr tqc::draw::Rgba8 kDisabledButtonFace{0xCC, 0xCC, 0xCC, 0xFF};
inline constexpr tqc::draw::Rgba8 kDisabledButtonFrame{0xBF, 0xBF, 0xBF, 0xFF};
inline constexpr tqc::draw::Rgba8 kButtonText{0x00, 0x00, 0x00, 0xFF};
inline constexpr tqc::draw::Rgba8 kDisabledButtonText{0x6D, 0x6D, 0x6D, 0xFF};

// The stock font of dialog controls: "Tahoma" with an 11-pixel em (8 points
// on a screen of 96 dots per inch), which fontconfig serves with a face of
// the same metrics.
const tqc::draw::FontSpec& DefaultGuiFont();

// The wParam of WM_SETFONT for the font.
WPARAM FontParam(const tqc::draw::FontSpec& font);

// The font of the control: what WM_GETFONT gives, the stock font when none.
// On the control's own thread (WM_GETFONT is sent).
const tqc::draw::FontSpec& ControlFont(HWND control);

// The extent of the text in the font in whole pixels (rounded up), as a
// device context with the font selected measures it: the advance width, and
// the height of the font's lines.
SizeI TextExtent(std::string_view text, const tqc::draw::FontSpec& font);

// Paints the dialog at the canvas's origin: its face over its client area,
// then each visible push button among its descendants at its place, framed,
// with its text centred in its font, and each visible label's text at its
// place's left. On the dialog's thread.
void PaintDialog(tqc::draw::CTQCanvas& canvas, HWND dialog);

}  // namespace tqc::windows
