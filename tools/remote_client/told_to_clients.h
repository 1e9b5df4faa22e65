#pragma once
// What the remote tests expect the server to say of its own folders.
#include <string>

namespace Qev::remote {

// A text as the server tells it to its clients: every `folder` (the patches
// folder) in it said as "<patches folder>".
inline std::string AsToldToClients(std::string text, const std::string& folder)
{
    for (std::size_t at = text.find(folder); !folder.empty() && at != std::string::npos; at = text.find(folder, at))
        text.replace(at, folder.size(), "<patches folder>");
    return text;
}

}  // namespace Qev::remote
