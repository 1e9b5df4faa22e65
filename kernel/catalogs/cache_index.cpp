#include "kernel/catalogs/cache_index.h"

#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Qev {

namespace {

constexpr std::string_view kIndexStart = "<!--QevCacheIndex ";
constexpr std::string_view kIndexVersion = "1";
constexpr std::string_view kCommentEnd = "-->";
// A start that finds no end of the index this near is no index.
constexpr std::size_t kLongestIndex = 1 << 20;

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;

std::uint64_t RotateLeft(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

std::uint64_t Word(const char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) { return RotateLeft(lane + word * kPrime2, 31) * kPrime1; }

// Where the text after the XML declaration (and its line end) starts.
std::size_t AfterDeclaration(std::string_view text)
{
    if (text.substr(0, 5) != "<?xml")
        return 0;
    const std::size_t end = text.find("?>");
    if (end == std::string_view::npos)
        return 0;
    std::size_t position = end + 2;
    if (position < text.size() && text[position] == '\n')
        ++position;
    return position;
}

// The Modules element of the text: its offset and length (0, 0 when there is none).
std::pair<std::size_t, std::size_t> ModulesRange(std::string_view text)
{
    for (std::size_t at = text.find("<Modules"); at != std::string_view::npos; at = text.find("<Modules", at + 1)) {
        const std::size_t after = at + 8;
        if (after >= text.size() || (text[after] != '>' && text[after] != '/' && text[after] != ' '))
            continue;
        const std::size_t close = text.find('>', after);
        if (close == std::string_view::npos)
            return {0, 0};
        if (text[close - 1] == '/')
            return {at, close + 1 - at};
        const std::size_t end = text.find("</Modules>", close);
        if (end == std::string_view::npos)
            return {0, 0};
        return {at, end + 10 - at};
    }
    return {0, 0};
}

// A name that an index field can carry as it is.
bool PlainName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-'))
            return false;
    return true;
}

// The ranges of the class containers of every language and of the Bitmap
// elements in a document as the cache writer serialises it (no comment, CDATA
// section or processing instruction past the declaration); false when the
// text is not of that shape.
bool FindRanges(std::string_view text, CacheIndex& index)
{
    struct Open {
        std::string_view name;
        std::size_t start;
        std::string id;
    };
    std::vector<Open> path;
    std::size_t p = 0;
    auto under = [&](std::initializer_list<std::string_view> names) {
        if (path.size() != names.size())
            return false;
        std::size_t i = 0;
        for (const std::string_view name : names)
            if (path[i++].name != name)
                return false;
        return true;
    };
    auto close = [&](std::size_t end) {
        const Open& element = path.back();
        const bool container = path.size() == 4 && under({"Catalog", "Languages", "Language", element.name}) &&
                               element.name.size() > 7 && element.name.substr(element.name.size() - 7) == "Classes";
        if (container)
            index.containers.push_back({std::string(element.name), element.start, end - element.start});
        else if (path.size() == 3 && under({"Catalog", "Bitmaps", "Bitmap"}))
            index.pictures.push_back({element.id, element.start, end - element.start});
        path.pop_back();
    };
    while ((p = text.find('<', p)) != std::string_view::npos) {
        const std::size_t start = p;
        if (text.substr(p, 2) == "<?") {
            p = text.find("?>", p);
            if (p == std::string_view::npos || !path.empty())
                return false;
            continue;
        }
        if (text.substr(p, 2) == "<!")
            return false;
        if (text.substr(p, 2) == "</") {
            const std::size_t end = text.find('>', p);
            if (end == std::string_view::npos || path.empty())
                return false;
            p = end + 1;
            close(p);
            continue;
        }
        // A start tag: its name, then attributes, whose values may hold '>'.
        std::size_t q = p + 1;
        while (q < text.size() && text[q] != ' ' && text[q] != '>' && text[q] != '/' && text[q] != '\n' &&
               text[q] != '\t')
            ++q;
        Open element{text.substr(p + 1, q - p - 1), start, {}};
        bool empty = false;
        for (;;) {
            while (q < text.size() && (text[q] == ' ' || text[q] == '\n' || text[q] == '\t'))
                ++q;
            if (q >= text.size())
                return false;
            if (text[q] == '>')
                break;
            if (text[q] == '/') {
                empty = true;
                ++q;
                continue;
            }
            const std::size_t equals = text.find('=', q);
            if (equals == std::string_view::npos || equals + 1 >= text.size())
                return false;
            const char quote = text[equals + 1];
            if (quote != '"' && quote != '\'')
                return false;
            const std::size_t valueEnd = text.find(quote, equals + 2);
            if (valueEnd == std::string_view::npos)
                return false;
            if (text.substr(q, equals - q) == "ID")
                element.id = std::string(text.substr(equals + 2, valueEnd - equals - 2));
            q = valueEnd + 1;
        }
        p = q + 1;
        path.push_back(std::move(element));
        if (empty)
            close(p);
    }
    if (!path.empty())
        return false;
    for (const CacheIndex::Range& picture : index.pictures)
        if (!PlainName(picture.name))
            return false;
    return true;
}

std::string RangesText(const std::vector<CacheIndex::Range>& ranges)
{
    std::string text;
    for (const CacheIndex::Range& range : ranges)
        text += (text.empty() ? "" : ",") + range.name + ":" + std::to_string(range.offset) + "+" +
                std::to_string(range.length);
    return text;
}

template <class T>
bool ParseNumber(std::string_view text, T& value, int base = 10)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            break;
        text.remove_prefix(at + 1);
    }
    return parts;
}

bool ParseRanges(std::string_view value, std::vector<CacheIndex::Range>& ranges)
{
    for (const std::string_view entry : Split(value, ',')) {
        const std::size_t colon = entry.rfind(':');
        if (colon == std::string_view::npos)
            return false;
        const std::size_t plus = entry.find('+', colon);
        CacheIndex::Range range{std::string(entry.substr(0, colon)), 0, 0};
        if (plus == std::string_view::npos || !ParseNumber(entry.substr(colon + 1, plus - colon - 1), range.offset) ||
            !ParseNumber(entry.substr(plus + 1), range.length))
            return false;
        ranges.push_back(std::move(range));
    }
    return true;
}

// The fields of an index line (what stands between its start and the comment's end).
std::optional<CacheIndex> ParseIndex(std::string_view line)
{
    const std::vector<std::string_view> fields = Split(line, ' ');
    if (fields.empty() || fields[0] != kIndexVersion)
        return std::nullopt;
    CacheIndex index;
    bool length = false, hash = false;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::size_t equals = fields[i].find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = fields[i].substr(0, equals);
        const std::string_view value = fields[i].substr(equals + 1);
        if (key == "Length") {
            length = ParseNumber(value, index.length);
            if (!length)
                return std::nullopt;
        } else if (key == "Hash") {
            hash = ParseNumber(value, index.hash, 16);
            if (!hash)
                return std::nullopt;
        } else if (key == "Modules") {
            const std::vector<std::string_view> range = Split(value, ',');
            if (range.size() != 2 || !ParseNumber(range[0], index.modulesOffset) ||
                !ParseNumber(range[1], index.modulesLength))
                return std::nullopt;
        } else if (key == "Again") {
            if (!ParseNumber(value, index.registeredAgain))
                return std::nullopt;
        } else if (key == "Ranges") {
            index.ranges = value == "1";
        } else if (key == "Containers") {
            if (!ParseRanges(value, index.containers))
                return std::nullopt;
        } else if (key == "Pictures") {
            if (!ParseRanges(value, index.pictures))
                return std::nullopt;
        } else if (key == "Kinds") {
            for (const std::string_view entry : Split(value, ',')) {
                const std::size_t colon = entry.find(':');
                std::size_t count = 0;
                if (colon == std::string_view::npos || !ParseNumber(entry.substr(colon + 1), count))
                    return std::nullopt;
                index.counts[std::string(entry.substr(0, colon))] = count;
            }
        }
        // A field of a later writer is left alone.
    }
    if (!length || !hash)
        return std::nullopt;
    return index;
}

}  // namespace

std::uint64_t CacheBytesHash(std::string_view bytes)
{
    // Eight lanes of one multiply a word: each step is a bijection of its
    // lane, so a change of any one word always changes the result.
    constexpr int kLanes = 8;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    std::uint64_t lanes[kLanes];
    for (int i = 0; i < kLanes; ++i)
        lanes[i] = kPrime3 + static_cast<std::uint64_t>(i) * kPrime2;
    for (; end - p >= 8 * kLanes; p += 8 * kLanes)
        for (int i = 0; i < kLanes; ++i)
            lanes[i] = (lanes[i] ^ Word(p + 8 * i)) * kPrime1;
    std::uint64_t hash = static_cast<std::uint64_t>(bytes.size()) * kPrime2;
    for (int i = 0; i < kLanes; ++i)
        hash = RotateLeft(hash ^ Round(0, lanes[i]), 27) * kPrime1 + kPrime3;
    for (; end - p >= 8; p += 8)
        hash = RotateLeft(hash ^ Round(0, Word(p)), 27) * kPrime1 + kPrime3;
    for (; p < end; ++p)
        hash = RotateLeft(hash ^ (static_cast<std::uint8_t>(*p) * kPrime3), 11) * kPrime1;
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

std::string WithCacheIndex(std::string text, const std::map<std::string, std::size_t>& counts,
                           std::size_t registeredAgain)
{
    const std::size_t position = AfterDeclaration(text);
    // An index an earlier registration wrote (kept by the document's parse).
    std::size_t start = position;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\n' || text[start] == '\t'))
        ++start;
    if (std::string_view(text).substr(start, kIndexStart.size()) == kIndexStart) {
        std::size_t end = text.find(kCommentEnd, start);
        if (end != std::string::npos) {
            end += kCommentEnd.size();
            while (end < text.size() && (text[end] == ' ' || text[end] == '\n' || text[end] == '\t'))
                ++end;
            text.erase(position, end - position);
        }
    }
    const std::string_view rest = std::string_view(text).substr(position);
    const auto [modulesOffset, modulesLength] = ModulesRange(rest);
    std::string kinds;
    for (const auto& [kind, count] : counts)
        kinds += (kinds.empty() ? "" : ",") + kind + ":" + std::to_string(count);
    char fields[160];
    std::snprintf(fields, sizeof fields, " Length=%zu Hash=%016" PRIx64 " Modules=%zu,%zu Again=%zu Kinds=",
                  rest.size(), CacheBytesHash(rest), modulesOffset, modulesLength, registeredAgain);
    CacheIndex ranges;
    std::string parts = " Ranges=0";
    if (FindRanges(rest, ranges))
        parts = " Ranges=1 Containers=" + RangesText(ranges.containers) + " Pictures=" + RangesText(ranges.pictures);
    const std::string line = std::string(kIndexStart) + std::string(kIndexVersion) + fields + kinds + parts +
                             std::string(kCommentEnd) + "\n";
    text.insert(position, line);
    return text;
}

std::optional<IndexedCache> MatchCacheIndex(std::string_view bytes, bool hashed)
{
    const std::size_t position = AfterDeclaration(bytes);
    if (bytes.substr(position, kIndexStart.size()) != kIndexStart)
        return std::nullopt;
    const std::size_t fields = position + kIndexStart.size();
    const std::size_t end = bytes.substr(0, fields + kLongestIndex).find(kCommentEnd, fields);
    if (end == std::string_view::npos || end + kCommentEnd.size() >= bytes.size() ||
        bytes[end + kCommentEnd.size()] != '\n')
        return std::nullopt;
    std::optional<CacheIndex> index = ParseIndex(bytes.substr(fields, end - fields));
    if (!index)
        return std::nullopt;
    const std::string_view rest = bytes.substr(end + kCommentEnd.size() + 1);
    auto inside = [&](std::size_t offset, std::size_t length) {
        return offset <= rest.size() && length <= rest.size() - offset;
    };
    if (rest.size() != index->length || (hashed && CacheBytesHash(rest) != index->hash) ||
        !inside(index->modulesOffset, index->modulesLength))
        return std::nullopt;
    for (const auto* ranges : {&index->containers, &index->pictures})
        for (const CacheIndex::Range& range : *ranges)
            if (!inside(range.offset, range.length))
                return std::nullopt;
    return IndexedCache{std::move(*index), rest};
}

}  // namespace Qev
