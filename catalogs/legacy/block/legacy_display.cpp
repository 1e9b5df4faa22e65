#include "catalogs/legacy/block/legacy_display.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "common/drawing/text.h"
#include "common/windows/dialog_controls.h"
#include "qev/CatalogModuleExports.h"

namespace Qev::legacy {

namespace {

// The resource lookup of the library that holds the object's code (its
// first virtual table entry); null when the library exports none.
QevModule_FindResource_t ResourceLookupOf(const void* object)
{
    if (!object)
        return nullptr;
    void* const* table = *static_cast<void* const* const*>(object);
    Dl_info info{};
    if (!table || !dladdr(table[0], &info) || !info.dli_fname)
        return nullptr;
    // The library is loaded already (the component lives in it): this only
    // finds it, and the lookup stays valid while the component lives.
    void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto lookup = reinterpret_cast<QevModule_FindResource_t>(dlsym(library, kModuleResourceExport));
    dlclose(library);
    return lookup;
}

std::uint8_t Blend(std::uint8_t over, std::uint8_t under, std::uint8_t alpha)
{
    return static_cast<std::uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

// The distance of the point from the line through a and b.
double DistanceFromLine(double x, double y, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length = std::hypot(dx, dy);
    if (length == 0.0)
        return std::hypot(x - ax, y - ay);
    return std::abs(dy * (x - ax) - dx * (y - ay)) / length;
}

// The module's font and the count of its users, changed under one lock.
struct SharedFont {
    std::mutex lock;
    std::unique_ptr<tqc::draw::FontSpec> font;
    int users = 0;
};

SharedFont& TheSharedFont()
{
    static SharedFont shared;
    return shared;
}

}  // namespace

CLegacyBlockFontUser::CLegacyBlockFontUser()
{
    SharedFont& shared = TheSharedFont();
    const std::lock_guard<std::mutex> guard(shared.lock);
    if (!shared.font) {
        // The character height in whole device pixels, as a negative height.
        const int height = static_cast<int>(kScreenDotsPerInch * kBlockFontPoints / 72.0);
        tqc::draw::LogFont value;
        value.height = -std::abs(height);
        value.face = kBlockFontFace;
        shared.font = std::make_unique<tqc::draw::FontSpec>(tqc::draw::fontFromLogFont(value));
    }
    ++shared.users;
    m_font = shared.font.get();
}

CLegacyBlockFontUser::~CLegacyBlockFontUser()
{
    SharedFont& shared = TheSharedFont();
    const std::lock_guard<std::mutex> guard(shared.lock);
    if (--shared.users == 0)
        shared.font.reset();
}

int CLegacyBlockFontUser::Users()
{
    SharedFont& shared = TheSharedFont();
    const std::lock_guard<std::mutex> guard(shared.lock);
    return shared.users;
}

std::optional<tqc::draw::CTQBitmap> LoadComponentIcon(const void* component, std::uint16_t id)
{
    const QevModule_FindResource_t lookup = ResourceLookupOf(component);
    const void* data = nullptr;
    std::uint32_t size = 0;
    const std::string name = "#" + std::to_string(id);
    if (!lookup || !lookup(name.c_str(), "BITMAP", &data, &size) || !data || size == 0)
        return std::nullopt;
    return tqc::draw::CTQBitmap::decode(std::span(static_cast<const std::uint8_t*>(data), size));
}

tqc::draw::CTQBitmap BlockBitmap(const tqc::draw::CTQBitmap& icon, bool active)
{
    tqc::draw::CTQBitmap bitmap(icon.width(), icon.height(), kIconBackground);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const tqc::draw::Rgba8 over = icon.pixel(x, y);
            bitmap.setPixel(x, y, {Blend(over.r, kIconBackground.r, over.a), Blend(over.g, kIconBackground.g, over.a),
                                   Blend(over.b, kIconBackground.b, over.a), 0xFF});
        }
    if (active)
        return bitmap;
    const double right = icon.width() - 1, bottom = icon.height() - 1;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (DistanceFromLine(x, y, 0, 0, right, bottom) < kInactiveCrossWidth / 2 ||
                DistanceFromLine(x, y, right, 0, 0, bottom) < kInactiveCrossWidth / 2)
                bitmap.setPixel(x, y, kInactiveCross);
    return bitmap;
}

namespace {

// A dialog with the button: its block, and the procedure the module's stands in front of.
struct ApplyDialog {
    IApplyButtonOwner* owner = nullptr;
    WNDPROC own = nullptr;
};

struct ApplyDialogs {
    // Reentrant: the dialog's own procedure may call the component, and the
    // component its block, which enables the button.
    std::recursive_mutex lock;
    std::map<HWND, ApplyDialog> dialogs;
};

// Destroyed with the module, as the shared font is: the module is unloaded
// and loaded again while a process runs, and its blocks are gone by then.
ApplyDialogs& TheApplyDialogs()
{
    static ApplyDialogs dialogs;
    return dialogs;
}

LRESULT ApplyDialogProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    ApplyDialogs& all = TheApplyDialogs();
    const std::lock_guard<std::recursive_mutex> guard(all.lock);
    const auto found = all.dialogs.find(window);
    if (found == all.dialogs.end())
        return 0;
    const ApplyDialog dialog = found->second;
    const LRESULT result = dialog.own ? dialog.own(window, message, wparam, lparam) : 0;
    // The button's press (its id, notification 0).
    if (message == WM_COMMAND && wparam == static_cast<WPARAM>(kApplyButtonId)) {
        dialog.owner->OnApplied();
        EnableApplyButton(*dialog.owner, false);
    }
    return result;
}

}  // namespace

bool IsApplyButtonExcluded(const std::string& classID)
{
    return std::find(std::begin(kApplyButtonExcludedClasses), std::end(kApplyButtonExcludedClasses), classID) !=
           std::end(kApplyButtonExcludedClasses);
}

bool AddApplyButton(HWND dialog, const std::string& text, IApplyButtonOwner& owner)
{
    ApplyDialogs& all = TheApplyDialogs();
    const std::lock_guard<std::recursive_mutex> guard(all.lock);
    RECT place{};
    if (GetDlgItem(dialog, kApplyButtonId) || !GetWindowRect(dialog, &place))
        return false;
    // Our dialogs measure text in the stock font of controls, the button's.
    const tqc::draw::FontSpec& font = tqc::windows::DefaultGuiFont();
    const tqc::windows::SizeI extent = tqc::windows::TextExtent(text, font);
    const int width = extent.width + kApplyButtonExtraWidth, height = extent.height + kApplyButtonExtraHeight;
    SetWindowPos(dialog, nullptr, 0, 0, place.right - place.left, place.bottom - place.top + height + kApplyButtonGap,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
    RECT client{};
    GetClientRect(dialog, &client);
    HWND button = CreateWindowExQ(0, "BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP,
                                  client.right - width - kApplyButtonRightMargin,
                                  client.bottom - height - kApplyButtonBottomMargin, width, height, dialog,
                                  kApplyButtonId);
    if (!button)
        return false;
    SendMessage(button, WM_SETFONT, tqc::windows::FontParam(font), TRUE);
    ApplyDialog& entry = all.dialogs[dialog];
    entry.owner = &owner;
    entry.own = QevSetWindowProc(dialog, ApplyDialogProcedure);
    return true;
}

void EnableApplyButton(IApplyButtonOwner& owner, bool enable)
{
    ApplyDialogs& all = TheApplyDialogs();
    const std::lock_guard<std::recursive_mutex> guard(all.lock);
    for (const auto& [dialog, entry] : all.dialogs)
        if (entry.owner == &owner)
            if (HWND button = GetDlgItem(dialog, kApplyButtonId))
                EnableWindow(button, enable ? TRUE : FALSE);
}

bool HasApplyButton(IApplyButtonOwner& owner)
{
    ApplyDialogs& all = TheApplyDialogs();
    const std::lock_guard<std::recursive_mutex> guard(all.lock);
    return std::any_of(all.dialogs.begin(), all.dialogs.end(),
                       [&](const auto& dialog) { return dialog.second.owner == &owner; });
}

void RemoveApplyButton(IApplyButtonOwner& owner)
{
    ApplyDialogs& all = TheApplyDialogs();
    const std::lock_guard<std::recursive_mutex> guard(all.lock);
    for (auto it = all.dialogs.begin(); it != all.dialogs.end();) {
        if (it->second.owner != &owner) {
            ++it;
            continue;
        }
        if (IsWindow(it->first))
            QevSetWindowProc(it->first, it->second.own);
        it = all.dialogs.erase(it);
    }
}

}  // namespace Qev::legacy
