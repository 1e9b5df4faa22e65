#include "kernel/objects/module_bitmaps.h"

#include <new>
#include <span>
#include <string>

#include "common/base/win32.h"
#include "common/files/module_resources.h"
#include "kernel/objects/module.h"

namespace Qev {

HBITMAP LoadModuleBitmap(HINSTANCE module, std::uint32_t id)
{
    if (module == nullptr)
        module = GetModuleInstance();
    const std::string name = "#" + std::to_string(static_cast<std::uint16_t>(id));
    const void* data = nullptr;
    std::uint32_t size = 0;
    if (!tqc::LoadResourceData(module, name.c_str(), kBitmapResourceType, data, &size))
        return nullptr;
    auto picture = tqc::draw::CTQBitmap::decode(std::span(static_cast<const std::uint8_t*>(data), size));
    if (!picture) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto* bitmap = new (std::nothrow) HBITMAP__{std::move(*picture)};
    if (bitmap == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return bitmap;
}

void DeleteBitmap(HBITMAP bitmap) { delete bitmap; }

}  // namespace Qev
