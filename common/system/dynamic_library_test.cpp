#include "common/system/dynamic_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <boost/filesystem/operations.hpp>

#include "common/base/system_error.h"
#include "common/system/test_fixtures/scoped_state.h"

namespace dynamic_library_test {

namespace fs = boost::filesystem;
using fixture::ScopedFolder;
using fixture::ScopedVariable;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Two modules built from one source (test_fixtures/fixture_module.cpp).
const std::string kFixtureA = QEV_TEST_FIXTURE_A;
const std::string kFixtureB = QEV_TEST_FIXTURE_B;
const std::string kFixtureFolder = fs::path(kFixtureA).parent_path().string();

// The fixture modules' exports.
struct FixtureExports {
    explicit FixtureExports(const tqc::dynamic_library& library)
        : increment(reinterpret_cast<int (*)()>(library.get_proc_address("QevFixture_Increment")))
        , register_name(reinterpret_cast<int (*)(const char*)>(library.get_proc_address("QevFixture_Register")))
        , registry_address(
              reinterpret_cast<const void* (*)()>(library.get_proc_address("QevFixture_RegistryAddress")))
    {
    }
    int (*increment)();
    int (*register_name)(const char*);
    const void* (*registry_address)();
};

bool IsLoaded(const std::string& file)
{
    try {
        tqc::GetModuleHandleByName(file);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// ---- Loading and exports ---------------------------------------------------

TEST(DynamicLibrary, LoadsAModuleAndFindsItsExports)
{
    tqc::dynamic_library library(kFixtureA, tqc::dynamic_library::keep_path);
    ASSERT_NE(library.get_handle(), nullptr);
    EXPECT_TRUE(IsLoaded(kFixtureA));
    const FixtureExports exports(library);
    EXPECT_EQ(exports.increment(), 1);
    EXPECT_EQ(library.find_proc_address("QevFixture_Increment"), reinterpret_cast<void*>(exports.increment));
}

TEST(DynamicLibrary, AMissingExportIsNullOrAnError)
{
    const tqc::dynamic_library loaded(kFixtureA, tqc::dynamic_library::keep_path);
    const tqc::dynamic_library empty;
    struct Case {
        const tqc::dynamic_library* library;
        const char* name;
    };
    const Case cases[] = {
        {&loaded, "QevFixture_Missing"},
        {&loaded, "_ZN7fixture7CounterEv"},  // fixture::Counter(): a hidden symbol is no export
        {&empty, "QevFixture_Increment"},
        {&empty, "malloc"},                  // nothing loaded: no search elsewhere
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.library->find_proc_address(c.name), nullptr) << c.name;
        try {
            c.library->get_proc_address(c.name);
            ADD_FAILURE() << "no failure for " << c.name;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "GetProcAddress failed");
        }
    }
}

TEST(DynamicLibrary, AFailedLoadNamesTheLibraryAndTheLoadersReason)
{
    ScopedFolder folder;
    const fs::path text_file = folder.path() / "not_a_module.so";
    std::ofstream(text_file.string()) << std::string(256, 'x');  // longer than a module header
    struct Case {
        std::string name;
        std::string reason;
    };
    const Case cases[] = {
        {(folder.path() / "missing.so").string(), "No such file or directory"},
        {"qev_no_such_module.so", "No such file or directory"},
        {text_file.string(), "invalid ELF header"},
        {folder.path().string(), "Is a directory"},
        {"", tqc::GetSystemErrorText(ERROR_INVALID_NAME)},
    };
    for (const Case& c : cases) {
        // What was loaded before is given back even when the new load fails.
        tqc::dynamic_library library(kFixtureA, tqc::dynamic_library::keep_path);
        try {
            library.load(c.name, tqc::dynamic_library::keep_path);
            ADD_FAILURE() << "no failure for " << c.name;
        } catch (const std::runtime_error& error) {
            const std::string what = error.what();
            EXPECT_THAT(what, StartsWith("Failed to load library " + c.name + " due to the following error: '"));
            EXPECT_THAT(what, HasSubstr(c.reason));
            EXPECT_THAT(what, EndsWith("\n'."));  // the reason is one line
        }
        EXPECT_EQ(library.get_handle(), nullptr);
        EXPECT_EQ(library.find_proc_address("QevFixture_Increment"), nullptr);
        EXPECT_FALSE(IsLoaded(kFixtureA)) << c.name;
    }
}

TEST(DynamicLibrary, AWideNameIsTakenAsUnicode)
{
    // A second copy of a fixture under a name outside ASCII.
    ScopedFolder folder;
    const fs::path copy = folder.path() / "m\xc3\xb6" "dul\xe2\x82\xac.so";
    // (The standard library's copy: Boost's fails between two file systems,
    // the build's and a temporary folder on tmpfs.)
    std::filesystem::copy_file(kFixtureA, copy.string());
    tqc::dynamic_library library(folder.path().wstring() + L"/m\u00f6dul\u20ac.so", tqc::dynamic_library::keep_path);
    EXPECT_EQ(tqc::GetModulePath(library.get_handle()), copy);
    EXPECT_EQ(FixtureExports(library).increment(), 1);

    // A lone surrogate is no character: the name is refused, not changed.
    EXPECT_THROW(library.load(std::wstring(1, static_cast<wchar_t>(0xD800)), tqc::dynamic_library::keep_path),
                 std::runtime_error);
    EXPECT_EQ(library.get_handle(), nullptr);
}

// ---- Ownership and separate module state -------------------------------------

TEST(DynamicLibrary, GivesBackItsModuleOnUnloadAndDestruction)
{
    {
        tqc::dynamic_library library(kFixtureA, tqc::dynamic_library::keep_path);
        EXPECT_EQ(FixtureExports(library).increment(), 1);
        EXPECT_EQ(FixtureExports(library).increment(), 2);
        library.unload();
        EXPECT_EQ(library.get_handle(), nullptr);
        EXPECT_FALSE(IsLoaded(kFixtureA));

        // Loaded afresh, the module starts with fresh statics.
        library.load(kFixtureA, tqc::dynamic_library::keep_path);
        EXPECT_EQ(FixtureExports(library).increment(), 1);

        // Loading another module gives the first one back.
        library.load(kFixtureB, tqc::dynamic_library::keep_path);
        EXPECT_FALSE(IsLoaded(kFixtureA));
        EXPECT_TRUE(IsLoaded(kFixtureB));
    }
    EXPECT_FALSE(IsLoaded(kFixtureB));
}

TEST(DynamicLibrary, MovesItsModuleToAnotherObject)
{
    tqc::dynamic_library first(kFixtureA, tqc::dynamic_library::keep_path);
    const HMODULE handle = first.get_handle();
    tqc::dynamic_library second(std::move(first));
    EXPECT_EQ(first.get_handle(), nullptr);  // NOLINT(bugprone-use-after-move): a moved-from library holds nothing
    EXPECT_EQ(second.get_handle(), handle);

    tqc::dynamic_library third(kFixtureB, tqc::dynamic_library::keep_path);
    third = std::move(second);
    EXPECT_EQ(third.get_handle(), handle);
    EXPECT_FALSE(IsLoaded(kFixtureB));
    EXPECT_EQ(FixtureExports(third).increment(), 1);
    third.unload();
    EXPECT_FALSE(IsLoaded(kFixtureA));
}

TEST(DynamicLibrary, ModulesFromOneSourceKeepSeparateStatics)
{
    tqc::dynamic_library a(kFixtureA, tqc::dynamic_library::keep_path);
    tqc::dynamic_library b(kFixtureB, tqc::dynamic_library::keep_path);
    ASSERT_NE(a.get_handle(), b.get_handle());
    const FixtureExports in_a(a);
    const FixtureExports in_b(b);

    // A function-local static of an inline function.
    EXPECT_EQ(in_a.increment(), 1);
    EXPECT_EQ(in_a.increment(), 2);
    EXPECT_EQ(in_b.increment(), 1);
    EXPECT_EQ(in_a.increment(), 3);

    // A static data member of an exported class template.
    EXPECT_NE(in_a.registry_address(), in_b.registry_address());
    EXPECT_EQ(in_a.register_name("x"), 1);
    EXPECT_EQ(in_a.register_name("y"), 2);
    EXPECT_EQ(in_b.register_name("z"), 1);
}

// ---- PATH modes ----------------------------------------------------------------

TEST(DynamicLibraryPath, TheModulesFolderGoesWhereTheModeSays)
{
    const std::string before = "/nonexistent/a:/nonexistent/b";
    struct Case {
        int mode;
        std::string path;
    };
    const Case cases[] = {
        {tqc::dynamic_library::keep_path, before},
        {tqc::dynamic_library::prepend_folder_to_path, kFixtureFolder + ":" + before},
        {tqc::dynamic_library::append_folder_to_path, before + ":" + kFixtureFolder},
        {7, before + ":" + kFixtureFolder},
    };
    for (const Case& c : cases) {
        ScopedVariable path("PATH", before);
        tqc::dynamic_library library(kFixtureA, c.mode);
        EXPECT_EQ(path.Value(), c.path) << "mode " << c.mode;
    }
}

TEST(DynamicLibraryPath, AFolderAlreadyInPathIsNotAddedAgain)
{
    ScopedVariable path("PATH", "/nonexistent/a");
    tqc::dynamic_library a(kFixtureA, tqc::dynamic_library::append_folder_to_path);
    tqc::dynamic_library b(kFixtureB, tqc::dynamic_library::append_folder_to_path);
    b.load(kFixtureB, tqc::dynamic_library::prepend_folder_to_path);
    EXPECT_EQ(path.Value(), "/nonexistent/a:" + kFixtureFolder);
}

TEST(DynamicLibraryPath, ABareNameLeavesPathAlone)
{
    ScopedVariable path("PATH", "/nonexistent/a");
    tqc::dynamic_library library("libc.so.6", tqc::dynamic_library::prepend_folder_to_path);
    EXPECT_NE(library.find_proc_address("malloc"), nullptr);
    EXPECT_EQ(path.Value(), "/nonexistent/a");
}

TEST(DynamicLibraryPath, TheChangeStaysWhenTheLoadFails)
{
    ScopedVariable path("PATH", "/nonexistent/a");
    tqc::dynamic_library library;
    EXPECT_THROW(library.load("/nonexistent/c/module.so", tqc::dynamic_library::append_folder_to_path),
                 std::runtime_error);
    EXPECT_EQ(path.Value(), "/nonexistent/a:/nonexistent/c");
}

}  // namespace dynamic_library_test
