#pragma once
// The image file types that the file blocks of the module offer: the image
// datatype's file type codes 0 to 35 with their names, and 36, which lets the
// image datatype tell the type from the file (or, writing, from the path's
// extension); the combo parameter that chooses one, and the file dialog
// filter of their paths.
#include <cstdint>
#include <string>

#include "kernel/objects/pin_info.h"

namespace Qev {

inline constexpr std::int32_t kImageFileTypeCount = 37;
inline constexpr std::int32_t kAutomaticImageFileType = 36;

// "Jpeg", "TGA", ... "RAW", "Automatic" by code; any other code throws a
// logic exception.
const char* ImageFileTypeName(std::int32_t code);

// An int parameter of the given texts shown as the combo of the 37 types,
// from 0 to 36 inclusive.
pin_info MakeImageFileTypeParameterInfo(const std::string& id, const std::string& name,
                                        const std::string& description);

// The filter of the file dialog of an image path.
inline constexpr const char* kImageFileFilter =
    "Jpeg files (*.jpg,*.jpeg)|*.jpg;*.jpeg|Portable Network graphics files (*.png)|*.png|Bitmap files "
    "(*.bmp,*.wbmp)|*.bmp;*.wbmp|Tagged Image File Format files (*.tiff)|*.tiff|Targa files (*.tga)|*.tga|All image "
    "files|*.jpg;*.jpeg;*.png;*.bmp;*.wbmp;*.tiff;*.tga|All files (*.*)|*.*||";

}  // namespace Qev
