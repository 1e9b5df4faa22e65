#include "sdk/bitmap_resources.h"

#include <charconv>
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

ModuleBitmap DrawModuleClassBitmap(std::uint16_t number, const std::string& entry, ClassShortNames& shortNames)
{
    const std::string_view prefix = kDrawnClassPrefix;
    const auto fail = [&entry]() -> ModuleBitmap {
        throw std::runtime_error("\"" + entry + "\" is no class picture (class:RRGGBB:<id>:<name>)");
    };
    if (entry.compare(0, prefix.size(), prefix) != 0)
        return fail();
    const std::string_view rest = std::string_view(entry).substr(prefix.size());
    const std::size_t colourEnd = rest.find(':');
    const std::size_t idEnd = colourEnd == std::string_view::npos ? colourEnd : rest.find(':', colourEnd + 1);
    if (colourEnd != 6 || idEnd == std::string_view::npos || idEnd == colourEnd + 1 || idEnd + 1 == rest.size())
        return fail();
    unsigned rgb = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + colourEnd, rgb, 16);
    if (error != std::errc() || end != rest.data() + colourEnd)
        return fail();
    // The icon colours are kept blue, green, red.
    const std::array<std::uint8_t, 3> colour = {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                                                static_cast<std::uint8_t>(rgb >> 16)};
    const std::string_view id = rest.substr(colourEnd + 1, idEnd - colourEnd - 1);
    const std::string_view name = rest.substr(idEnd + 1);
    const ModuleIcon icon{number, kClassBitmapSize, kClassBitmapSize, 24, colour};
    return {number, entry, DrawClassBitmap(icon, shortNames.Pick(name, colour), id)};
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
