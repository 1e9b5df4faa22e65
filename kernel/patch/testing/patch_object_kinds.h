#pragma once
// The kinds of the objects of a collection of patch objects, for tests: the
// elements told apart by interface, as the editor tells them apart.
#include <cstdint>
#include <string>

#include "qev/IPatch.h"

namespace Qev::testing {

// "block pin link custom ...", in the collection's order ("other" for an
// object of none of the four kinds).
inline std::string KindsOf(IPatchObjectCollection* objects)
{
    std::string kinds;
    for (std::int32_t i = 0; i < objects->GetCount(); ++i) {
        IObject* object = objects->GetAt(i);
        const char* kind = dynamic_cast<IBlock*>(object)           ? "block"
                           : dynamic_cast<IPatchPin*>(object)      ? "pin"
                           : dynamic_cast<ILink*>(object)          ? "link"
                           : dynamic_cast<ICustomObject*>(object) ? "custom"
                                                                  : "other";
        kinds += (kinds.empty() ? "" : " ") + std::string(kind);
    }
    return kinds;
}

}  // namespace Qev::testing
