#pragma once
// The test kernel's log, for the tests of the blocks that write to it (VTK's
// warnings, the block base's reports of failed hooks).
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

// The kernel's log as its files hold it now.
inline std::string KernelLog()
{
    std::string text;
    const std::filesystem::path folder = std::filesystem::path(KernelFolder().Path()) / "log";
    if (!std::filesystem::exists(folder))
        return text;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path());
        std::stringstream read;
        read << file.rdbuf();
        text += read.str();
    }
    return text;
}

// How many times the part stands in the text (overlaps counted).
inline std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace Qev::testing
