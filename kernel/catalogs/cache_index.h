#pragma once
// The index at the head of a description cache: one comment after the XML
// declaration that says how long the rest of the file is and a hash of it,
// where the rest holds the Modules element (the records a start checks
// against the module files) and how many class elements of each kind the
// cache holds. A kernel that finds an index matching the bytes after it can
// check the modules and answer for a kind the cache lacks without reading the
// rest; a reader that knows no index skips the comment.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qev {

struct CacheIndex {
    std::uint64_t length = 0;  // of the bytes after the index line
    std::uint64_t hash = 0;    // CacheBytesHash of those bytes
    // The Modules element in those bytes (empty when there is none).
    std::size_t modulesOffset = 0;
    std::size_t modulesLength = 0;
    // Element name of a class kind ("BlockClass") -> its elements in the cache.
    std::map<std::string, std::size_t> counts;
    // The class elements whose id an element of the same kind and language
    // holds before them (a class a second module registers again, which a
    // start reports).
    std::size_t registeredAgain = 0;
    // Where the parts a reader may leave out lie in the bytes: the class
    // containers of every language (their element name, "BlockClasses") and
    // the Bitmap elements (their ID), in document order. Without them
    // (`ranges` false) the rest is read whole.
    struct Range {
        std::string name;
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    bool ranges = false;
    std::vector<Range> containers;
    std::vector<Range> pictures;

    std::size_t Count(const std::string& kind) const
    {
        const auto found = counts.find(kind);
        return found == counts.end() ? 0 : found->second;
    }
};

// A fast hash of bytes (not for secrets: it finds a file changed by accident).
std::uint64_t CacheBytesHash(std::string_view bytes);

// The cache text with its index put after the XML declaration; an index the
// text held is dropped first. `counts` and `registeredAgain` as in CacheIndex.
std::string WithCacheIndex(std::string text, const std::map<std::string, std::size_t>& counts,
                           std::size_t registeredAgain);

// The index of the cache's bytes and the bytes after it, when the bytes hold
// an index that matches them (length and hash); nothing otherwise (no index,
// one of another version, or bytes changed since it was written).
struct IndexedCache {
    CacheIndex index;
    std::string_view rest;
};
// `hashed` false: the bytes are those an earlier call matched (the same file,
// unchanged), and only their length is checked again.
std::optional<IndexedCache> MatchCacheIndex(std::string_view bytes, bool hashed = true);

}  // namespace Qev
