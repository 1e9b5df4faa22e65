#include "hosts/loader/kernel_loader.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <boost/filesystem/path.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/system/module_path.h"

namespace Qev {
namespace {

namespace fs = boost::filesystem;

std::string Fixture(const char* name) { return (fs::path(QEV_FAKE_KERNEL_FOLDER) / name).string(); }

std::string LoadFailure(const std::function<void()>& load)
{
    try {
        load();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no failure)";
}

TEST(KernelLibraryNames, ResolveAgainstTheProgramFolder)
{
    struct Case {
        const char* path;
        const char* fullPath;
        const char* plainName;
    };
    const Case cases[] = {
        {"", "/prog/QevKernel4.so", "QevKernel4.so"},
        {"/opt/kernel/QevKernel4.so", "/opt/kernel/QevKernel4.so", "QevKernel4.so"},
        {"/opt/kernel/QevKernel4.dll", "/opt/kernel/QevKernel4.so", "QevKernel4.so"},
        {"Kernel.DLL", "/prog/Kernel.so", "Kernel.so"},
        {"sub/kernel.so", "/prog/sub/kernel.so", "sub/kernel.so"},
    };
    for (const Case& c : cases) {
        const KernelLibraryNames names = ResolveKernelLibraryNames(c.path, "/prog");
        EXPECT_EQ(names.fullPath, c.fullPath) << c.path;
        EXPECT_EQ(names.plainName, c.plainName) << c.path;
    }
}

TEST(KernelLoader, KeepsTheLibraryTextsAndFolderAndCreatesKernels)
{
    const std::string path = Fixture("fake_kernel_full.so");
    CKernelLoader loader(path, false);
    EXPECT_EQ(loader.GetModulePath(), path);
    EXPECT_EQ(loader.GetKernelFolder(), QEV_FAKE_KERNEL_FOLDER);
    EXPECT_EQ(loader.GetVersion(), "9.8.7");
    EXPECT_EQ(loader.GetRevision(), "42");
    EXPECT_EQ(loader.GetDescription(), "");  // the export answers null

    // The library's folder was made searchable for what the kernel loads.
    const std::string searchPath = std::getenv("PATH");
    EXPECT_THAT(searchPath, testing::HasSubstr(QEV_FAKE_KERNEL_FOLDER));

    counted_ref<IKernel> kernel = loader.CreateKernel(true);
    ASSERT_TRUE(kernel);
    EXPECT_STREQ(kernel->GetKernelFolder(), QEV_FAKE_KERNEL_FOLDER);
    // The caller's reference is the only one.
    EXPECT_EQ(kernel->AddRef(), 2);
    EXPECT_EQ(kernel->Release(), 1);
}

TEST(KernelLoader, InformationExportsAreOptionalForHostsAndRequiredForTools)
{
    const std::string path = Fixture("fake_kernel_bare.so");
    {
        CKernelLoader loader(path, true);
        EXPECT_EQ(loader.GetVersion(), "");
        EXPECT_EQ(loader.GetRevision(), "");
        EXPECT_EQ(loader.GetDescription(), "");
        EXPECT_TRUE(loader.CreateKernel(false));
    }
    EXPECT_EQ(LoadFailure([&] { CKernelLoader(path, false, KernelLoaderPolicy{.requireAllExports = true}); }),
              "GetProcAddress failed");
}

TEST(KernelLoader, FailuresLeaveNothingLoaded)
{
    struct Case {
        const char* fixture;
        const char* failure;
    };
    const Case cases[] = {
        {"fake_kernel_no_destroy.so", "The factory functions are missing!"},
        {"fake_kernel_bare.so", "GetProcAddress failed"},
    };
    for (const Case& c : cases) {
        const std::string path = Fixture(c.fixture);
        const bool tool = std::string(c.failure) == "GetProcAddress failed";
        EXPECT_EQ(LoadFailure([&] { CKernelLoader(path, false, KernelLoaderPolicy{.requireAllExports = tool}); }),
                  c.failure);
        EXPECT_THROW(tqc::GetModuleHandleByName(path), std::runtime_error) << c.fixture;
    }
}

TEST(KernelLoader, ANullKernelIsAnError)
{
    CKernelLoader loader(Fixture("fake_kernel_no_kernel.so"), false);
    EXPECT_EQ(LoadFailure([&] { loader.CreateKernel(false); }), "Failed to create kernel instance\n");
}

TEST(KernelLoader, AMissingLibraryReportsTheSecondAttempt)
{
    const std::string programCopy = (tqc::GetExecutableFolder() / "no_such_kernel.so").string();
    struct Case {
        std::string path;
        bool searchFirst;
        std::string reported;
    };
    const Case cases[] = {
        {Fixture("no_such_kernel.so"), false, "no_such_kernel.so"},
        {Fixture("no_such_kernel.so"), true, Fixture("no_such_kernel.so")},
        {"no_such_kernel.so", false, "no_such_kernel.so"},
        {"no_such_kernel.so", true, programCopy},
    };
    for (const Case& c : cases)
        EXPECT_THAT(LoadFailure([&] { CKernelLoader(c.path, c.searchFirst); }),
                    testing::StartsWith("Failed to load library " + c.reported + " due to the following error: '"))
            << c.path << " " << c.searchFirst;
}

}  // namespace
}  // namespace Qev
