#include "hosts/console/console_app.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "hosts/console/console_options.h"

namespace Qev::console {
namespace console_app_test {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

struct Result {
    int code;
    std::string out;
    std::string err;
    std::vector<std::string> kernelCalls;
};

// Runs the console in this process on the stand-in kernel library.
class ConsoleApp : public ::testing::Test {
protected:
    ConsoleApp() { setenv("QEV_FAKE_KERNEL_LOG", (folder / "kernel.log").c_str(), 1); }
    ~ConsoleApp() override
    {
        unsetenv("QEV_FAKE_KERNEL_LOG");
        std::locale::global(std::locale::classic());
    }

    Result Run(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "QevConsole");
        std::ostringstream out;
        std::ostringstream err;
        Result result{ConsoleMain(arguments, out, err), out.str(), err.str(), {}};
        std::ifstream log(folder / "kernel.log");
        for (std::string line; std::getline(log, line);)
            result.kernelCalls.push_back(line);
        boost::filesystem::remove(folder / "kernel.log");
        return result;
    }

    const std::string cwdLine = boost::filesystem::current_path().string() + "\n";
    const std::string kernel = std::string("--kernel=") + QEV_FAKE_KERNEL;
    const std::string kernelFolder = boost::filesystem::path(QEV_FAKE_KERNEL).parent_path().string();
    tqc::testing::TestFolder folder;
};

TEST_F(ConsoleApp, WithNothingToDoTheKernelIsNotLoaded)
{
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {kernel}, {kernel, "--load-properties=x.qevl"}, {kernel, "--load-catalog-properties=x.qevl"}}) {
        const Result result = Run(arguments);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.out, cwdLine);
        EXPECT_EQ(result.err, "");
        EXPECT_THAT(result.kernelCalls, ElementsAre());
    }
}

TEST_F(ConsoleApp, VersionLine)
{
    const Result result = Run({kernel, "-v"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, cwdLine + "QevConsole: kernel version 9.8.7, revision 42\n\n");
    EXPECT_THAT(result.kernelCalls, ElementsAre("Create " + kernelFolder + " false", "Deleted"));
}

TEST_F(ConsoleApp, PropertyFiles)
{
    const std::string kernelFile = folder / "kernel_properties.qevl";
    const std::string catalogFile = folder / "catalog_properties.qevl";
    const Result result = Run({kernel, "--save-properties", kernelFile, "--save-catalog-properties", catalogFile});
    EXPECT_EQ(result.code, 0);
    EXPECT_THAT(result.kernelCalls,
                ElementsAre(StartsWith("Create "), "SaveKernelProperties " + kernelFile, "Initialize 48",
                            "SaveCatalogProperties " + catalogFile, "Deinitialize", "Deleted"));
    EXPECT_TRUE(boost::filesystem::exists(kernelFile));
    EXPECT_TRUE(boost::filesystem::exists(catalogFile));

    const Result missing = Run({kernel, "--version", "--load-properties", folder / "missing.qevl"});
    EXPECT_EQ(missing.code, EXIT_ERROR);
    EXPECT_EQ(missing.err, "Error: Cannot open " + (folder / "missing.qevl") + "\n");
    EXPECT_EQ(missing.kernelCalls.back(), "Deleted");
}

TEST_F(ConsoleApp, ExitCodesOfFailures)
{
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {{"--service", "--install"}, EXIT_SERVICE_OPTIONS,
         "The option --service cannot be used with --install or --uninstall.\n"},
        {{"-s", "-u"}, EXIT_SERVICE_OPTIONS, "The option --service cannot be used with --install or --uninstall.\n"},
        {{"--install", "--uninstall"}, EXIT_SERVICE_OPTIONS,
         "The options --install and --uninstall cannot be used together.\n"},
        // A refused command line gets the usage line.
        {{"--bogus"}, EXIT_ERROR,
         "error: unrecognised option '--bogus'\nUsage: QevConsole [options] [patch files] (--help lists the "
         "options)\n"},
        {{"--num-repetitions=many"}, EXIT_ERROR,
         "error: the argument ('many') for option '--num-repetitions' is invalid\nUsage: QevConsole [options] "
         "[patch files] (--help lists the options)\n"},
        {{std::string("--kernel=") + QEV_FAKE_NO_KERNEL, "-v"}, EXIT_ERROR,
         "error: Failed to create kernel instance\n\n"},
    };
    for (const Case& c : cases) {
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.code, c.code) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.err, c.err) << testing::PrintToString(c.arguments);
    }
    const Result missing = Run({"--kernel=/no/such/NoKernel.so", "-v"});
    EXPECT_EQ(missing.code, EXIT_ERROR);
    EXPECT_THAT(missing.err, StartsWith("error: Failed to load library NoKernel.so due to the following error: '"));
}

TEST_F(ConsoleApp, HelpInTheChosenLanguage)
{
    const Result english = Run({"--help"});
    EXPECT_EQ(english.code, 0);
    EXPECT_THAT(english.out, HasSubstr("General options:"));
    const Result italian = Run({"-h", "--it"});
    EXPECT_EQ(italian.code, 0);
    if (MakeLanguageLocale("it_IT.UTF-8") == std::locale::classic())
        GTEST_SKIP() << "the Italian locale is not installed";
    EXPECT_THAT(italian.out, HasSubstr("Opzioni generali:"));
}

}  // namespace console_app_test
}  // namespace Qev::console
