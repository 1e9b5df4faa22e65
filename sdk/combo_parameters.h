#pragma once
// The declaration of a combo parameter: an int of the domain [0, items) whose
// layout shows the items in order.
#include <string>
#include <vector>

#include "kernel/objects/pin_info.h"

namespace Qev {

inline pin_info ComboParameterInfo(const char* id, const char* name, const char* description,
                                   const std::vector<std::string>& items)
{
    pin_info info(id);
    info.name(name).description(description);
    info.combo(items, true, true);
    return info;
}

}  // namespace Qev
