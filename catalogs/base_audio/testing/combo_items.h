#pragma once
// The item texts of a block parameter's combo layout, as the editor shows them.
#include <string>
#include <vector>

#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

// Empty when the parameter has no combo layout.
inline std::vector<std::string> ComboItems(DrivenBlock& block, const char* id)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    auto* combo = layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id)) : nullptr;
    std::vector<std::string> items;
    for (std::int32_t i = 0; combo && i < combo->GetItemCount(); ++i)
        items.emplace_back(combo->GetItem(i));
    return items;
}

}  // namespace Qev::testing
