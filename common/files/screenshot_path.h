#pragma once
// For tests: where a picture is kept for a person to look at. With
// QEV_SCREENSHOT_DIR naming a folder, the pictures go there (the folder is made
// when missing); unset or empty, no picture is kept.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tqc::testing {

// The path of the picture `name` in the screenshot folder, or an empty string
// when no picture is to be kept.
inline std::string ScreenshotPath(const std::string& name)
{
    const char* folder = std::getenv("QEV_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0')
        return {};
    std::error_code ignored;  // a folder that cannot be made fails the save
    std::filesystem::create_directories(folder, ignored);
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace tqc::testing
