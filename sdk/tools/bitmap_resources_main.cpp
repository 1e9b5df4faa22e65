// qev_bitmap_resources <output.cpp> <number> <file.png> [<number> <file.png> ...]
//
// Writes the source of a catalog module's resource table holding the PNG
// files as bitmaps of the given resource numbers (1 to 65535). In place of a
// file, "class:RRGGBB:<id>:<name>" draws the class's own picture
// (sdk/bitmap_resources.h). The build of a
// catalog module runs it (qev_add_catalog_module ... BITMAPS); on failure it
// says what is wrong and exits with 1, leaving the output as it was.
#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/bitmap_resources.h"

namespace {

std::uint16_t Number(const std::string& text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535)
        throw std::runtime_error("\"" + text + "\" is no bitmap number (1 to 65535)");
    return static_cast<std::uint16_t>(value);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "Usage: qev_bitmap_resources <output.cpp> <number> <file.png> [<number> <file.png> ...]\n");
        return 1;
    }
    try {
        std::vector<Qev::ModuleBitmap> bitmaps;
        Qev::ClassShortNames shortNames;
        for (int i = 2; i < argc; i += 2) {
            const std::string entry = argv[i + 1];
            bitmaps.push_back(entry.rfind(Qev::kDrawnClassPrefix, 0) == 0
                                  ? Qev::DrawModuleClassBitmap(Number(argv[i]), entry, shortNames)
                                  : Qev::ReadModuleBitmap(Number(argv[i]), entry));
        }
        const std::string source = Qev::BitmapResourceSource(bitmaps);
        const std::string output = argv[1];
        {
            std::ofstream file(output + ".tmp", std::ios::binary | std::ios::trunc);
            file << source;
            if (!file.flush())
                throw std::runtime_error("Cannot write \"" + output + "\"");
        }
        if (std::rename((output + ".tmp").c_str(), output.c_str()) != 0)
            throw std::runtime_error("Cannot write \"" + output + "\"");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qev_bitmap_resources: %s\n", e.what());
        return 1;
    }
    return 0;
}
