#pragma once
// The editor's menus without the toolkit: menu templates (the menu resources),
// the item text with its accelerator keys, mnemonic lookup, the colours of the
// flat look, and the pictures menu items take from the toolbars.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/files/accelerators.h"
#include "hosts/controls/model/colors.h"

namespace qev::editor {

// One item of a menu template: a separator (id 0, no text), a command, or a
// sub-menu (items not empty). Texts keep their "&" mnemonics.
struct MenuTemplateItem {
    std::string text;
    unsigned id = 0;
    std::vector<MenuTemplateItem> items;
    bool IsSeparator() const noexcept { return id == 0 && items.empty() && text.empty(); }
    bool IsPopup() const noexcept { return !items.empty(); }
};
using MenuTemplate = std::vector<MenuTemplateItem>;

// The text a menu item shows: a sub-menu item or no table gives the text up to
// its first tab; a text that holds a tab is kept whole; otherwise every entry of
// the table for the command adds its keys ("Alt+", "Ctrl+", "Shift+" in that
// order, then the key's name), joined by ", " in table order after a tab.
std::string MenuItemText(const std::string& text, bool popup, const std::vector<ACCEL>* table, unsigned commandId);

// The key text of one accelerator in the menus' order ("Alt+Ctrl+Shift+F5").
std::string MenuKeyText(const ACCEL& accel);

// The item a typed character chooses: 0x20000 + the position of the first text
// (in position order) that holds "&" and the character, ignoring case; 0 for none.
long MenuCharResult(const std::vector<std::string>& texts, char typed);

// The colours of the flat look (0x00BBGGRR, each channel rounded to nearest).
COLORREF DarkenColour(int amount, COLORREF colour);
COLORREF LightenColour(int amount, COLORREF colour);
COLORREF ShadowColour(COLORREF colour);
COLORREF MixColour70(COLORREF a, COLORREF b);
COLORREF MixColour86(COLORREF a, COLORREF b);
// The grey of a toolbar's dimmed picture: the mean of the channels mixed with
// the tint, (weight x grey + (255 - weight) x tint) >> 8 per channel.
COLORREF GreyPixel(COLORREF pixel, int weight, COLORREF tint);

// A toolbar resource: one command per button, 0 for a separator. Image i of the
// toolbar's picture strip belongs to the i-th button that has a command.
struct ToolbarResource {
    unsigned id = 0;
    int imageWidth = 16;
    int imageHeight = 15;
    std::vector<unsigned> buttons;
    // The image of a command in the strip, -1 for none (the last button wins).
    int GetCommandImage(unsigned command) const;
    int ImageCount() const;
};

// Which toolbar picture every command of the menus shows: toolbars applied in
// order, so a command of several keeps the one applied last.
class CTQMenuIconMap {
 public:
    void ApplyToolbar(const ToolbarResource& toolbar);
    // (toolbar id, image index), or (0, -1) for a command without a picture.
    std::pair<unsigned, int> Find(unsigned command) const;

 private:
    std::map<unsigned, std::pair<unsigned, int>> m_images;
};

}  // namespace qev::editor
