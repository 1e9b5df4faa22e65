#include "kernel/catalogs/user_dll.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/core/counted_ref.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IException.h"

namespace Qev {
namespace user_dll_test {

std::string Fixture(const std::string& name) { return std::string(QEV_CATALOG_FIXTURE_DIR) + "/" + name + ".so"; }

// The text of the exception a binding raises; empty when it succeeds.
std::string BindingFailure(const std::string& path, std::int32_t flags, const std::string& minimum)
{
    try {
        counted_ref<CUserDll> module(new CUserDll(path, flags, minimum));
        return {};
    } catch (const IException& e) {
        return e.GetDescription();
    }
}

TEST(UserDll, RequirementFlagsTable)
{
    struct Case {
        const char* module;
        std::int32_t flags;
        const char* failure;  // null: binds
    };
    const char* minimal = "Failed to load module %s as it violates the minimal requirements of the modules interfaces.\n";
    const char* external = "Failed to load module %s as it violates the specifications of the external modules.\n";
    const char* factory = "Failed to load module %s as it violates the specifications of the Catalog Factory interfaces.\n";
    const Case cases[] = {
        {"catalog_binding_full", 1, nullptr},
        {"catalog_binding_full", 2, nullptr},
        {"catalog_binding_full", 4, nullptr},
        {"catalog_binding_full", 7, nullptr},
        {"catalog_binding_no_factory", 1, nullptr},
        {"catalog_binding_no_factory", 2, nullptr},
        {"catalog_binding_no_factory", 4, factory},
        {"catalog_binding_no_language_id", 1, nullptr},
        {"catalog_binding_no_language_id", 4, nullptr},
        {"catalog_binding_no_language_id", 2, external},
        {"catalog_binding_no_identifier", 1, minimal},
        {"catalog_binding_no_identifier", 2, external},
        {"catalog_binding_no_identifier", 4, factory},
        {"catalog_binding_no_identifier", 6, external},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " flags " + std::to_string(c.flags));
        const std::string path = Fixture(c.module);
        std::string expected;
        if (c.failure) {
            char text[512];
            std::snprintf(text, sizeof text, c.failure, path.c_str());
            expected = text;
        }
        EXPECT_EQ(BindingFailure(path, c.flags, "0"), expected);
    }
}

TEST(UserDll, SdkVersionTable)
{
    tqc::dynamic_library holder(Fixture("catalog_binding_full"), tqc::dynamic_library::keep_path);
    auto setVersion = reinterpret_cast<void (*)(const char*)>(holder.get_proc_address("fixture_set_sdk_version"));
    struct Case {
        const char* version;
        const char* minimum;
        bool binds;
    };
    const Case cases[] = {
        {"5.1.0", "0", true},     {"0", "0", true},          {"0.9", "0", true},
        {"", "0", false},         {nullptr, "0", false},     {"..-", "0", false},
        {"5.1.0", "5.1.0", true}, {"5.1.0.1", "5.1.0", true}, {"5.10.0", "5.1.0", true},
        {"5.1", "5.1.0", false},  {"5.0.9", "5.1.0", false},  {"5.1.0-beta", "5.1.0", true},
        // Numeric tokens compare as numbers.
        {"5.10.0", "5.9.0", true}, {"5.9.0", "5.10.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version ? c.version : "(null)") + " against " + c.minimum);
        setVersion(c.version);
        const std::string path = Fixture("catalog_binding_full");
        std::string expected;
        if (!c.binds) {
            char text[1024];
            std::snprintf(text, sizeof text,
                          "Cannot load module %s as it is compiled against an old Sdk. The sdk version of the module "
                          "is %s, whereas the minimum sdk version supported is %s. Ask the owner of the module for "
                          "an up-to-date version.\n",
                          path.c_str(), c.version ? c.version : "", c.minimum);
            expected = text;
        }
        EXPECT_EQ(BindingFailure(path, QEV_USERDLL_BASIC, c.minimum), expected);
    }
    setVersion("5.1.0");
}

TEST(UserDll, MissingEntryPointsAreNeverCalled)
{
    counted_ref<CUserDll> module(new CUserDll(Fixture("catalog_binding_no_language_id"), QEV_USERDLL_BASIC, "0"));
    EXPECT_TRUE(module->HasDllSignature());
    EXPECT_EQ(module->GetDllLanguageIDCount(), 0);
    EXPECT_EQ(module->GetDllLanguageID(0), 0);
    EXPECT_EQ(module->GetDllIdentifier(), "binding_{6B1D2C4E-0F3A-4B8C-9D17-2E5A7C3B9F01}");
    EXPECT_EQ(module->GetSDKVersion(), "5.1.0");
    EXPECT_FALSE(module->IsDebugBuild());
    const void* data = nullptr;
    std::uint32_t size = 0;
    EXPECT_FALSE(module->FindResource("#7", "BITMAP", data, size));
    EXPECT_EQ(module->GetFileName(), Fixture("catalog_binding_no_language_id"));
}

TEST(UserDll, MissingModuleWritesTheErrorLineAndThrowsTheStandardWrapper)
{
    const std::string folder = std::string(QEV_CATALOG_FIXTURE_DIR) + "/no_such_folder";
    const std::string path = folder + "/missing.so";
    ::testing::internal::CaptureStderr();
    const std::string failure = BindingFailure(path, QEV_USERDLL_BASIC, "0");
    const std::string line = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure.rfind("Failed to load library " + path + " due to the following error: '", 0), 0u) << failure;
    EXPECT_EQ(line, "Failed to load DLL '" + path + "': " + failure + "\n");
    const char* searchPath = std::getenv("PATH");
    ASSERT_NE(searchPath, nullptr);
    EXPECT_NE(std::string(searchPath).find(folder), std::string::npos);
}

// The binding messages are found by number in the kernel's English table.
TEST(UserDll, MessagesAreInTheKernelStringTable)
{
    const auto entries = CatalogStringTableEntries();
    for (unsigned id : {2005u, 2006u, 2007u, 2008u, 302u, 306u}) {
        SCOPED_TRACE(id);
        const char* text = tqc::FindStringEntry(entries.data(), entries.size(), id, 1033);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(tqc::FindStringEntry(entries.data(), entries.size(), id, 0), text);
    }
    EXPECT_STREQ(tqc::FindStringEntry(entries.data(), entries.size(), 2008, 1033),
                 "Failed to load module %s as it violates the minimal requirements of the modules interfaces.\n");
    EXPECT_EQ(tqc::FindStringEntry(entries.data(), entries.size(), 2008, 1040), nullptr);
}

// A stored module path names the file that the folder and the path name
// together, as the file system's own normal form of the joined path gives it,
// however it is spelt (plain names, "." and "..", doubled or Windows
// separators, an absolute path, a folder given with a trailing separator or
// through ".."), asked once or again; "X.dll" names "X.so" when only that is
// there. A folder that is not there names nothing.
TEST(UserDll, StoredModulePathsNameWhatTheFolderAndPathNameTogether)
{
    namespace fs = std::filesystem;
    const tqc::testing::TestFolder kernel;
    const fs::path catalogs = fs::path(kernel.Path()) / "Catalogs";
    fs::create_directories(catalogs / "sub");
    std::ofstream(catalogs / "shared.so") << "";
    const struct {
        std::string folder;
        std::string stored;
        fs::path named;  // joined to the catalogs folder unless absolute
    } cases[] = {
        {catalogs.string(), "Qev3D.so", "Qev3D.so"},
        {catalogs.string(), "sub/a.so", "sub/a.so"},
        {catalogs.string(), "sub\\a.so", "sub/a.so"},
        {catalogs.string(), "./a.so", "a.so"},
        {catalogs.string(), "sub/../a.so", "a.so"},
        {catalogs.string(), "../Catalogs/a.so", "a.so"},
        {catalogs.string(), "sub//a.so", "sub/a.so"},
        {catalogs.string(), "/opt/qev/a.so", "/opt/qev/a.so"},
        {catalogs.string(), "shared.dll", "shared.so"},
        {catalogs.string(), "missing.dll", "missing.dll"},
        {catalogs.string() + "/", "Qev3D.so", "Qev3D.so"},
        {(catalogs / "sub" / "..").string(), "Qev3D.so", "Qev3D.so"},
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.folder + " + " + c.stored);
            const fs::path expected = (c.named.is_absolute() ? c.named : catalogs / c.named).lexically_normal();
            EXPECT_EQ(ResolveStoredModulePath(c.folder, c.stored), expected.string());
        }
    EXPECT_EQ(ResolveStoredModulePath((fs::path(kernel.Path()) / "absent").string(), "Qev3D.so"), "");
}

}  // namespace user_dll_test
}  // namespace Qev
