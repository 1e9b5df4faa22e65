#include "tools/query/bitmap_export.h"

#include <ostream>

#include <boost/filesystem/path.hpp>

#include "kernel/objects/module_bitmaps.h"

namespace Qev::query {

namespace {

constexpr tqc::draw::Rgba8 TRANSPARENCY_KEY = {0, 128, 128, 255};
constexpr tqc::draw::Rgba8 WHITE = {255, 255, 255, 255};
constexpr tqc::draw::Rgba8 BLACK = {0, 0, 0, 255};

// Characters that LaTeX reads as commands inside \includegraphics, blanks,
// and path separators within a generated name.
std::string SafeFileComponent(const std::string& text)
{
    std::string safe;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool special = byte <= ' ' || byte >= 0x7F || std::string("\\{}%#~^$&/\"'").find(c) != std::string::npos;
        safe += special ? '_' : c;
    }
    return safe;
}

void DrawFrame(tqc::draw::CTQBitmap& picture)
{
    const int width = picture.width();
    const int height = picture.height();
    for (int x = 0; x < width; ++x) {
        picture.setPixel(x, 0, BLACK);
        picture.setPixel(x, height - 1, BLACK);
    }
    for (int y = 0; y < height; ++y) {
        picture.setPixel(0, y, BLACK);
        picture.setPixel(width - 1, y, BLACK);
    }
}

}  // namespace

std::string BitmapFileName(const std::string& imageFileName, const class_descriptor& descriptor)
{
    if (!imageFileName.empty())
        return imageFileName;
    return SafeFileComponent(descriptor.catalogID + "_" + descriptor.classID) + ".png";
}

std::string export_block_bitmap(const std::string& imageFileName, const class_descriptor& descriptor, bool frame,
                                std::ostream& err)
{
    if (descriptor.bitmap == nullptr || descriptor.bitmap->picture.empty())
        return {};
    const std::string fileName = BitmapFileName(imageFileName, descriptor);
    tqc::draw::CTQBitmap picture = descriptor.bitmap->picture;
    picture.replaceColor(TRANSPARENCY_KEY, WHITE, true);
    if (frame)
        DrawFrame(picture);
    std::string error;
    if (!picture.savePng(fileName, &error)) {
        err << "Failure: " << error << "\n";
        return {};
    }
    return boost::filesystem::path(fileName).filename().string();
}

}  // namespace Qev::query
