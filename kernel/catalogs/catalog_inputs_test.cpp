#include "kernel/catalogs/catalog_inputs.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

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

}  // namespace catalog_inputs_test
}  // namespace Qev
