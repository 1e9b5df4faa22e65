#pragma once
// The resources the controls read by module and number. The pictures of the
// shared resource module (TQShared_GetModuleHINSTANCE) - bitmaps, cursors and
// icons - are compiled in as PNG files (resources/) and registered as that
// module's data resources when the library is loaded; its strings are those of
// the property model. Bitmaps of the command images keep the key colour
// RGB(0, 128, 128) where they are not drawn.
//
// The common library keeps one registry of resource tables per module that
// compiles it in, so another module (the editor) that wants the controls to
// find its pictures registers its table here.
#include <QCursor>
#include <QImage>

#include "common/base/export.h"
#include "common/files/module_resources.h"
#include "common/text/string_table.h"
#include "common/text/tq_string.h"

namespace tqc {

inline constexpr const char* kBitmapType = "BITMAP";
inline constexpr const char* kCursorType = "CURSOR";
inline constexpr const char* kIconType = "ICON";

// The key colour of the shared bitmaps.
inline constexpr unsigned kSharedBitmapKeyColor = 0x808000u;  // RGB(0, 128, 128)

// Registers the shared pictures for the shared module (done at load; again is harmless).
QEV_EXPORT void RegisterSharedResources();
QEV_EXPORT void UnregisterSharedResources();

// Registers (or with null unregisters) a module's data resources for the controls.
QEV_EXPORT void RegisterControlsResources(ModuleHandle module, const ModuleResourceTable* table);

// The string `id` of a module: the shared strings for the shared module, else
// the module's string table; false when there is none.
QEV_EXPORT bool LoadControlsString(CTQString& text, ModuleHandle module, unsigned id);

// The picture `id` of a type in a module's resources, decoded by the toolkit's
// image readers (PNG, BMP, JPEG, GIF); a null image when the module has no such
// resource or its bytes do not decode.
QEV_EXPORT QImage LoadResourceImage(ModuleHandle module, unsigned id, const char* type);
// The cursor `id` of the shared module with its hot spot; the arrow cursor when
// there is none.
QEV_EXPORT QCursor LoadSharedCursor(unsigned id);

}  // namespace tqc
