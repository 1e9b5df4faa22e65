#pragma once
// The parameters of the older, window-based display blocks (window position,
// size and caption), which a loaded patch may still hold: the displays of
// today ignore them and say so once, naming them in this order.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>

namespace Qev {

struct OutdatedDisplayParameter {
    const char* id;
    const char* name;
};

inline constexpr OutdatedDisplayParameter kOutdatedDisplayParameters[] = {
    {"prm_posx", "X position"}, {"prm_posy", "Y position"}, {"prm_sizex", "width"},
    {"prm_sizey", "height"},    {"caption", "caption"},
};

// The list is cut at this length.
inline constexpr std::size_t kOutdatedListCapacity = 1024;

// The warning for the outdated parameters that `present` finds in a signature;
// empty when there are none.
inline std::string OutdatedDisplayParametersWarning(const std::function<bool(const char* id)>& present)
{
    std::string names;
    int found = 0;
    for (const OutdatedDisplayParameter& old : kOutdatedDisplayParameters) {
        if (!present(old.id))
            continue;
        if (found++ > 0)
            names += ", ";
        names += old.name;
    }
    if (found == 0)
        return {};
    names.resize(std::min(names.size(), kOutdatedListCapacity));
    return std::string("\r\n Found outdated version of GDI display block, ignored parameter") + (found > 1 ? "s" : "") +
           " list: " + names + ".";
}

}  // namespace Qev
