#include "catalogs/imaging/files/image_file_types.h"

#include <array>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr std::array<const char*, kImageFileTypeCount> kNames = {
    "Jpeg", "TGA",  "BMP",  "JNG",    "KOALA", "LBM", "IFF",  "MNG",   "PBMRAW", "PCD",
    "PCX",  "ICO",  "PBM",  "PGM",    "PGMRAW", "PNG", "PPM", "PPMRAW", "RAS",   "TIFF",
    "WBMP", "PSD",  "CUT",  "XBM",    "XPM",   "DDS", "GIF",  "HDR",   "FAXG3",  "SGI",
    "EXR",  "J2K",  "JP2",  "PFM",    "PICT",  "RAW", "Automatic",
};

}  // namespace

const char* ImageFileTypeName(std::int32_t code)
{
    if (code < 0 || code >= kImageFileTypeCount)
        throw CLogicExceptionImpl("Unknown image file type %d", code);
    return kNames[static_cast<std::size_t>(code)];
}

pin_info MakeImageFileTypeParameterInfo(const std::string& id, const std::string& name,
                                        const std::string& description)
{
    pin_info info(id);
    info.name(name).description(description);
    combo_layout& combo = info.combo(kImageFileTypeCount, true, true);
    for (std::int32_t code = 0; code < kImageFileTypeCount; ++code)
        combo.item(code, kNames[static_cast<std::size_t>(code)]);
    return info;
}

}  // namespace Qev
