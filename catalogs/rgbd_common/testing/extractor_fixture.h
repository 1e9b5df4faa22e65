#pragma once
// For the tests of the RGB-D extractors over simulated sensors: the switch
// of the simulated sensors, a driven block's combo items, its messages.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

// QEV_RGBD_SIMULATED=1 set, or taken out of the environment.
inline void SimulatedSensors(bool on)
{
    if (on)
        ::setenv("QEV_RGBD_SIMULATED", "1", 1);
    else
        ::unsetenv("QEV_RGBD_SIMULATED");
}

inline std::vector<std::string> ComboItems(DrivenBlock& block, const char* id)
{
    auto& layout = dynamic_cast<IComboDatatypeLayout&>(
        *dynamic_cast<IBlockLayoutOperations&>(*block.Operations().GetLayout()).GetParameterLayout(id));
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < layout.GetItemCount(); ++i)
        items.push_back(layout.GetItem(i));
    return items;
}

inline bool HasMessage(DrivenBlock& block, const std::string& part)
{
    for (const std::string& message : block.Messages())
        if (message.find(part) != std::string::npos)
            return true;
    return false;
}

}  // namespace Qev::testing
