#include "common/windows/dialog_controls.h"

#include <strings.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/drawing/text.h"
#include "common/threads/platform/win32_api.h"

namespace tqc::windows {

namespace {

// 8 points on a 96 dpi screen, as a character height.
constexpr double kGuiFontHeight = -11.0;
constexpr const char* kGuiFontFace = "Tahoma";

std::string TextOf(HWND window)
{
    std::string text(static_cast<std::size_t>(GetWindowTextLength(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowText(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool IsOfClass(HWND window, const char* className)
{
    char name[16];
    GetClassName(window, name, sizeof name);
    return ::strcasecmp(name, className) == 0;
}

// A label: its text at the left of its place, centred from top to bottom, in
// the button's text colour (grey while disabled).
void PaintLabel(tqc::draw::CTQCanvas& canvas, HWND label, const RECT& dialog)
{
    RECT place{};
    if (!GetWindowRect(label, &place))
        return;
    const tqc::draw::RectD box{static_cast<double>(place.left - dialog.left), static_cast<double>(place.top - dialog.top),
                               static_cast<double>(place.right - place.left),
                               static_cast<double>(place.bottom - place.top)};
    tqc::draw::TextFormat format;
    format.horizontal = tqc::draw::HAlign::Near;
    format.vertical = tqc::draw::VAlign::Center;
    format.singleLine = true;
    format.clip = true;
    canvas.drawTextInBox(TextOf(label), ControlFont(label), IsWindowEnabled(label) ? kButtonText : kDisabledButtonText,
                         box, format);
}

void PaintButton(tqc::draw::CTQCanvas& canvas, HWND button, const RECT& dialog)
{
    RECT place{};
    if (!GetWindowRect(button, &place))
        return;
    const bool enabled = IsWindowEnabled(button) != 0;
    const tqc::draw::RectD box{static_cast<double>(place.left - dialog.left), static_cast<double>(place.top - dialog.top),
                               static_cast<double>(place.right - place.left),
                               static_cast<double>(place.bottom - place.top)};
    canvas.rectangle(box, nullptr, enabled ? kButtonFace : kDisabledButtonFace);
    const tqc::draw::Pen frame{enabled ? kButtonFrame : kDisabledButtonFrame, 1.0};
    canvas.rectangle({box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1}, &frame);
    tqc::draw::TextFormat format;
    format.horizontal = tqc::draw::HAlign::Center;
    format.vertical = tqc::draw::VAlign::Center;
    format.singleLine = true;
    format.clip = true;
    canvas.drawTextInBox(TextOf(button), ControlFont(button), enabled ? kButtonText : kDisabledButtonText, box,
                         format);
}

}  // namespace

const tqc::draw::FontSpec& DefaultGuiFont()
{
    static const tqc::draw::FontSpec font = [] {
        tqc::draw::LogFont value;
        value.height = kGuiFontHeight;
        value.face = kGuiFontFace;
        return tqc::draw::fontFromLogFont(value);
    }();
    return font;
}

WPARAM FontParam(const tqc::draw::FontSpec& font) { return reinterpret_cast<WPARAM>(&font); }

const tqc::draw::FontSpec& ControlFont(HWND control)
{
    const LRESULT font = SendMessage(control, WM_GETFONT, 0, 0);
    return font ? *reinterpret_cast<const tqc::draw::FontSpec*>(font) : DefaultGuiFont();
}

SizeI TextExtent(std::string_view text, const tqc::draw::FontSpec& font)
{
    const tqc::draw::TextExtent extent = tqc::draw::measureText(text, font);
    return {static_cast<int>(std::ceil(extent.width)), static_cast<int>(std::ceil(extent.height))};
}

void PaintDialog(tqc::draw::CTQCanvas& canvas, HWND dialog)
{
    RECT place{}, client{};
    if (!GetWindowRect(dialog, &place) || !GetClientRect(dialog, &client))
        return;
    canvas.rectangle({0, 0, static_cast<double>(client.right), static_cast<double>(client.bottom)}, nullptr,
                     kDialogFace);
    std::vector<HWND> descendants;
    EnumChildWindows(
        dialog,
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&descendants));
    for (HWND window : descendants) {
        if (!(static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE)) & WS_VISIBLE))
            continue;
        if (IsOfClass(window, "BUTTON"))
            PaintButton(canvas, window, place);
        else if (IsOfClass(window, "STATIC"))
            PaintLabel(canvas, window, place);
    }
}

}  // namespace tqc::windows
