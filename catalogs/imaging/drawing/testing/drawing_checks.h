#pragma once
// What the drawing blocks' tests read and set on a block: a parameter's
// value object, the items of its combo, and parameter values of catalog
// "base" set as a user sets them.
#include <functional>
#include <string>
#include <vector>

#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

inline IDatatype* ParameterOf(IBlock* block, const char* id)
{
    return Pins(block).GetParameters()->GetItem(id)->GetDatatype();
}

// The items of the parameter's combo (none when it has no combo).
inline std::vector<std::string> ItemsOf(IBlock* block, const char* id)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout());
    auto* combo = layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id)) : nullptr;
    std::vector<std::string> items;
    for (std::int32_t i = 0; combo && i < combo->GetItemCount(); ++i)
        items.emplace_back(combo->GetItem(i));
    return items;
}

// A new value of ("base", classID), filled by the function, given to the
// parameter; the block's answer.
inline bool SetBaseValue(IBlock* block, const char* id, const char* classID,
                         const std::function<void(IDatatype*)>& fill)
{
    Held<IDatatype> value(Services().CreateDatatype("base", classID));
    fill(value.get());
    return dynamic_cast<IBlockOperations&>(*block).SetParameterValue(Pins(block).GetParameters()->GetItem(id),
                                                                     value.get());
}

}  // namespace Qev::testing
