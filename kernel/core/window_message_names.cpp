#include "kernel/core/window_message_names.h"

#include <cstdint>

namespace Qev {

UINT RegisterWindowMessageName(const char* name)
{
    if (!name || !*name)
        return 0;
    // FNV-1a over the bytes of the name, folded into the 14 bits of the range.
    std::uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c) {
        hash ^= static_cast<unsigned char>(*c);
        hash *= 16777619u;
    }
    return static_cast<UINT>(0xC000u + ((hash ^ (hash >> 14) ^ (hash >> 28)) & 0x3FFFu));
}

}  // namespace Qev
