#include "sdk/bitmap_resources.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

#include "common/drawing/bitmap.h"

namespace Qev {

ModuleBitmap ReadModuleBitmap(std::uint16_t number, const std::string& pngFile)
{
    std::ifstream file(pngFile, std::ios::binary);
    if (!file)
        throw std::runtime_error("Cannot open the bitmap file \"" + pngFile + "\"");
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string error;
    const std::optional<tqc::draw::CTQBitmap> picture = tqc::draw::CTQBitmap::decodePng(bytes, &error);
    if (!picture)
        throw std::runtime_error("The bitmap file \"" + pngFile + "\" is " + error);
    return {number, pngFile, picture->toDib()};
}

std::string BitmapResourceSource(const std::vector<ModuleBitmap>& bitmaps)
{
    std::set<std::uint16_t> numbers;
    for (const ModuleBitmap& bitmap : bitmaps)
        if (!numbers.insert(bitmap.number).second)
            throw std::invalid_argument("Two bitmaps have the number " + std::to_string(bitmap.number));
    std::ostringstream out;
    out << "// The module's bitmaps, written by qev_bitmap_resources from its PNG files.\n"
           "#include <cstdint>\n\n"
           "#include \"common/files/module_resources.h\"\n"
           "#include \"kernel/objects/module_bitmaps.h\"\n"
           "#include \"kernel/objects/module.h\"\n\n"
           "namespace {\n\n";
    for (const ModuleBitmap& bitmap : bitmaps) {
        out << "// " << bitmap.file << "\n"
            << "const std::uint8_t kBitmap" << bitmap.number << "[] = {";
        for (std::size_t i = 0; i < bitmap.dib.size(); ++i)
            out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(bitmap.dib[i]) << ",";
        out << "\n};\n\n";
    }
    out << "const tqc::ResourceData kResources[] = {\n";
    for (const ModuleBitmap& bitmap : bitmaps)
        out << "    {\"#" << bitmap.number << "\", Qev::kBitmapResourceType, kBitmap" << bitmap.number
            << ", sizeof kBitmap" << bitmap.number << "},\n";
    if (bitmaps.empty())
        out << "    {nullptr, nullptr, nullptr, 0},\n";
    out << "};\n"
        << "const tqc::ModuleResourceTable kTable = {kResources, " << bitmaps.size() << ", nullptr, 0};\n\n"
        << "// After the SDK's start-up (priority 101), which records the module's handle.\n"
           "// The table stays registered: the registry is the module's own and ends\n"
           "// with it (at process exit it is gone before a destructor function runs).\n"
           "__attribute__((constructor(102))) void RegisterBitmaps()\n"
           "{\n"
           "    tqc::RegisterModuleResources(Qev::GetModuleInstance(), &kTable);\n"
           "}\n\n"
           "}  // namespace\n";
    return out.str();
}

}  // namespace Qev
