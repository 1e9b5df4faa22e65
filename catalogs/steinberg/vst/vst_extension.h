#pragma once
// The private extension of a plug-in made for this host (vst_abi.h), read
// from the plug-in's tables as they are now. Nothing the plug-in claims is
// trusted: counts are bounded, names read within a bound, and an entry that
// would clash with an ordinary parameter or an earlier entry is left out.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/steinberg/vst/vst_abi.h"

namespace Qev::steinberg::vst {

// More entries than this in either table are not read.
inline constexpr std::uint32_t kMaxExtensionEntries = 1024;
// The longest extra-parameter name read.
inline constexpr std::size_t kMaxExtensionNameLength = 255;

struct ExtraParameter {
    std::int32_t index;
    bool text;  // a text parameter, else a number
    std::string name;
    bool operator==(const ExtraParameter&) const = default;
};

struct ExtensionTables {
    bool present = false;
    // Number and text entries whose index is at or above numParams and
    // below 2^31, each index once, in the table's order.
    std::vector<ExtraParameter> parameters;
    // The listed indexes below 2^31, each once, in the list's order.
    std::vector<std::int32_t> outputCopies;
};

ExtensionTables ReadExtension(const AEffect& effect);

}  // namespace Qev::steinberg::vst
