#include "common/system/module_path.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include "common/base/system_error.h"
#include "common/system/dynamic_library.h"
#include "common/system/test_fixtures/scoped_state.h"

namespace module_path_test {

namespace fs = boost::filesystem;

const fs::path kExecutable = QEV_TEST_EXECUTABLE;
const fs::path kFixture = QEV_TEST_FIXTURE_A;

// The base address of the module that holds an address.
HMODULE ModuleHolding(const void* address)
{
    Dl_info info{};
    EXPECT_NE(dladdr(address, &info), 0);
    return info.dli_fbase;
}

void FunctionOfTheExecutable() {}

TEST(ModulePath, OfTheExecutable)
{
    EXPECT_TRUE(fs::equivalent(tqc::GetExecutablePath(), kExecutable));
    EXPECT_TRUE(tqc::GetExecutablePath().is_absolute());
    EXPECT_EQ(tqc::GetExecutableFolder(), tqc::GetExecutablePath().parent_path());

    const HMODULE handle = tqc::GetExecutableHandle();
    EXPECT_EQ(handle, ModuleHolding(reinterpret_cast<const void*>(&FunctionOfTheExecutable)));
    for (const std::string& name : {std::string(), kExecutable.filename().string(), kExecutable.string()})
        EXPECT_EQ(tqc::GetModuleHandleByName(name), handle) << name;
    EXPECT_EQ(tqc::GetModulePath(handle), tqc::GetExecutablePath());
    EXPECT_EQ(tqc::GetModulePath(nullptr), tqc::GetExecutablePath());
}

TEST(ModulePath, OfALoadedModule)
{
    const tqc::dynamic_library library(kFixture.string(), tqc::dynamic_library::keep_path);
    const HMODULE handle = library.get_handle();
    EXPECT_EQ(handle, ModuleHolding(library.find_proc_address("QevFixture_Increment")));
    EXPECT_NE(handle, tqc::GetExecutableHandle());

    const std::string names[] = {
        kFixture.string(),
        (kFixture.parent_path() / "." / kFixture.filename()).string(),
        kFixture.filename().string(),
    };
    for (const std::string& name : names)
        EXPECT_EQ(tqc::GetModuleHandleByName(name), handle) << name;
    EXPECT_EQ(tqc::GetModulePath(handle), kFixture);
    EXPECT_EQ(tqc::GetModuleFolderPath(handle), kFixture.parent_path());
}

TEST(ModulePath, OfAModuleLoadedByARelativePathStaysAbsolute)
{
    tqc::dynamic_library library;
    {
        fixture::ScopedCurrentDirectory inside(kFixture.parent_path());
        library.load("./" + kFixture.filename().string(), tqc::dynamic_library::keep_path);
    }
    EXPECT_EQ(tqc::GetModulePath(library.get_handle()), kFixture);
}

TEST(ModulePath, OfASystemLibraryByItsFileName)
{
    const HMODULE handle = tqc::GetModuleHandleByName("libc.so.6");
    EXPECT_EQ(handle, ModuleHolding(reinterpret_cast<const void*>(&dlsym)));
    EXPECT_EQ(tqc::GetModulePath(handle).filename(), "libc.so.6");
}

TEST(ModulePath, UnknownModulesAreSystemErrors)
{
    const tqc::dynamic_library library(kFixture.string(), tqc::dynamic_library::keep_path);
    const std::string not_found = tqc::GetSystemErrorText(ERROR_MOD_NOT_FOUND);
    const auto expect_not_found = [&](auto&& call, const std::string& what) {
        SetLastError(ERROR_SUCCESS);
        try {
            call();
            ADD_FAILURE() << "no failure for " << what;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), not_found) << what;
            EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << what;
        }
    };
    for (const std::string& name : {std::string("qev_no_such_module.so"), std::string("/nonexistent/x.so"),
                                    kFixture.parent_path().string()})
        expect_not_found([&] { tqc::GetModuleHandleByName(name); }, name);
    // An address inside a module is not its handle.
    expect_not_found([&] { tqc::GetModulePath(static_cast<char*>(library.get_handle()) + 1); }, "base + 1");
}

}  // namespace module_path_test
