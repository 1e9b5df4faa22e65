#include "common/files/screenshot_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"

namespace tqc::testing {
namespace screenshot_path_test {

TEST(ScreenshotPath, IsEmptyWhenNoFolderIsNamed)
{
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        const ScopedEnv env("QEV_SCREENSHOT_DIR", value);
        EXPECT_EQ(ScreenshotPath("picture.png"), "") << (value ? "empty" : "unset");
    }
}

TEST(ScreenshotPath, NamesTheFileInTheFolderAndMakesTheFolder)
{
    const TestFolder folder;
    const std::string shots = folder / "runs/today";
    const ScopedEnv env("QEV_SCREENSHOT_DIR", shots.c_str());
    EXPECT_EQ(ScreenshotPath("picture.png"), shots + "/picture.png");
    EXPECT_TRUE(std::filesystem::is_directory(shots));
    EXPECT_EQ(ScreenshotPath("picture.png"), shots + "/picture.png");  // the folder already there
}

}  // namespace screenshot_path_test
}  // namespace tqc::testing
