// Catalog files that are missing or damaged, in a kernel folder of the test's
// own (the build's kernel and modules linked in, their caches and lists
// copied), as a user meets them: the 3D example after its description cache
// was moved away or cut runs after the one start that registers its module
// again; a cache that no module of the folder writes again leaves QevQuery's
// listing with the others, its status and the remedy on the error stream; a
// damaged catalog list is made again from the caches; a damaged list of the
// older modules fails the start naming the file, the fault and the remedy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"

namespace catalog_repair_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using tqc::testing::Ended;
using tqc::testing::ReadAll;
using tqc::testing::RunToItsEnd;
using tqc::testing::TestFolder;

// QevQuery's status for a catalog left out (-5).
constexpr int kCatalogLeftOut = 251;

// The build's kernel folder, the kernel library's.
fs::path BuildFolder() { return fs::path(QEV_KERNEL_LIBRARY).parent_path(); }

// A kernel folder of the test's own: the libraries and modules of the
// build's linked, the lists and caches copied (so that the test may damage
// them, and the build's stay as they are).
fs::path MakeKernelFolder(const TestFolder& folder)
{
    const fs::path kernel = folder / "kernel";
    const fs::path build = BuildFolder();
    fs::create_directories(kernel / "Catalogs");
    for (const fs::directory_entry& entry : fs::directory_iterator(build)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".so" || name == "QevPluginScan")
            fs::create_symlink(entry.path(), kernel / name);
    }
    fs::copy_file(build / "catalog_factories.qevl", kernel / "catalog_factories.qevl");
    for (const fs::directory_entry& entry : fs::directory_iterator(build / "Catalogs")) {
        const fs::path& path = entry.path();
        const std::string name = path.filename().string();
        if (name.ends_with(".lock") || name.ends_with(".damaged"))
            continue;
        if (path.extension() == ".qevc" || path.extension() == ".qevl" || name.ends_with(".plugin_cache"))
            fs::copy_file(path, kernel / "Catalogs" / name);
        else
            fs::create_symlink(path, kernel / "Catalogs" / name);
    }
    return kernel;
}

Ended Started(const std::vector<std::string>& command, const TestFolder& folder, const std::string& name)
{
    return RunToItsEnd(command, folder / (name + ".out"), folder / (name + ".err"));
}

Ended Console(const fs::path& kernel, const TestFolder& folder, const std::string& patch)
{
    return Started({QEV_CONSOLE, patch, "--kernel=" + (kernel / "QevKernel4.so").string(), "--nowindow",
                    "--disable-esc", "--max-execution-time", "0.5", "--console-log"},
                   folder, "console");
}

Ended Query(const fs::path& kernel, const TestFolder& folder)
{
    return Started({QEV_QUERY, "--text_out", "-q", "--kernel=" + (kernel / "QevKernel4.so").string(), "--catalog",
                    "3D", "blocks"},
                   folder, "query");
}

std::string Cut(const fs::path& file, std::size_t size)
{
    const std::string whole = ReadAll(file.string());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, size);
    return whole;
}

// The 3D example after its cache was moved away or cut: the start registers
// its module again (said as a warning naming the cache and why it could not
// be read), the example runs, and the cache is back; a cut one is kept aside.
TEST(CatalogRepair, AMissingOrCutCacheIsWrittenAgainByTheStartThatBindsItsModule)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* fault;
        bool keptAside;
    };
    const Case cases[] = {
        {"moved away", [](const fs::path& cache) { fs::rename(cache, cache.string() + ".moved"); },
         "(the file is missing)", false},
        {"cut to 5000 bytes", [](const fs::path& cache) { Cut(cache, 5000); },
         "(it is not well formed, cut or damaged", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestFolder folder;
        const fs::path kernel = MakeKernelFolder(folder);
        const fs::path cache = kernel / "Catalogs" / "3D_c.qevc";
        ASSERT_TRUE(fs::exists(cache));
        c.damage(cache);
        const std::string patch = folder / "3d_demo.qevx";
        fs::copy_file(std::string(QEV_EXAMPLES) + "/3d_demo.qevx", patch);
        const Ended run = Console(kernel, folder, patch);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_THAT(run.out, HasSubstr("The description cache of catalog \"3D\" (\"" + cache.string() +
                                       "\") could not be read " + c.fault));
        EXPECT_THAT(run.out, HasSubstr("(\"Qev3D.so\") were registered again, and the catalog is read from the cache "
                                       "they wrote"));
        EXPECT_THAT(run.out, HasSubstr("Patch 5 initialized"));
        EXPECT_TRUE(fs::exists(cache));
        EXPECT_EQ(fs::exists(cache.string() + ".damaged"), c.keptAside);
        // The next start reads the cache written.
        const Ended again = Console(kernel, folder, patch);
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_THAT(again.out, Not(HasSubstr("could not be read")));
    }
}

// A cache that no module of the folder writes again (its module gone too):
// QevQuery lists the other catalogs and ends with its own status, the
// catalog, its file, the fault and the remedy on the error stream; the
// console names them too, and the patch's load names the block, the pin and
// the class it lacks.
TEST(CatalogRepair, ACacheNothingWritesAgainIsNamedWithTheRemedy)
{
    const TestFolder folder;
    const fs::path kernel = MakeKernelFolder(folder);
    fs::remove(kernel / "Catalogs" / "3D_c.qevc");
    fs::remove(kernel / "Catalogs" / "Qev3D.so");
    const std::string said = "Error loading user catalog \"3D\" (described in file \"3D_c.qevc\") due to the "
                             "following exception: the file is missing; no module of the catalogs folder writes the "
                             "cache again: register the catalog's module again (QevRegDll <module>) to bring it back";
    const Ended query = Query(kernel, folder);
    EXPECT_EQ(query.status, kCatalogLeftOut) << query.err;
    EXPECT_THAT(query.err, HasSubstr(said));
    const std::string patch = folder / "3d_demo.qevx";
    fs::copy_file(std::string(QEV_EXAMPLES) + "/3d_demo.qevx", patch);
    const Ended run = Console(kernel, folder, patch);
    EXPECT_EQ(run.status, 254);
    EXPECT_THAT(run.err, HasSubstr(said));
    EXPECT_THAT(run.err, HasSubstr("names the datatype class (3D, 3D_space), which no loaded catalog has"));
}

// A damaged catalog list is kept aside and made again from the caches: the
// 3D catalog is listed, nothing is said on the error stream.
TEST(CatalogRepair, ADamagedCatalogListIsMadeAgainFromTheCaches)
{
    const TestFolder folder;
    const fs::path kernel = MakeKernelFolder(folder);
    const fs::path list = kernel / "Catalogs" / "catalogs.qevl";
    Cut(list, 300);
    const Ended query = Query(kernel, folder);
    EXPECT_EQ(query.status, 0) << query.err;
    EXPECT_EQ(query.err, "");
    EXPECT_THAT(query.out, HasSubstr("class_id=\"SpaceGenerator\""));
    EXPECT_TRUE(fs::exists(list.string() + ".damaged"));
    EXPECT_THAT(ReadAll(list.string()), HasSubstr("<first>3D</first>"));
}

// A damaged list of the older modules fails the start, naming the file, the
// fault and the remedy, where it said "Failed to write catalog factories
// info." while it was being read.
TEST(CatalogRepair, ADamagedListOfTheOlderModulesIsNamedWithItsFaultAndRemedy)
{
    const TestFolder folder;
    const fs::path kernel = MakeKernelFolder(folder);
    const fs::path list = kernel / "catalog_factories.qevl";
    Cut(list, 200);
    const Ended query = Query(kernel, folder);
    EXPECT_NE(query.status, 0);
    EXPECT_THAT(query.err, HasSubstr("The list of older catalog modules \"" + list.string() +
                                     "\" cannot be read: it is not well formed"));
    EXPECT_THAT(query.err, HasSubstr("move it away and register the older modules again (QevRegDll <module>)"));
    EXPECT_THAT(query.err, Not(HasSubstr("Failed to write")));
}

}  // namespace
}  // namespace catalog_repair_test
