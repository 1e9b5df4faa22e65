// The drawing of icons and class pictures: the part of the module pictures
// that the build-time bitmap tool shares with the modules.
#include "sdk/class_bitmaps.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "sdk/module_resources.h"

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

// The narrow letters of 3 x 5 pixels, for a name the letters above would not
// show whole; the leftmost pixel in bit 2.
constexpr int kNarrowWidth = 3;
constexpr int kNarrowHeight = 5;
constexpr std::array<std::uint8_t, kNarrowHeight> kNarrowLetters[26] = {
    {2, 5, 7, 5, 5},  // A
    {6, 5, 6, 5, 6},  // B
    {3, 4, 4, 4, 3},  // C
    {6, 5, 5, 5, 6},  // D
    {7, 4, 6, 4, 7},  // E
    {7, 4, 6, 4, 4},  // F
    {3, 4, 5, 5, 3},  // G
    {5, 5, 7, 5, 5},  // H
    {7, 2, 2, 2, 7},  // I
    {1, 1, 1, 5, 2},  // J
    {5, 5, 6, 5, 5},  // K
    {4, 4, 4, 4, 7},  // L
    {5, 7, 7, 5, 5},  // M
    {6, 5, 5, 5, 5},  // N
    {2, 5, 5, 5, 2},  // O
    {6, 5, 6, 4, 4},  // P
    {2, 5, 5, 6, 3},  // Q
    {6, 5, 6, 5, 5},  // R
    {3, 4, 2, 1, 6},  // S
    {7, 2, 2, 2, 2},  // T
    {5, 5, 5, 5, 7},  // U
    {5, 5, 5, 5, 2},  // V
    {5, 5, 7, 7, 5},  // W
    {5, 5, 2, 5, 5},  // X
    {5, 5, 2, 2, 2},  // Y
    {7, 1, 2, 4, 7},  // Z
};
constexpr std::array<std::uint8_t, kNarrowHeight> kNarrowDigits[10] = {
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {6, 1, 2, 4, 7},  // 2
    {6, 1, 2, 1, 6},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 6, 1, 6},  // 5
    {3, 4, 7, 5, 7},  // 6
    {7, 1, 2, 2, 2},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 6},  // 9
};
constexpr std::array<std::uint8_t, kNarrowHeight> kNarrowUnknown = {6, 1, 2, 0, 2};  // ?

// A glyph of one of the two sizes: its rows from the top, the leftmost pixel
// in bit width - 1.
struct Glyph {
    std::span<const std::uint8_t> rows;
    int width;
};

Glyph GlyphOf(char c, bool narrow)
{
    if (narrow) {
        const auto& rows = c >= 'A' && c <= 'Z'   ? kNarrowLetters[c - 'A']
                           : c >= '0' && c <= '9' ? kNarrowDigits[c - '0']
                                                  : kNarrowUnknown;
        return {rows, kNarrowWidth};
    }
    const auto& rows = c >= 'A' && c <= 'Z' ? kLetters[c - 'A'] : c >= '0' && c <= '9' ? kDigits[c - '0'] : kUnknown;
    return {rows, kGlyphWidth};
}

// The gap between two letters, and the margin the lettering keeps inside the
// frame on either side.
constexpr int kLetterGap = 1;
constexpr int kLetteringMargin = 2;

// Whether `count` letters of the width, `scale` times as large, fit whole
// between the margins of a picture `width` wide.
constexpr bool LettersFit(int count, int glyphWidth, int scale, int width)
{
    return count * glyphWidth * scale + (count - 1) * kLetterGap <= width - 2 * kLetteringMargin;
}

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

std::size_t MostShortNameLetters(std::int32_t width)
{
    std::size_t most = 1;
    while (most < kMaxShortNameLength && LettersFit(static_cast<int>(most) + 1, kNarrowWidth, 1, width))
        ++most;
    return most;
}

std::vector<std::string> ClassShortNameCandidates(std::string_view name, std::size_t most)
{
    most = std::clamp<std::size_t>(most, 1, kMaxShortNameLength);
    const std::vector<std::string> words = WordsOf(name);
    std::vector<std::string> candidates;
    auto add = [&](std::string candidate) {
        if (candidate.size() > most)
            candidate.resize(most);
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
    const std::string base =
        candidates.empty() ? std::string("?") : candidates.front().substr(0, std::min<std::size_t>(3, most - 1));
    for (char digit = '2'; digit <= '9'; ++digit)
        add(base + digit);
    return candidates;
}

std::string ClassShortNames::Pick(std::string_view name, const std::array<std::uint8_t, 3>& colour, std::size_t most)
{
    const std::vector<std::string> candidates = ClassShortNameCandidates(name, most);
    for (const std::string& candidate : candidates)
        if (m_shown.emplace(candidate, colour).second)
            return candidate;
    return candidates.front();
}

namespace {

// A mask of the picture's pixels (width x height, rows from the top) that are
// drawn black; the frame stays clear.
class Lettering {
public:
    Lettering(int width, int height)
        : m_width(width), m_height(height), m_mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)
    {
    }

    void Put(int x, int y)
    {
        if (x > 0 && y > 0 && x < m_width - 1 && y < m_height - 1)
            m_mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] = 1;
    }

    // The short name, centred: as large as the picture lets it be, a name of
    // up to two characters twice as large as a longer one, in the narrow
    // letters where the others would not fit between the margins, and of a
    // name too long for those, the characters that fit; then the marks of the
    // class id, a dot for every set bit, along the bottom.
    void ClassPicture(std::string_view shortName, std::string_view classID)
    {
        std::string text(shortName.substr(0, kMaxShortNameLength));
        int scale = std::max(1, std::min(m_width, m_height) / kClassBitmapSize);
        const auto count = [&text] { return std::max(1, static_cast<int>(text.size())); };
        bool narrow = false;
        if (count() <= 2 && count() * (kGlyphWidth * 2 * scale + kLetterGap) <= m_width - 4 &&
            kGlyphHeight * 2 * scale <= m_height - 8) {
            scale *= 2;
        } else if (!LettersFit(count(), kGlyphWidth, scale, m_width)) {
            narrow = true;
            while (text.size() > 1 && !LettersFit(count(), kNarrowWidth, scale, m_width))
                text.pop_back();
        }
        const int glyphWidth = narrow ? kNarrowWidth : kGlyphWidth;
        const int glyphHeight = narrow ? kNarrowHeight : kGlyphHeight;
        const int textWidth = count() * glyphWidth * scale + (count() - 1) * kLetterGap;
        const int left = (m_width - textWidth) / 2;
        const int top = (m_height - glyphHeight * scale) / 2 - m_height / 16;
        for (int i = 0; i < static_cast<int>(text.size()); ++i) {
            const Glyph glyph = GlyphOf(text[static_cast<std::size_t>(i)], narrow);
            const int x0 = left + i * (glyph.width * scale + kLetterGap);
            for (int gy = 0; gy < glyphHeight; ++gy)
                for (int gx = 0; gx < glyph.width; ++gx)
                    if (glyph.rows[static_cast<std::size_t>(gy)] & (1 << (glyph.width - 1 - gx)))
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx)
                                Put(x0 + gx * scale + sx, top + gy * scale + sy);
        }
        const std::uint32_t mark = MarkOf(classID);
        for (int bit = 0; bit < std::min(m_width - 4, 32); ++bit)
            if (mark & (1u << bit))
                Put(2 + bit, m_height - 4);
    }

    // The state mark: a corner cut off at the top right, a fifth of the side,
    // and the state's number as dots along the top, from the right.
    void StateMark(std::uint32_t state)
    {
        const int corner = std::max(2, std::min(m_width, m_height) / 5);
        for (int y = 1; y <= corner; ++y)
            for (int x = m_width - 1 - corner + y - 1; x < m_width - 1; ++x)
                Put(x, y);
        const int last = m_width - 3 - corner;
        for (int bit = 0; bit < 16 && last - 2 * bit > 2; ++bit)
            if (state & (1u << bit))
                Put(last - 2 * bit, 2);
    }

    std::span<const std::uint8_t> Mask() const { return m_mask; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_mask;
};

}  // namespace

std::vector<std::uint8_t> DrawClassBitmap(const ModuleIcon& icon, std::string_view shortName,
                                          std::string_view classID)
{
    if (icon.width < 3 || icon.height < 3)
        return MakeIconBitmap(icon);
    Lettering lettering(icon.width, icon.height);
    lettering.ClassPicture(shortName, classID);
    return MakeIconBitmap(icon, lettering.Mask());
}

std::vector<std::uint8_t> DrawStateBitmap(const ModuleIcon& icon, std::string_view shortName,
                                          std::string_view classID)
{
    if (icon.width < 3 || icon.height < 3)
        return MakeIconBitmap(icon);
    Lettering lettering(icon.width, icon.height);
    lettering.ClassPicture(shortName, classID);
    lettering.StateMark(icon.resourceID);
    return MakeIconBitmap(icon, lettering.Mask());
}

namespace {

bool SamePixels(const tqc::draw::CTQBitmap& a, const tqc::draw::CTQBitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const tqc::draw::Rgba8 p = a.pixel(x, y);
            const tqc::draw::Rgba8 q = b.pixel(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b)
                return false;
        }
    return true;
}

// The colour inside the frame of a drawn picture (blue, green, red).
std::array<std::uint8_t, 3> InsideColour(const tqc::draw::CTQBitmap& picture)
{
    const tqc::draw::Rgba8 inside = picture.pixel(1, 1);
    return {inside.b, inside.g, inside.r};
}

std::uint32_t DibField(std::span<const std::uint8_t> dib, std::size_t at, std::size_t bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(dib[at + i]) << (8 * i);
    return value;
}

}  // namespace

std::optional<ClassPictureReading> ReadClassPicture(const tqc::draw::CTQBitmap& picture, std::string_view name,
                                                    std::string_view classID)
{
    if (picture.width() < 3 || picture.height() < 3)
        return std::nullopt;
    const std::array<std::uint8_t, 3> colour = InsideColour(picture);
    const ModuleIcon icon{0, picture.width(), picture.height(), 24, colour};
    for (const std::string& candidate : ClassShortNameCandidates(name, MostShortNameLetters(picture.width()))) {
        const std::optional<tqc::draw::CTQBitmap> drawn =
            tqc::draw::CTQBitmap::decode(DrawClassBitmap(icon, candidate, classID));
        if (drawn && SamePixels(*drawn, picture))
            return ClassPictureReading{candidate, colour};
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> DrawClassBitmapApart(
    std::span<const std::uint8_t> dib, std::string_view name, std::string_view classID,
    const std::function<bool(const ClassPictureReading&)>& shown)
{
    const std::optional<tqc::draw::CTQBitmap> picture = tqc::draw::CTQBitmap::decode(dib);
    if (!picture || dib.size() < 40 || !ReadClassPicture(*picture, name, classID))
        return std::nullopt;
    const ModuleIcon icon{0, picture->width(), picture->height(), static_cast<std::int32_t>(DibField(dib, 14, 2)),
                          InsideColour(*picture)};
    for (const std::string& candidate : ClassShortNameCandidates(name, MostShortNameLetters(icon.width)))
        if (!shown(ClassPictureReading{candidate, icon.colour}))
            return DrawClassBitmap(icon, candidate, classID);
    return std::nullopt;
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
