#pragma once
// What a legacy block shows in the editor: its bitmap, the component's icon
// of the block's icon index laid over the teal of legacy icons, crossed out
// while the block is inactive.
//
// A component's icons are the bitmap resources of the library its code lies
// in ("#<id>", type "BITMAP"), found through the library's resource export,
// the same lookup as the project's modules have.
#include <cstdint>
#include <optional>
#include <string>

#include "common/drawing/bitmap.h"
#include "common/drawing/canvas.h"
#include "common/drawing/color.h"
#include "common/threads/platform/win32_api.h"

namespace Qev::legacy {

// The background an icon is drawn over, and the pen of the inactive cross
// (3 pixels wide, corner to corner).
inline constexpr tqc::draw::Rgba8 kIconBackground{0x00, 0x80, 0x80, 0xFF};
inline constexpr tqc::draw::Rgba8 kInactiveCross{50, 50, 50, 0xFF};
inline constexpr double kInactiveCrossWidth = 3.0;

// The block font of the module ("Tahoma", 8.5 points on the screen), shared
// by every legacy block: the first block that finds none makes it, the last
// one to go forgets it, so that a later block makes it again.
inline constexpr const char* kBlockFontFace = "Tahoma";
inline constexpr double kBlockFontPoints = 8.5;
// Our screens report no resolution of their own: the usual 96 dots per inch.
inline constexpr double kScreenDotsPerInch = 96.0;

class CLegacyBlockFontUser {
public:
    CLegacyBlockFontUser();
    ~CLegacyBlockFontUser();
    CLegacyBlockFontUser(const CLegacyBlockFontUser&) = delete;
    CLegacyBlockFontUser& operator=(const CLegacyBlockFontUser&) = delete;

    // The module's font, valid while this user lives.
    const tqc::draw::FontSpec& Font() const { return *m_font; }
    // How many blocks hold the font now.
    static int Users();

private:
    const tqc::draw::FontSpec* m_font;
};

// What a component's OnPaint receives as its device context: the canvas of
// the owner-drawn area with the block font selected into it.
struct LegacyPaintContext {
    tqc::draw::CTQCanvas* canvas = nullptr;
    tqc::draw::FontSpec font;
};

// The icon of the resource id in the library of the component's code; none
// when the library has no resource lookup, no such bitmap, or bytes that do
// not decode.
std::optional<tqc::draw::CTQBitmap> LoadComponentIcon(const void* component, std::uint16_t id);

// The block bitmap of the icon: opaque, the icon over the background, with
// the cross over it when the block is inactive.
tqc::draw::CTQBitmap BlockBitmap(const tqc::draw::CTQBitmap& icon, bool active);

// The Apply button that a block adds to its component's settings dialog: a
// push button of control id 1 below the dialog's own controls, made disabled.
// The component enables it when its settings change (SettingsModified,
// PrivateDataChanged); a press lets the dialog handle the command first, then
// the block reads the component's private data and the button is disabled
// again. The dialogs that have one are kept in a module-wide map from dialog
// to block, under one module-wide lock, which the dialogs' procedure holds
// while it calls the dialog's own procedure and the block.
inline constexpr int kApplyButtonId = 1;
// The button is its text's extent and this much more; the dialog grows by
// the button's height and the gap; the button sits at these distances from
// the dialog's right and bottom edges.
inline constexpr int kApplyButtonExtraWidth = 20;
inline constexpr int kApplyButtonExtraHeight = 10;
inline constexpr int kApplyButtonGap = 6;
inline constexpr int kApplyButtonRightMargin = 5;
inline constexpr int kApplyButtonBottomMargin = 3;
// The classes whose dialogs never get the button (compared as exact text).
inline constexpr const char* kApplyButtonExcludedClasses[] = {"{4B89A506-9307-4916-88B8-EA1F33B19243}",
                                                              "{DB5C9C6F-91D7-4232-82BB-F0A57B719445}"};
bool IsApplyButtonExcluded(const std::string& classID);

// The block of a dialog with an Apply button: what a press asks of it.
class IApplyButtonOwner {
public:
    // After the dialog handled the press: the block takes the component's
    // settings (its private data). Lets nothing be thrown.
    virtual void OnApplied() noexcept = 0;

protected:
    ~IApplyButtonOwner() = default;
};

// Adds the button with its text to the dialog, growing the dialog, and puts
// the module's procedure in front of the dialog's; false when the dialog
// already has a control with the button's id, or the button cannot be made.
bool AddApplyButton(HWND dialog, const std::string& text, IApplyButtonOwner& owner);
// Enables or disables the button of every dialog of the owner.
void EnableApplyButton(IApplyButtonOwner& owner, bool enable);
// Whether a dialog of the owner has the button.
bool HasApplyButton(IApplyButtonOwner& owner);
// Gives every dialog of the owner its own procedure back and forgets it.
void RemoveApplyButton(IApplyButtonOwner& owner);

}  // namespace Qev::legacy
