#include "hosts/editor/core/app_ext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "common/base/exceptions.h"
#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/core/reg_key.h"

namespace app_ext_test {

class AppExtTest : public ::testing::Test {
 protected:
    AppExtTest() : store((folder / "settings.xml").c_str(), false), app(store)
    {
        app.SetBaseKeyPath("Qevra");
    }

    tqc::testing::TestFolder folder;
    CTQXmlSettings store;
    CTQWinAppExt app;
};

DWORD CodeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CTQWin32Exception& e) {
        return e.GetErrorCode();
    }
    return ERROR_SUCCESS;
}

TEST_F(AppExtTest, SectionsLieBelowTheFirmsKey)
{
    EXPECT_STREQ(app.GetBaseKeyPath(), "Software\\Tenquil\\Qevra");
    EXPECT_STREQ(app.GetSectionPath("EditorSettings"), "Software\\Tenquil\\Qevra\\EditorSettings");
    ASSERT_TRUE(app.WriteProfileInt("EditorSettings", "GridWidth", 12));
    EXPECT_EQ(store.ReadInteger("Software\\Tenquil\\Qevra\\EditorSettings", "GridWidth"), 12);
}

TEST_F(AppExtTest, ProfileValuesFallBackWhenMissingOrOfAnotherType)
{
    app.WriteProfileString("S", "Text", "abc");
    app.WriteProfileInt("S", "Number", 5);
    EXPECT_EQ(app.GetProfileInt("S", "Number", 1), 5);
    EXPECT_EQ(app.GetProfileInt("S", "Text", 1), 1);
    EXPECT_EQ(app.GetProfileInt("Missing", "Number", 7), 7);
    EXPECT_STREQ(app.GetProfileString("S", "Text", "x"), "abc");
    EXPECT_STREQ(app.GetProfileString("S", "Number", "x"), "x");
}

TEST_F(AppExtTest, BinaryValuesAreTakenOnlyWithTheirExactLength)
{
    const std::uint32_t sixteen[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(app.WriteProfileBinary("S", "Fifteen", sixteen, 60));
    ASSERT_TRUE(app.WriteProfileBinary("S", "Sixteen", sixteen, 64));
    std::uint32_t colours[16] = {};
    EXPECT_FALSE(app.GetProfileBinary("S", "Fifteen", colours, sizeof colours));
    EXPECT_EQ(colours[0], 0u);
    EXPECT_EQ(colours[14], 0u);
    EXPECT_TRUE(app.GetProfileBinary("S", "Sixteen", colours, sizeof colours));
    EXPECT_EQ(colours[15], 16u);
}

TEST_F(AppExtTest, KeysReadValuesOfTheirOwnTypeOnly)
{
    CTQRegKey key;
    app.OpenSectionKey("InstallInfo", key);
    app.WriteProfileString("InstallInfo", "Version", "4.1");
    app.WriteProfileInt("InstallInfo", "Flag", 3);
    EXPECT_EQ(key.GetDWord("Flag"), 3u);
    EXPECT_TRUE(key.GetBool("Flag"));
    CTQString text;
    key.GetString("Version", text);
    EXPECT_STREQ(text, "4.1");
    EXPECT_EQ(CodeOf([&] { key.GetDWord("Version"); }), ERROR_INVALID_DATA);
    EXPECT_EQ(CodeOf([&] { key.GetString("Flag", text); }), ERROR_INVALID_DATA);
    EXPECT_EQ(CodeOf([&] { key.GetDWord("Missing"); }), ERROR_FILE_NOT_FOUND);
    CTQString name;
    int type = 0;
    ASSERT_TRUE(key.EnumValue(1, name, type));
    EXPECT_STREQ(name, "Flag");
    EXPECT_EQ(type, TQXmlInteger);
    EXPECT_FALSE(key.EnumValue(2, name, type));
    // A key that is not there keeps the one held.
    EXPECT_EQ(CodeOf([&] { key.Open(store, app.GetBaseKeyPath(), "Nowhere"); }), ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(key.GetPath(), "Software\\Tenquil\\Qevra\\InstallInfo");
}

TEST_F(AppExtTest, DeletingAKeyTreeTakesEveryKeyBelowIt)
{
    app.WriteProfileInt("Tools\\Tool_00\\Deep", "A", 1);
    app.WriteProfileInt("Tools\\Tool_01", "A", 1);
    app.WriteProfileInt("Kept", "A", 1);
    EXPECT_TRUE(app.DeleteSectionKey("Tools"));
    CTQRegKey key;
    EXPECT_EQ(CodeOf([&] { key.Open(store, app.GetSectionPath("Tools"), nullptr); }), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(app.GetProfileInt("Kept", "A", 0), 1);
    EXPECT_FALSE(app.DeleteSectionKey("Tools"));
    EXPECT_EQ(DeleteRegKeyTree(store, app.GetBaseKeyPath(), "Tools"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeleteRegKeyTree(store, app.GetBaseKeyPath(), ""), ERROR_INVALID_PARAMETER);
}

}  // namespace app_ext_test
