#pragma once
// The icons of the catalog's 18 block classes: device-independent bitmaps made
// when the module starts, registered as the module's bitmap resources.
#include <cstdint>

namespace Qev::strings {

// The four libraries of the catalog, each with the colour of its icons.
enum class IconLibrary { Operations, Generator, Formatters, Converter };

struct IconSpec {
    std::uint32_t resourceID;
    int width;
    int height;
    int bitsPerPixel;  // 4 or 24
    IconLibrary library;
};

// Builds the icons and registers them under the module's handle, once; they
// are unregistered when the module's statics go.
void RegisterIcons();

}  // namespace Qev::strings
