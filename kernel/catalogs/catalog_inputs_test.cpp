#include "kernel/catalogs/catalog_inputs.h"

#include <chrono>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "common/files/scoped_env.h"
#include "common/files/settings_locations.h"
#include "common/files/test_folder.h"
#include "qev/ICatalogInputs.h"

namespace Qev {
namespace catalog_inputs_test {

// What a recording keeps: each input once, with its state when it was first
// recorded; a change of any of them, and nothing else, is seen.
TEST(CatalogInputs, ARecordingSeesEachKindOfChange)
{
    tqc::testing::TestFolder folder;
    const std::string file = folder.Write("settings.xml", "<a/>");
    const std::string plugins = folder / "plugins";
    std::filesystem::create_directory(plugins);
    const std::string later = folder / "later";
    ::setenv("QEV_CATALOG_INPUTS_TEST", "one", 1);

    std::vector<CatalogInput> inputs;
    {
        CatalogInputRecording recording;
        RecordCatalogInput(CATALOG_INPUT_FILE, file);
        RecordCatalogInput(CATALOG_INPUT_FOLDER, plugins);
        RecordCatalogInput(CATALOG_INPUT_FOLDER, later);
        RecordCatalogInput(CATALOG_INPUT_ENVIRONMENT, "QEV_CATALOG_INPUTS_TEST");
        // The value the catalog's build began with counts, not a change made
        // while it was built.
        ::setenv("QEV_CATALOG_INPUTS_TEST", "changed while building", 1);
        std::thread([&] { RecordCatalogInput(CATALOG_INPUT_FILE, file); }).join();
        RecordCatalogInput(99, "unknown kind");
        inputs = recording.Take();
    }
    ::setenv("QEV_CATALOG_INPUTS_TEST", "one", 1);
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[3].name, "QEV_CATALOG_INPUTS_TEST");
    EXPECT_EQ(inputs[2].state, "none");
    EXPECT_TRUE(CatalogInputsUnchanged(inputs));
    // Outside a recording nothing is kept.
    RecordCatalogInput(CATALOG_INPUT_FILE, file);

    const auto changes = [&](auto&& change, auto&& undo) {
        change();
        const bool seen = !CatalogInputsUnchanged(inputs);
        undo();
        return seen && CatalogInputsUnchanged(inputs);
    };
    const auto time = std::filesystem::last_write_time(file);
    EXPECT_TRUE(changes([&] { std::filesystem::last_write_time(file, time + std::chrono::seconds(1)); },
                        [&] { std::filesystem::last_write_time(file, time); }));
    const auto folderTime = std::filesystem::last_write_time(plugins);
    EXPECT_TRUE(changes([&] { folder.Write("plugins/added.so"); },
                        [&] {
                            std::filesystem::remove(plugins + "/added.so");
                            std::filesystem::last_write_time(plugins, folderTime);
                        }));
    EXPECT_TRUE(changes([&] { std::filesystem::create_directory(later); }, [&] { std::filesystem::remove(later); }));
    EXPECT_TRUE(changes([&] { ::setenv("QEV_CATALOG_INPUTS_TEST", "two", 1); },
                        [&] { ::setenv("QEV_CATALOG_INPUTS_TEST", "one", 1); }));
    EXPECT_TRUE(changes([&] { ::unsetenv("QEV_CATALOG_INPUTS_TEST"); },
                        [&] { ::setenv("QEV_CATALOG_INPUTS_TEST", "one", 1); }));
    // A file where a folder was, and a recorded state of an unknown kind.
    EXPECT_EQ(CatalogInputState(CATALOG_INPUT_FOLDER, file), "other");
    EXPECT_FALSE(CatalogInputsUnchanged({{99, "x", ""}}));
    ::unsetenv("QEV_CATALOG_INPUTS_TEST");
}

// What the environment leads to, not the environment: the user's settings
// store wherever XDG_CONFIG_HOME or HOME puts it, and the first file of a
// name on PATH (as the recording began). Other homes and PATHs that lead to
// the same (here: nothing) leave the inputs unchanged; a store that comes,
// or a file PATH finds, changes them.
TEST(CatalogInputs, TheUsersStoreAndAFileOnPathCountForWhatTheEnvironmentLeadsTo)
{
    tqc::testing::TestFolder folder;
    const std::string first = folder.MakeFolder("first"), second = folder.MakeFolder("second");
    const std::string bin = folder.MakeFolder("bin"), other = folder.MakeFolder("other");
    const tqc::testing::ScopedEnv home("HOME", first.c_str());
    const tqc::testing::ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    const tqc::testing::ScopedEnv path("PATH", (bin + ":'" + other + "'").c_str());
    std::vector<CatalogInput> inputs;
    {
        CatalogInputRecording recording;
        RecordCatalogInput(CATALOG_INPUT_USER_SETTINGS, "");
        RecordCatalogInput(CATALOG_INPUT_ON_PATH, "Lib/helper.so");
        // Changed while the catalog is made (a module adds its folder): the
        // start's PATH counts.
        ::setenv("PATH", (folder.MakeFolder("added") + ":" + bin).c_str(), 1);
        std::filesystem::create_directories(folder / "added/Lib");
        folder.Write("added/Lib/helper.so", "x");
        inputs = recording.Take();
        ::setenv("PATH", (bin + ":'" + other + "'").c_str(), 1);
    }
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].state, "none");
    EXPECT_EQ(inputs[1].state, "none");
    // Another user, another PATH, leading to nothing alike.
    ::setenv("HOME", second.c_str(), 1);
    ::setenv("PATH", "/nowhere:/nowhere/either", 1);
    EXPECT_TRUE(CatalogInputsUnchanged(inputs));
    ::setenv("XDG_CONFIG_HOME", folder.MakeFolder("config").c_str(), 1);
    EXPECT_TRUE(CatalogInputsUnchanged(inputs));
    // A store where the environment puts it now.
    const std::string store = tqc::GetUserSettingsPath();
    std::filesystem::create_directories(std::filesystem::path(store).parent_path());
    folder.Write(std::filesystem::relative(store, folder.Path()).string(), "<Settings/>");
    EXPECT_FALSE(CatalogInputsUnchanged(inputs));
    std::filesystem::remove(store);
    EXPECT_TRUE(CatalogInputsUnchanged(inputs));
    // A file PATH finds, in a quoted item too.
    ::setenv("PATH", (bin + ":'" + other + "'").c_str(), 1);
    std::filesystem::create_directories(folder / "other/Lib");
    folder.Write("other/Lib/helper.so", "x");
    EXPECT_FALSE(CatalogInputsUnchanged(inputs));
    EXPECT_TRUE(CatalogInputState(CATALOG_INPUT_ON_PATH, "Lib/helper.so").ends_with(" " + other + "/Lib/helper.so"));
    // An absolute name is no name on PATH: the kind does not take it.
    EXPECT_EQ(CatalogInputState(CATALOG_INPUT_ON_PATH, "/bin/sh"), "");
}

// A key of the user's store, as a module that reads it records it: what the
// key holds counts, not the file's size or time nor its other keys, so that
// users whose stores agree in it share its catalog; a store without the key
// is as no store. The whole store counts by its bytes.
TEST(CatalogInputs, AKeyOfTheUsersStoreCountsForWhatItHolds)
{
    tqc::testing::TestFolder folder;
    const tqc::testing::ScopedEnv home("HOME", folder.MakeFolder("home").c_str());
    const tqc::testing::ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    const std::string store = tqc::GetUserSettingsPath();
    std::filesystem::create_directories(std::filesystem::path(store).parent_path());
    const auto write = [&](const std::string& keys) {
        std::ofstream(store, std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Tenquil_Settings>\n" << keys
            << "</Tenquil_Settings>\n";
    };
    const std::string component =
        "<Key Name=\"HKEY_CLASSES_ROOT\"><Key Name=\"CLSID\"><Key Name=\"{1}\">"
        "<Key Name=\"ProgID\"><Value Name=\"\" Type=\"String\">Maker.Name.1</Value></Key></Key></Key></Key>\n";
    const std::string editor = "<Key Name=\"Software\"><Key Name=\"Editor\"><Value Name=\"Width\" Type=\"String\">"
                               "800</Value></Key></Key>\n";
    const std::string key = "HKEY_CLASSES_ROOT\\CLSID";
    std::vector<CatalogInput> inputs;
    {
        CatalogInputRecording recording;
        RecordCatalogInput(CATALOG_INPUT_USER_SETTINGS, key);
        RecordCatalogInput(CATALOG_INPUT_USER_SETTINGS, "");
        inputs = recording.Take();
    }
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].state, "none");
    const std::vector<CatalogInput> keyOnly = {inputs[0]};
    // Stores of other keys alone, of any size, written at any time: as none.
    for (const std::string& other : {std::string(), editor, editor + editor}) {
        write(other);
        EXPECT_TRUE(CatalogInputsUnchanged(keyOnly)) << other;
        EXPECT_EQ(CatalogInputState(CATALOG_INPUT_USER_SETTINGS, key), "none");
    }
    EXPECT_FALSE(CatalogInputsUnchanged(inputs));
    // A component registered: the key's state is what it holds, the same for
    // any other store that holds it, laid out otherwise and beside other keys.
    write(component);
    const std::string registered = CatalogInputState(CATALOG_INPUT_USER_SETTINGS, key);
    EXPECT_TRUE(registered.starts_with("key ")) << registered;
    EXPECT_FALSE(CatalogInputsUnchanged(keyOnly));
    std::string spread = component;
    for (std::size_t at = 0; (at = spread.find("><", at)) != std::string::npos; at += 4)
        spread.replace(at, 2, ">\n  <");
    write(editor + spread);
    EXPECT_EQ(CatalogInputState(CATALOG_INPUT_USER_SETTINGS, key), registered);
    std::string renamed = component;
    renamed.replace(renamed.find("Maker.Name.1"), 12, "Maker.Name.2");
    write(renamed);
    EXPECT_NE(CatalogInputState(CATALOG_INPUT_USER_SETTINGS, key), registered);
    // The whole store: its bytes, not its time.
    write(editor);
    const std::string whole = CatalogInputState(CATALOG_INPUT_USER_SETTINGS, "");
    EXPECT_TRUE(whole.starts_with("content ")) << whole;
    std::filesystem::last_write_time(store, std::filesystem::last_write_time(store) + std::chrono::seconds(5));
    EXPECT_EQ(CatalogInputState(CATALOG_INPUT_USER_SETTINGS, ""), whole);
    write(editor + editor);
    EXPECT_NE(CatalogInputState(CATALOG_INPUT_USER_SETTINGS, ""), whole);
    // A store that cannot be read gives the module nothing: as none.
    std::ofstream(store, std::ios::binary | std::ios::trunc) << "<Tenquil_Settings><Key";
    EXPECT_EQ(CatalogInputState(CATALOG_INPUT_USER_SETTINGS, key), "none");
}

}  // namespace catalog_inputs_test
}  // namespace Qev
