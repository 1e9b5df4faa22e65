#include "hosts/editor/frame/model/menu_model.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "common/base/exceptions.h"

namespace qev::editor {

std::string MenuKeyText(const ACCEL& accel)
{
    std::string text;
    if (accel.fVirt & FALT)
        text += "Alt+";
    if (accel.fVirt & FCONTROL)
        text += "Ctrl+";
    if (accel.fVirt & FSHIFT)
        text += "Shift+";
    if (accel.fVirt & FVIRTKEY) {
        try {
            text += tqc::VirtualKeyName(accel.key).GetString();
        } catch (const CTQLogicException&) {
            // a key without a name: the modifiers alone
        }
    } else {
        text += static_cast<char>(accel.key);
    }
    return text;
}

std::string MenuItemText(const std::string& text, bool popup, const std::vector<ACCEL>* table, unsigned commandId)
{
    const std::size_t tab = text.find('\t');
    if (popup || !table)
        return text.substr(0, tab);
    if (tab != std::string::npos)
        return text;
    std::string keys;
    for (const ACCEL& accel : *table) {
        if (accel.cmd != (commandId & 0xFFFF))
            continue;
        if (!keys.empty())
            keys += ", ";
        keys += MenuKeyText(accel);
    }
    return keys.empty() ? text : text + "\t" + keys;
}

long MenuCharResult(const std::vector<std::string>& texts, char typed)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    const std::string pattern = lower(std::string("&") + typed);
    for (std::size_t position = 0; position < texts.size(); ++position)
        if (lower(texts[position]).find(pattern) != std::string::npos)
            return 0x20000L + static_cast<long>(position);
    return 0;
}

namespace {

// a x b / c rounded to nearest, halves away from zero.
int MulDiv(int a, int b, int c)
{
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

BYTE Channel(int value)
{
    return static_cast<BYTE>(std::clamp(value, 0, 255));
}

template <typename F>
COLORREF PerChannel(COLORREF c, F f)
{
    return RGB(Channel(f(GetRValue(c))), Channel(f(GetGValue(c))), Channel(f(GetBValue(c))));
}

template <typename F>
COLORREF PerChannel(COLORREF a, COLORREF b, F f)
{
    return RGB(Channel(f(GetRValue(a), GetRValue(b))), Channel(f(GetGValue(a), GetGValue(b))),
               Channel(f(GetBValue(a), GetBValue(b))));
}

}  // namespace

COLORREF DarkenColour(int amount, COLORREF colour)
{
    return PerChannel(colour, [amount](int v) { return MulDiv(v, 255 - amount, 255); });
}

COLORREF LightenColour(int amount, COLORREF colour)
{
    return PerChannel(colour, [amount](int v) { return v + MulDiv(255 - v, amount, 255); });
}

COLORREF ShadowColour(COLORREF colour)
{
    return RGB(Channel(MulDiv(GetRValue(colour), 7, 10)), Channel(MulDiv(GetGValue(colour), 7, 10)),
               Channel(MulDiv(GetBValue(colour) + 55, 7, 10)));
}

COLORREF MixColour70(COLORREF a, COLORREF b)
{
    return PerChannel(a, b, [](int x, int y) { return MulDiv(7, x, 10) + MulDiv(3, y, 10); });
}

COLORREF MixColour86(COLORREF a, COLORREF b)
{
    return PerChannel(a, b, [](int x, int y) { return MulDiv(86, x, 100) + MulDiv(14, y, 100); });
}

COLORREF GreyPixel(COLORREF pixel, int weight, COLORREF tint)
{
    const int grey = (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel)) / 3;
    return PerChannel(tint, [grey, weight](int t) { return (weight * grey + (255 - weight) * t) >> 8; });
}

int ToolbarResource::GetCommandImage(unsigned command) const
{
    int result = -1;
    int image = 0;
    for (unsigned button : buttons) {
        if (button == 0)
            continue;
        if (button == command)
            result = image;
        ++image;
    }
    return result;
}

int ToolbarResource::ImageCount() const
{
    return static_cast<int>(std::count_if(buttons.begin(), buttons.end(), [](unsigned b) { return b != 0; }));
}

void CTQMenuIconMap::ApplyToolbar(const ToolbarResource& toolbar)
{
    int image = 0;
    for (unsigned button : toolbar.buttons)
        if (button != 0)
            m_images[button] = {toolbar.id, image++};
}

std::pair<unsigned, int> CTQMenuIconMap::Find(unsigned command) const
{
    const auto it = m_images.find(command);
    return it == m_images.end() ? std::pair<unsigned, int>{0, -1} : it->second;
}

}  // namespace qev::editor
