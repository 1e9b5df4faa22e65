// The folders that remotely set file and folder names must stay in.
#include "kernel/remote/allowed_folders.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "common/files/test_folder.h"

namespace Qev::remote {
namespace allowed_folders_test {

namespace fs = std::filesystem;

TEST(AllowedFoldersTest, NamesInsideTheFoldersPassAndEscapesDoNot)
{
    tqc::testing::TestFolder folder;
    const fs::path root(folder.Path());
    const fs::path patches = root / "patches";
    const fs::path media = root / "media";
    fs::create_directories(patches / "sub");
    fs::create_directories(media);
    fs::create_directories(root / "secret");
    fs::create_directory_symlink(root / "secret", patches / "link");

    AllowedFolders allowed;
    allowed.Add(patches.string() + "/");
    allowed.Add(media.string());
    allowed.Add("");
    EXPECT_EQ(allowed.Folders().size(), 2u);

    const struct {
        std::string name;
        bool allowed;
    } cases[] = {
        {"", true},  // no file
        {(patches / "a.txt").string(), true},
        {(patches / "sub" / "new" / "b.txt").string(), true},  // not there yet
        {patches.string(), true},                              // the folder itself
        {(media / "clip.avi").string(), true},
        {(patches / ".." / "secret" / "x").string(), false},
        {(patches / "sub" / ".." / ".." / "media" / "c").string(), true},
        {(patches / "link" / "x").string(), false},  // a link that leads out
        {(root / "patchesX" / "a").string(), false},  // a name that only starts alike
        {(root / "secret").string(), false},
        {"/etc/passwd", false},
        {std::string("/tmp/a\0b", 8), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allowed.Allows(c.name), c.allowed) << c.name;
}

TEST(AllowedFoldersTest, RelativeNamesAreTakenFromTheCurrentFolder)
{
    tqc::testing::TestFolder folder;
    const fs::path root(folder.Path());
    fs::create_directories(root / "inside");
    const fs::path before = fs::current_path();
    fs::current_path(root);
    AllowedFolders allowed;
    allowed.Add("inside");
    EXPECT_TRUE(allowed.Allows("inside/a.txt"));
    EXPECT_TRUE(allowed.Allows((root / "inside" / "b.txt").string()));
    EXPECT_FALSE(allowed.Allows("a.txt"));
    EXPECT_FALSE(allowed.Allows("inside/../../a.txt"));
    fs::current_path(before);
}

TEST(AllowedFoldersTest, AListIsSplitAtColonsAndEmptyItemsAreLeftOut)
{
    EXPECT_EQ(AllowedFolders::SplitList(""), std::vector<std::string>{});
    EXPECT_EQ(AllowedFolders::SplitList("/a"), std::vector<std::string>{"/a"});
    EXPECT_EQ(AllowedFolders::SplitList("/a::/b c:"), (std::vector<std::string>{"/a", "/b c"}));
}

}  // namespace allowed_folders_test
}  // namespace Qev::remote
