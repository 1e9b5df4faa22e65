#pragma once
// Bitmap handles and the bitmaps that modules carry.
//
// A module's bitmaps are data resources of type "BITMAP" in its resource table
// (common/files/module_resources.h), named by their number ("#101"); their
// bytes are a BMP file or a device-independent bitmap without file header.
#include <cstdint>
#include <memory>

#include "common/drawing/bitmap.h"
#include "qev/types.h"

namespace Qev {

// Resource type under which modules keep their bitmaps.
inline constexpr const char* kBitmapResourceType = "BITMAP";

// What a bitmap handle stands for: an owned picture.
struct HBITMAP__ {
    tqc::draw::CTQBitmap picture;
};

// The bitmap `id` (taken as a 16-bit resource number) of a module, decoded into
// a new handle that the caller frees with DeleteBitmap; a null module stands for
// the module this code is compiled into (GetModuleInstance). Null, with the
// thread's last error set, when the module has no such bitmap or its bytes do
// not decode.
HBITMAP LoadModuleBitmap(HINSTANCE module, std::uint32_t id);

// The same bitmap, decoded once and shared by every caller asking for the
// same bytes; never changed in place. Null as LoadModuleBitmap.
std::shared_ptr<const HBITMAP__> ShareModuleBitmap(HINSTANCE module, std::uint32_t id);

// Frees a bitmap handle; null does nothing.
void DeleteBitmap(HBITMAP bitmap);

}  // namespace Qev
