#pragma once
// What the catalog's block tests read of a block made in the test kernel: its
// parameters in order, one parameter by id, and where a message stands among
// the block's messages.
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing::rgbd_openni {

inline std::vector<std::string> ParameterIDs(IBlock* block)
{
    auto* parameters = Pins(block).GetParameters();
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.emplace_back(parameters->GetAt(i)->GetID());
    return ids;
}

// Null when the block has no parameter of that id.
inline IParameterPinSignature* Parameter(IBlock* block, const char* id)
{
    auto* parameters = Pins(block).GetParameters();
    return parameters->Contains(id) ? parameters->GetItem(id) : nullptr;
}

// The index of the first message that holds the text (-1: none).
inline int MessageIndex(DrivenBlock& block, const std::string& text)
{
    const std::vector<std::string> messages = block.Messages();
    for (std::size_t i = 0; i < messages.size(); ++i)
        if (messages[i].find(text) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

inline bool Heard(DrivenBlock& block, const std::string& text) { return MessageIndex(block, text) >= 0; }

}  // namespace Qev::testing::rgbd_openni
