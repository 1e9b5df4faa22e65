#pragma once
// How the media blocks declare a combo parameter: a kernel int over the
// items, its domain their indices, editable at run time or at design time
// only.
#include <string>
#include <vector>

#include "kernel/objects/pin_info.h"

namespace Qev {

inline pin_info MediaCombo(const char* id, const char* name, const char* description,
                           const std::vector<std::string>& items, bool runTime)
{
    pin_info info(id);
    info.name(name).description(description).run_time(runTime);
    info.combo(items, true, true);
    return info;
}

}  // namespace Qev
