#include "sdk/module_resources.h"

#include <algorithm>
#include <string>

#include "common/files/module_resources.h"
#include "sdk/class_bitmaps.h"
#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/module.h"

namespace Qev {

namespace {

// The fixed colours of every icon (blue, green, red); the icon's own colour
// follows them in the palette of a 4-bit or 8-bit icon, whose other entries
// are black.
enum Colour : std::uint8_t { kBlack = 0, kGrey = 1, kWhite = 2, kOwnColour = 3 };
constexpr std::array<std::uint8_t, 3> kFixedColours[] = {{0x00, 0x00, 0x00}, {0x60, 0x60, 0x60}, {0xFF, 0xFF, 0xFF}};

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

// The colours of one row of pixels (y from the top): a grey frame around the
// icon's colour, with white "text lines" across the middle, or the black
// pixels of a lettering (a width x height mask, rows top-down) in their place.
class RowColours {
public:
    RowColours(const ModuleIcon& icon, int y, std::span<const std::uint8_t> lettering)
        : m_last(icon.width - 1), m_margin(icon.width / 6), m_edge(y == 0 || y == icon.height - 1)
    {
        if (!lettering.empty()) {
            m_lettering = lettering.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.width),
                                            static_cast<std::size_t>(icon.width));
            return;
        }
        const int lineStep = icon.height / 5;
        m_line = lineStep > 1 && y >= lineStep && y < icon.height - lineStep && y % lineStep == 0;
    }

    Colour At(int x) const
    {
        if (m_edge || x == 0 || x == m_last)
            return kGrey;
        if (!m_lettering.empty())
            return m_lettering[static_cast<std::size_t>(x)] ? kBlack : kOwnColour;
        if (m_line && x >= m_margin && x <= m_last - m_margin)
            return kWhite;
        return kOwnColour;
    }

private:
    int m_last;
    int m_margin;
    bool m_edge;
    bool m_line = false;
    std::span<const std::uint8_t> m_lettering;
};

// The string table, registered while the module is loaded.
class StringTable {
public:
    explicit StringTable(tqc::StringTableLookup lookup) { SetModuleStringTable(lookup); }
    ~StringTable() { tqc::UnregisterStringTable(GetModuleInstance()); }
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;
};

// The icons and their table, registered while the module is loaded. A
// module's icons are drawn when its resources are first looked for: a
// session that shows none of its pictures never draws them.
class IconResources {
public:
    explicit IconResources(std::span<const ModuleIcon> icons) : m_icons(icons)
    {
        s_registered = this;
        tqc::RegisterModuleResourcesOnFirstUse(GetModuleInstance(), &IconResources::Make);
    }
    ~IconResources()
    {
        tqc::UnregisterModuleResources(GetModuleInstance());
        s_registered = nullptr;
    }
    IconResources(const IconResources&) = delete;
    IconResources& operator=(const IconResources&) = delete;

    static std::span<const ModuleIcon> Registered()
    {
        return s_registered ? s_registered->m_icons : std::span<const ModuleIcon>{};
    }

private:
    // Called once, under the resource registry's lock.
    static const tqc::ModuleResourceTable* Make() { return s_registered ? &s_registered->Draw() : nullptr; }

    const tqc::ModuleResourceTable& Draw()
    {
        // The classes' own pictures stand for the icons of their numbers.
        const std::vector<ClassBitmap>& classes = AssignClassBitmaps(m_icons);
        auto classBitmap = [&classes](std::uint32_t id) -> const ClassBitmap* {
            for (const ClassBitmap& bitmap : classes)
                if (bitmap.resourceID == id)
                    return &bitmap;
            return nullptr;
        };
        for (const ModuleIcon& icon : m_icons) {
            const ClassBitmap* own = classBitmap(icon.resourceID);
            m_bitmaps.push_back(own ? own->dib : MakeIconBitmap(icon));
            m_names.push_back("#" + std::to_string(icon.resourceID));
        }
        for (const ClassBitmap& bitmap : classes)
            if (std::none_of(m_icons.begin(), m_icons.end(),
                             [&bitmap](const ModuleIcon& icon) { return icon.resourceID == bitmap.resourceID; })) {
                m_bitmaps.push_back(bitmap.dib);
                m_names.push_back("#" + std::to_string(bitmap.resourceID));
            }
        for (std::size_t i = 0; i < m_bitmaps.size(); ++i)
            m_data.push_back({m_names[i].c_str(), kBitmapResourceType, m_bitmaps[i].data(),
                              static_cast<std::uint32_t>(m_bitmaps[i].size())});
        m_table = {m_data.data(), m_data.size(), nullptr, 0};
        return m_table;
    }

    static inline IconResources* s_registered = nullptr;  // this module's
    std::span<const ModuleIcon> m_icons;
    std::vector<std::vector<std::uint8_t>> m_bitmaps;
    std::vector<std::string> m_names;
    std::vector<tqc::ResourceData> m_data;
    tqc::ModuleResourceTable m_table{};
};

// The pictures of the classes of a module that draws no icon, registered while
// the module is loaded.
class ClassBitmapTable {
public:
    explicit ClassBitmapTable(const std::vector<ClassBitmap>& classes)
    {
        for (const ClassBitmap& bitmap : classes)
            m_names.push_back("#" + std::to_string(bitmap.resourceID));
        for (std::size_t i = 0; i < classes.size(); ++i)
            m_data.push_back({m_names[i].c_str(), kBitmapResourceType, classes[i].dib.data(),
                              static_cast<std::uint32_t>(classes[i].dib.size())});
        m_table = {m_data.data(), m_data.size(), nullptr, 0};
        tqc::RegisterModuleResources(GetModuleInstance(), &m_table);
    }
    ~ClassBitmapTable() { tqc::UnregisterModuleResources(GetModuleInstance()); }
    ClassBitmapTable(const ClassBitmapTable&) = delete;
    ClassBitmapTable& operator=(const ClassBitmapTable&) = delete;

private:
    std::vector<std::string> m_names;
    std::vector<tqc::ResourceData> m_data;
    tqc::ModuleResourceTable m_table{};
};

}  // namespace

void RegisterModuleStringTable(tqc::StringTableLookup lookup) { static const StringTable table(lookup); }

void RegisterModuleIcons(std::span<const ModuleIcon> icons) { static const IconResources resources(icons); }

void sdk_detail::PrepareClassBitmaps()
{
    // A module that draws no icon keeps its classes' pictures in a table of
    // their own.
    static const bool drawsIcons = !IconResources::Registered().empty();
    const std::vector<ClassBitmap>& classes = AssignClassBitmaps(IconResources::Registered());
    if (drawsIcons || classes.empty())
        return;
    static const ClassBitmapTable table(classes);
}

std::vector<std::uint8_t> MakeIconBitmap(const ModuleIcon& icon) { return MakeIconBitmap(icon, {}); }

std::vector<std::uint8_t> MakeIconBitmap(const ModuleIcon& icon, std::span<const std::uint8_t> lettering)
{
    if (!lettering.empty() &&
        lettering.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height))
        lettering = {};
    const bool paletted = icon.bitsPerPixel == 4 || icon.bitsPerPixel == 8;
    const std::uint32_t paletteSize = paletted ? 1u << icon.bitsPerPixel : 0u;
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(icon.width) * icon.bitsPerPixel + 31) / 32) * 4;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(icon.height);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(40 + 4 * std::size_t{paletteSize} + imageBytes);
    Put32(bytes, 40);
    Put32(bytes, static_cast<std::uint32_t>(icon.width));
    Put32(bytes, static_cast<std::uint32_t>(icon.height));  // bottom-up rows
    Put16(bytes, 1);
    Put16(bytes, static_cast<std::uint16_t>(icon.bitsPerPixel));
    Put32(bytes, 0);  // no compression
    Put32(bytes, imageBytes);
    Put32(bytes, 0);
    Put32(bytes, 0);
    Put32(bytes, paletteSize);
    Put32(bytes, 0);
    const auto colourOf = [&icon](Colour colour) {
        return colour == kOwnColour ? icon.colour : kFixedColours[colour];
    };
    if (paletted)
        for (std::uint32_t entry = 0; entry < paletteSize; ++entry) {
            const std::array<std::uint8_t, 3> bgr =
                entry <= kOwnColour ? colourOf(static_cast<Colour>(entry)) : kFixedColours[kBlack];
            bytes.insert(bytes.end(), bgr.begin(), bgr.end());
            bytes.push_back(0);
        }
    // The rows, bottom-up, written in place.
    std::size_t at = bytes.size();
    bytes.resize(at + imageBytes, 0);
    for (int row = icon.height - 1; row >= 0; --row, at += rowBytes) {
        std::uint8_t* line = bytes.data() + at;
        const RowColours colours(icon, row, lettering);
        for (int x = 0; x < icon.width; ++x) {
            const Colour colour = colours.At(x);
            const auto column = static_cast<std::size_t>(x);
            if (icon.bitsPerPixel == 8) {
                line[column] = colour;
            } else if (paletted) {
                line[column / 2] |= static_cast<std::uint8_t>(x % 2 ? colour : colour << 4);
            } else {
                const std::array<std::uint8_t, 3> bgr = colourOf(colour);
                std::copy(bgr.begin(), bgr.end(), line + 3 * column);
            }
        }
    }
    return bytes;
}

}  // namespace Qev
