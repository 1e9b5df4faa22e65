#include "sdk/class_bitmaps.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <type_traits>

#include "kernel/objects/registrants.h"

namespace Qev {

namespace {

constexpr std::int32_t kEnglish = 1033;

// Letters of 5 x 7 pixels, one row per byte, the leftmost pixel in bit 4.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr std::array<std::uint8_t, kGlyphHeight> kLetters[26] = {
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // C
    {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E},  // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // F
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},  // G
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // H
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},  // J
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},  // K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},  // L
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},  // M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},  // N
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},  // P
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},  // Q
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},  // R
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},  // S
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},  // T
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},  // V
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},  // W
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},  // X
    {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04},  // Y
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},  // Z
};
constexpr std::array<std::uint8_t, kGlyphHeight> kDigits[10] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
};
constexpr std::array<std::uint8_t, kGlyphHeight> kUnknown = {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04};  // ?

const std::array<std::uint8_t, kGlyphHeight>& GlyphOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return kLetters[c - 'A'];
    if (c >= '0' && c <= '9')
        return kDigits[c - '0'];
    return kUnknown;
}

// The colour of a class whose module draws no icon.
constexpr std::array<std::uint8_t, 3> kPlainColour = {0xE0, 0xD0, 0xC0};

bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The words of a name: a capital after a small letter, a run of digits, or a
// character that is no letter or digit starts one.
std::vector<std::string> WordsOf(std::string_view name)
{
    std::vector<std::string> words;
    std::string word;
    auto close = [&] {
        if (!word.empty())
            words.push_back(word);
        word.clear();
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!IsAlnum(c)) {
            close();
            continue;
        }
        const char before = i > 0 ? name[i - 1] : ' ';
        const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        const bool digitBefore = std::isdigit(static_cast<unsigned char>(before)) != 0;
        const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
        const bool smallBefore = std::islower(static_cast<unsigned char>(before)) != 0;
        // A capital followed by a small letter after a run of capitals ("RGBImage").
        const bool nextSmall = i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1])) != 0;
        const bool capitalBefore = std::isupper(static_cast<unsigned char>(before)) != 0;
        if ((capital && (smallBefore || digitBefore || (capitalBefore && nextSmall))) || (digit != digitBefore))
            close();
        word += Upper(c);
    }
    close();
    return words;
}

// The mark of a class id: 28 bits of its hash.
std::uint32_t MarkOf(std::string_view classID)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : classID) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

std::string ClassShortName(std::string_view name) { return ClassShortNameCandidates(name).front(); }

std::vector<std::string> ClassShortNameCandidates(std::string_view name)
{
    const std::vector<std::string> words = WordsOf(name);
    std::vector<std::string> candidates;
    auto add = [&](std::string candidate) {
        if (candidate.size() > kMaxShortNameLength)
            candidate.resize(kMaxShortNameLength);
        if (!candidate.empty() && std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            candidates.push_back(std::move(candidate));
    };
    // A word of digits counts whole ("Point3D" reads "P3D").
    std::string initials;
    for (const std::string& word : words)
        initials += std::isdigit(static_cast<unsigned char>(word[0])) ? word : word.substr(0, 1);
    if (words.empty()) {
        add("?");
    } else if (words.size() == 1) {
        add(words[0].substr(0, 3));
        add(words[0].substr(0, 4));
    } else {
        add(initials.substr(0, 3));
        add(initials.substr(0, 4));
        // The first initials and more of the last word.
        add(initials.substr(0, std::min<std::size_t>(initials.size() - 1, 2)) + words.back().substr(0, 2));
        add(initials.substr(0, 1) + words.back().substr(0, 3));
        add(words.front().substr(0, 2) + initials.substr(1, 2));
    }
    const std::string base = candidates.empty() ? std::string("?") : candidates.front().substr(0, 3);
    for (char digit = '2'; digit <= '9'; ++digit)
        add(base + digit);
    return candidates;
}

std::vector<std::uint8_t> DrawClassBitmap(const ModuleIcon& icon, std::string_view shortName,
                                          std::string_view classID)
{
    const int width = icon.width;
    const int height = icon.height;
    if (width < 3 || height < 3)
        return MakeIconBitmap(icon);
    std::vector<std::uint8_t> lettering(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    auto put = [&](int x, int y) {
        if (x > 0 && y > 0 && x < width - 1 && y < height - 1)
            lettering[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = 1;
    };

    // The short name, centred: as large as the picture lets it be, a name of
    // up to two characters twice as large as a longer one.
    const std::string text(shortName.substr(0, kMaxShortNameLength));
    const int count = std::max(1, static_cast<int>(text.size()));
    const int gap = 1;
    int scale = std::max(1, std::min(width, height) / kClassBitmapSize);
    if (count <= 2 && count * (kGlyphWidth * 2 * scale + gap) <= width - 4 && kGlyphHeight * 2 * scale <= height - 8)
        scale *= 2;
    const int textWidth = count * kGlyphWidth * scale + (count - 1) * gap;
    const int left = (width - textWidth) / 2;
    const int top = (height - kGlyphHeight * scale) / 2 - height / 16;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const auto& glyph = GlyphOf(text[static_cast<std::size_t>(i)]);
        const int x0 = left + i * (kGlyphWidth * scale + gap);
        for (int gy = 0; gy < kGlyphHeight; ++gy)
            for (int gx = 0; gx < kGlyphWidth; ++gx)
                if (glyph[static_cast<std::size_t>(gy)] & (0x10 >> gx))
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            put(x0 + gx * scale + sx, top + gy * scale + sy);
    }

    // The marks of the class id: a dot for every set bit, along the bottom.
    const std::uint32_t mark = MarkOf(classID);
    for (int bit = 0; bit < std::min(width - 4, 32); ++bit)
        if (mark & (1u << bit))
            put(2 + bit, height - 4);
    return MakeIconBitmap(icon, lettering);
}

namespace {

// A class registrant's entries, each with the bitmap number it names.
struct ClassEntry {
    const char* id;
    const char* name;
    std::vector<std::function<void(std::int32_t)>> setters;
    std::int32_t bitmap;
};

template <class R>
void CollectEntries(std::vector<ClassEntry>& entries)
{
    if (!registrant_list<R>::instances)
        return;
    for (R* registrant : *registrant_list<R>::instances) {
        if (!registrant)
            continue;
        // The module's own static registrants: their entries are changed
        // before the module describes itself.
        auto& languages = const_cast<std::remove_cvref_t<decltype(registrant->get_languages())>&>(
            registrant->get_languages());
        if (languages.empty())
            continue;
        ClassEntry entry{registrant->get_id(), nullptr, {}, 0};
        for (auto& language : languages) {
            if (!entry.name || language.is_language(kEnglish)) {
                entry.name = language.get_name();
                entry.bitmap = language.get_bitmap();
            }
            entry.setters.push_back([&language](std::int32_t id) { language.bitmap(id); });
        }
        entries.push_back(std::move(entry));
    }
}

}  // namespace

const std::vector<ClassBitmap>& AssignClassBitmaps(std::span<const ModuleIcon> icons)
{
    static std::once_flag once;
    static std::vector<ClassBitmap> bitmaps;
    std::call_once(once, [icons] {
        std::vector<ClassEntry> entries;
        CollectEntries<block_class_registrant>(entries);
        CollectEntries<datatype_class_registrant>(entries);
        // A module that draws no icon and has pictures of its own keeps them
        // in its resource table, which a table of drawn pictures would replace.
        if (icons.empty() && std::any_of(entries.begin(), entries.end(),
                                         [](const ClassEntry& entry) { return entry.bitmap != 0; }))
            return;
        std::map<std::int32_t, const ModuleIcon*> drawn;
        for (const ModuleIcon& icon : icons)
            drawn.emplace(static_cast<std::int32_t>(icon.resourceID), &icon);
        std::map<std::int32_t, int> users;
        for (const ClassEntry& entry : entries)
            ++users[entry.bitmap];
        const std::array<std::uint8_t, 3> plain = icons.empty() ? kPlainColour : icons.front().colour;
        std::set<std::pair<std::string, std::array<std::uint8_t, 3>>> shown;
        std::uint32_t next = kFirstClassBitmapID;
        for (ClassEntry& entry : entries) {
            const auto icon = drawn.find(entry.bitmap);
            // A hand-made picture stays.
            if (entry.bitmap != 0 && icon == drawn.end())
                continue;
            const std::array<std::uint8_t, 3> colour = icon != drawn.end() ? icon->second->colour : plain;
            std::string shortName;
            for (const std::string& candidate : ClassShortNameCandidates(entry.name ? entry.name : entry.id))
                if (shown.emplace(candidate, colour).second) {
                    shortName = candidate;
                    break;
                }
            if (shortName.empty())
                shortName = ClassShortName(entry.name ? entry.name : entry.id);
            std::uint32_t number = 0;
            if (icon != drawn.end() && users[entry.bitmap] == 1) {
                number = static_cast<std::uint32_t>(entry.bitmap);
            } else {
                while (drawn.count(static_cast<std::int32_t>(next)))
                    ++next;
                number = next++;
                for (auto& set : entry.setters)
                    set(static_cast<std::int32_t>(number));
            }
            const ModuleIcon picture = number == static_cast<std::uint32_t>(entry.bitmap)
                                           ? *icon->second
                                           : ModuleIcon{number, kClassBitmapSize, kClassBitmapSize, 24, colour};
            bitmaps.push_back({number, DrawClassBitmap(picture, shortName, entry.id ? entry.id : "")});
        }
    });
    return bitmaps;
}

}  // namespace Qev
