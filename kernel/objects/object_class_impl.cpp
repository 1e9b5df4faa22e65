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

namespace Qev {

CDeferredBitmap::~CDeferredBitmap() { DeleteBitmap(m_bitmap); }

HBITMAP CDeferredBitmap::Get() const
{
    std::call_once(m_decoded, [this] {
        m_bitmap = m_decode(m_stored);
        std::string().swap(m_stored);
    });
    return m_bitmap;
}

}  // namespace Qev
