#include "kernel/objects/object_class_impl.h"

#include <new>

#include "kernel/objects/module_bitmaps.h"

namespace Qev::detail {

HBITMAP CopyClassBitmap(HBITMAP bitmap)
{
    if (!bitmap)
        return nullptr;
    return new HBITMAP__{bitmap->picture};
}

HBITMAP LoadClassBitmap(std::uint32_t resourceID) { return LoadModuleBitmap(nullptr, resourceID); }

void DeleteClassBitmap(HBITMAP bitmap) { DeleteBitmap(bitmap); }

}  // namespace Qev::detail
