#include "catalogs/base_strings/strings_icons.h"

#include <array>
#include <string>
#include <vector>

#include "common/files/module_resources.h"
#include "common/graphics/module_bitmaps.h"
#include "kernel/objects/module.h"

namespace Qev::strings {

namespace {

constexpr IconSpec kIcons[] = {
    {8198, 63, 63, 4, IconLibrary::Operations},  {102, 63, 34, 24, IconLibrary::Operations},
    {109, 63, 63, 4, IconLibrary::Operations},   {103, 29, 27, 24, IconLibrary::Operations},
    {8206, 117, 47, 24, IconLibrary::Operations}, {8212, 53, 52, 4, IconLibrary::Operations},
    {8211, 53, 52, 4, IconLibrary::Generator},   {8201, 53, 52, 4, IconLibrary::Operations},
    {8200, 48, 48, 4, IconLibrary::Operations},  {8199, 75, 63, 4, IconLibrary::Operations},
    {8203, 53, 52, 4, IconLibrary::Operations},  {104, 25, 29, 24, IconLibrary::Formatters},
    {106, 29, 27, 24, IconLibrary::Formatters},  {107, 29, 27, 24, IconLibrary::Formatters},
    {8202, 29, 27, 24, IconLibrary::Formatters}, {105, 29, 27, 24, IconLibrary::Formatters},
    {108, 29, 27, 24, IconLibrary::Converter},   {8197, 63, 63, 4, IconLibrary::Converter},
};
constexpr std::size_t kIconCount = std::size(kIcons);

// The 16 colours of the 4-bit icons (blue, green, red); the 24-bit ones use the same.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette = {{
    {0x00, 0x00, 0x00}, {0x60, 0x60, 0x60}, {0xFF, 0xFF, 0xFF}, {0xE0, 0xB0, 0x70},  // black, grey, white, blue
    {0x70, 0xC0, 0x70}, {0x50, 0xA0, 0xE0}, {0xC0, 0x80, 0xC0},                      // green, orange, violet
}};
enum Colour : std::uint8_t { kBlack = 0, kGrey = 1, kWhite = 2, kFirstLibraryColour = 3 };

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The colour of a pixel (x, y from the top left): a grey frame around the
// library's colour, with white "text lines" across the middle.
std::uint8_t PixelColour(const IconSpec& icon, int x, int y)
{
    if (x == 0 || y == 0 || x == icon.width - 1 || y == icon.height - 1)
        return kGrey;
    const int margin = icon.width / 6;
    const int lineStep = icon.height / 5;
    if (x >= margin && x < icon.width - margin && lineStep > 1 && y >= lineStep && y < icon.height - lineStep &&
        y % lineStep == 0)
        return kWhite;
    return static_cast<std::uint8_t>(kFirstLibraryColour + static_cast<int>(icon.library));
}

std::vector<std::uint8_t> MakeDib(const IconSpec& icon)
{
    const bool paletted = icon.bitsPerPixel == 4;
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(icon.width) * icon.bitsPerPixel + 31) / 32) * 4;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(icon.height);
    std::vector<std::uint8_t> bytes;
    Put32(bytes, 40);
    Put32(bytes, static_cast<std::uint32_t>(icon.width));
    Put32(bytes, static_cast<std::uint32_t>(icon.height));  // bottom-up rows
    Put16(bytes, 1);
    Put16(bytes, static_cast<std::uint16_t>(icon.bitsPerPixel));
    Put32(bytes, 0);  // no compression
    Put32(bytes, imageBytes);
    Put32(bytes, 0);
    Put32(bytes, 0);
    Put32(bytes, paletted ? 16 : 0);
    Put32(bytes, 0);
    if (paletted)
        for (const auto& colour : kPalette) {
            bytes.insert(bytes.end(), colour.begin(), colour.end());
            bytes.push_back(0);
        }
    for (int row = icon.height - 1; row >= 0; --row) {
        std::vector<std::uint8_t> line(rowBytes, 0);
        for (int x = 0; x < icon.width; ++x) {
            const std::uint8_t colour = PixelColour(icon, x, row);
            if (paletted) {
                line[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 ? colour : colour << 4);
            } else {
                const auto& bgr = kPalette[colour];
                std::copy(bgr.begin(), bgr.end(), line.begin() + 3 * x);
            }
        }
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

// The icons and their table, registered while the module is loaded. Held by
// a static made at start-up: it goes before the registry it is in (made during
// its construction), at unload and at exit alike, which a destructor function
// of the module could not promise (exit destroys the statics first).
class IconResources {
public:
    IconResources()
    {
        for (const IconSpec& icon : kIcons) {
            m_dibs.push_back(MakeDib(icon));
            m_names.push_back("#" + std::to_string(icon.resourceID));
        }
        for (std::size_t i = 0; i < kIconCount; ++i)
            m_data.push_back({m_names[i].c_str(), kBitmapResourceType, m_dibs[i].data(),
                              static_cast<std::uint32_t>(m_dibs[i].size())});
        m_table = {m_data.data(), m_data.size(), nullptr, 0};
        tqc::RegisterModuleResources(GetModuleInstance(), &m_table);
    }
    ~IconResources() { tqc::UnregisterModuleResources(GetModuleInstance()); }
    IconResources(const IconResources&) = delete;
    IconResources& operator=(const IconResources&) = delete;

private:
    std::vector<std::vector<std::uint8_t>> m_dibs;
    std::vector<std::string> m_names;
    std::vector<tqc::ResourceData> m_data;
    tqc::ModuleResourceTable m_table{};
};

}  // namespace

void RegisterIcons() { static const IconResources resources; }

}  // namespace Qev::strings
