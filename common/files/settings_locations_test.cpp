#include "common/files/settings_locations.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"

namespace settings_locations_test {

using tqc::testing::ScopedEnv;

TEST(SettingsLocations, UserStoreFollowsXdgConfigHomeElseHome)
{
    tqc::testing::TestFolder folder;
    {
        ScopedEnv config("XDG_CONFIG_HOME", folder.Path().c_str());
        EXPECT_EQ(tqc::GetUserSettingsPath(), folder / "Tenquil/settings.xml");
    }
    ScopedEnv home("HOME", folder.Path().c_str());
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/folder"}) {
        ScopedEnv config("XDG_CONFIG_HOME", value);
        EXPECT_EQ(tqc::GetUserSettingsPath(), folder / ".config/Tenquil/settings.xml") << (value ? value : "unset");
    }
}

TEST(SettingsLocations, TheUserFolderIsMadeWithItsParents)
{
    tqc::testing::TestFolder folder;
    ScopedEnv config("XDG_CONFIG_HOME", (folder / "a/b").c_str());
    ASSERT_TRUE(tqc::MakeUserSettingsFolder());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/Tenquil"));
    EXPECT_EQ(std::filesystem::status(folder / "a/b/Tenquil").permissions(), std::filesystem::perms::owner_all);
    EXPECT_TRUE(tqc::MakeUserSettingsFolder());  // again: already there
    // A file where the folder should be.
    ScopedEnv blocked("XDG_CONFIG_HOME", folder.Write("file").c_str());
    EXPECT_FALSE(tqc::MakeUserSettingsFolder());
}

TEST(SettingsLocations, MachineStoreIsTheFirstFolderThatHoldsOne)
{
    tqc::testing::TestFolder folder;
    folder.MakeFolder("empty");
    folder.MakeFolder("second/Tenquil");
    folder.MakeFolder("third/Tenquil");
    folder.MakeFolder("dir/Tenquil/settings.xml");  // a folder, not a store
    folder.Write("second/Tenquil/settings.xml", "<a/>");
    folder.Write("third/Tenquil/settings.xml", "<b/>");
    const std::string list = folder / "empty" + ":relative:" + folder / "dir" + "::" + folder / "second" + ":" +
                             folder / "third";
    {
        ScopedEnv dirs("XDG_CONFIG_DIRS", list.c_str());
        EXPECT_EQ(tqc::FindMachineSettingsPath(), folder / "second/Tenquil/settings.xml");
    }
    ScopedEnv none("XDG_CONFIG_DIRS", (folder / "empty").c_str());
    EXPECT_EQ(tqc::FindMachineSettingsPath(), "");
}

}  // namespace settings_locations_test
