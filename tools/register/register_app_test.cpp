#include "tools/register/register_app.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

namespace Qev::registration {
namespace {

namespace fs = std::filesystem;

TEST(ParseRegisterCommandLine, SwitchesAndPatterns)
{
    struct Case {
        std::vector<std::string> arguments;
        bool valid;
        register_settings expected;
    };
    const auto with = [](auto change) {
        register_settings settings;
        settings.patterns = {"a.so"};
        change(settings);
        return settings;
    };
    const Case cases[] = {
        {{}, false, {}},
        {{"/U", "/E"}, false, {}},
        {{"a.so", "/X"}, false, {}},
        {{"a.so", "/K"}, false, {}},
        {{"a.so", "/K:\"x"}, false, {}},
        {{"a.so", "/F:\"a\"b\""}, false, {}},
        {{"a.so"}, true, with([](register_settings&) {})},
        {{"a.so", "-u", "/b", "/Q", "/e"}, true, with([](register_settings& s) {
             s.unregister = s.breakOnError = s.quiet = s.noPause = true;
         })},
        {{"a.so", "/k:/opt/k/QevKernel4.so", "/F:\"/my folder\""}, true, with([](register_settings& s) {
             s.kernelPath = "/opt/k/QevKernel4.so";
             s.basePath = "/my folder";
         })},
        {{"/?", "/X"}, true, [] {
             register_settings s;
             s.help = true;
             return s;
         }()},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseRegisterCommandLine(c.arguments);
        ASSERT_EQ(parsed.has_value(), c.valid) << ::testing::PrintToString(c.arguments);
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->patterns, c.expected.patterns);
        EXPECT_EQ(parsed->unregister, c.expected.unregister);
        EXPECT_EQ(parsed->breakOnError, c.expected.breakOnError);
        EXPECT_EQ(parsed->quiet, c.expected.quiet);
        EXPECT_EQ(parsed->noPause, c.expected.noPause);
        EXPECT_EQ(parsed->help, c.expected.help);
        EXPECT_EQ(parsed->kernelPath, c.expected.kernelPath);
        EXPECT_EQ(parsed->basePath, c.expected.basePath);
    }
}

class RegisterRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() /
                   ("qev_register_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    int Main(std::vector<std::string> arguments)
    {
        // The switches given later win over these.
        arguments.insert(arguments.begin(),
                         {"QevRegDll", "/K:" + std::string(QEV_KERNEL_LIBRARY), "/F:" + m_folder.string()});
        m_out.str("");
        m_waits = 0;
        return RegisterMain(arguments, m_out, [this] { ++m_waits; });
    }

    std::string File(const char* name, const char* content = "no module")
    {
        std::ofstream(m_folder / name) << content;
        return (m_folder / name).string();
    }

    fs::path m_folder;
    std::ostringstream m_out;
    int m_waits = 0;
};

TEST_F(RegisterRun, UsageErrorsHelpAndQuietMode)
{
    std::ostringstream out;
    int waits = 0;
    EXPECT_EQ(RegisterMain({"QevRegDll"}, out, [&] { ++waits; }), EXIT_ERROR);
    EXPECT_EQ(out.str(), "Incorrect parameters, use QevRegisterModule /? to display usage help.\n");
    EXPECT_EQ(waits, 0);

    out.str("");
    EXPECT_EQ(RegisterMain({"QevRegDll", "/Q", "/?"}, out, [&] { ++waits; }), 0);
    EXPECT_EQ(out.str().rfind("\nQevRegisterModule Version 5.5.0\n", 0), 0u) << out.str();
    EXPECT_NE(out.str().find("   /E              Does not pause at the end of processing (default pauses)\n"),
              std::string::npos);

    EXPECT_EQ(Main({(m_folder / "*.none").string(), "/Q"}), 0);
    EXPECT_EQ(m_out.str(), "");
    EXPECT_EQ(m_waits, 1);  // quiet still waits for the key
}

TEST_F(RegisterRun, FailingFilesAreCountedOutAndBreakStopsAtTheFirst)
{
    File("a.so");
    File("b.so");
    EXPECT_EQ(Main({(m_folder / "*.so").string(), "/E"}), EXIT_FILE_FAILED);
    const std::string all = m_out.str();
    EXPECT_EQ(m_waits, 0);
    EXPECT_NE(all.find("Registering \"" + (m_folder / "a.so").string() + "\" in \"" + m_folder.string() +
                       "\" ... Failed!\n"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find((m_folder / "b.so").string()), std::string::npos);
    EXPECT_NE(all.find("*** 0 File(s) Processed.\n"), std::string::npos);

    EXPECT_EQ(Main({(m_folder / "*.so").string(), "/E", "/B"}), EXIT_FILE_FAILED);
    const std::string broken = m_out.str();
    EXPECT_EQ(std::count(broken.begin(), broken.end(), '"') / 4, 1) << broken;

    EXPECT_EQ(Main({(m_folder / "a.so").string(), "/K:" + (m_folder / "missing/other.so").string(), "/E"}), EXIT_ERROR);
    EXPECT_NE(m_out.str().find("Failed to load library"), std::string::npos) << m_out.str();
}

TEST_F(RegisterRun, AKernelThatFailsToStartIsReportedAfterItsLibraryIsGone)
{
    ::setenv("QEV_FAKE_KERNEL_REFUSE_INITIALIZE", "The kernel cannot start here", 1);
    const int status = Main({File("a.so"), "/K:" + std::string(QEV_FAKE_KERNEL), "/E"});
    ::unsetenv("QEV_FAKE_KERNEL_REFUSE_INITIALIZE");
    EXPECT_EQ(status, EXIT_ERROR);
    EXPECT_NE(m_out.str().find("The kernel cannot start here\n*** 0 File(s) Processed.\n"), std::string::npos)
        << m_out.str();
}

TEST_F(RegisterRun, ANewBaseFolderIsNamedInAWarning)
{
    const fs::path fresh = m_folder / "fresh";
    EXPECT_EQ(Main({(m_folder / "*.none").string(), "/F:" + fresh.string(), "/E"}), 0);
    EXPECT_NE(m_out.str().find("Warning: the kernel base folder \"" + fresh.string() +
                               "\" does not exist yet; the kernel makes it.\n"),
              std::string::npos)
        << m_out.str();
    EXPECT_EQ(Main({(m_folder / "*.none").string(), "/F:" + fresh.string(), "/E"}), 0);
    EXPECT_EQ(m_out.str().find("Warning"), std::string::npos) << m_out.str();
}

// Each test loads the kernel library once: what it leaves behind after an
// unload cannot be traced by the leak checker of sanitizer builds.
class SelfRegistration : public RegisterRun {
protected:
    // The entry points' record of one run of the program with the module.
    std::string Calls(std::vector<std::string> arguments, int& status)
    {
        const std::string log = (m_folder / "calls.txt").string();
        ::setenv("QEV_SELF_REGISTRATION_LOG", log.c_str(), 1);
        arguments.insert(arguments.begin(), QEV_SELF_REGISTERING_MODULE);
        status = Main(arguments);
        ::unsetenv("QEV_SELF_REGISTRATION_LOG");
        std::ifstream in(log);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Each entry point runs in the module's own folder.
    const std::string m_moduleFolder = fs::path(QEV_SELF_REGISTERING_MODULE).parent_path().string();
};

TEST_F(SelfRegistration, AModuleTheKernelRefusesRegistersThroughItsOwnEntryPoint)
{
    int status = -1;
    EXPECT_EQ(Calls({"/E"}, status), "register in " + m_moduleFolder + "\n");
    EXPECT_EQ(status, 0);
    EXPECT_NE(m_out.str().find(" ... Ok.\n*** 1 File(s) Processed.\n"), std::string::npos) << m_out.str();
}

TEST_F(SelfRegistration, AModuleTheKernelRefusesUnregistersThroughItsOwnEntryPoint)
{
    int status = -1;
    EXPECT_EQ(Calls({"/U", "/E"}, status), "unregister in " + m_moduleFolder + "\n");
    EXPECT_EQ(status, 0);
    EXPECT_NE(m_out.str().find("Unregistering \""), std::string::npos) << m_out.str();
}

}  // namespace
}  // namespace Qev::registration

// The kernel library is loaded and unloaded by every run in this program; the
// process-wide state of the platform library and of Xerces-C that it set up
// can no longer be traced to live code once it is gone, nor what the
// initialisers of the libraries that leave with it (the drawing stack's)
// allocated at load time, so the leak checker of sanitizer builds is told to
// let those pass. Those libraries keep no frame pointers: the allocations are
// traced by the slower unwinder, which reaches the loader's initialiser call.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:qev_platform.so\nleak:libxerces-c\nleak:_dl_init\n";
}

extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
