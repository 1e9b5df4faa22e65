#include "hosts/console/console_options.h"

#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hosts/console/console_messages.h"

namespace Qev::console {
namespace console_options_test {

namespace po = boost::program_options;
using testing::HasSubstr;

std::string HelpText(const std::string& localeName)
{
    const ConsoleCatalog catalog(MakeLanguageLocale(localeName));
    EXPECT_TRUE(catalog.IsOpen());
    std::ostringstream out;
    out << BuildOptions();
    return out.str();
}

ConsoleSettings Parse(const std::vector<std::string>& arguments)
{
    const ConsoleCatalog catalog(std::locale::classic());
    return SettingsFrom(ParseCommandLine(BuildOptions(), arguments));
}

TEST(ConsoleLanguage, TheFirstItOrEnArgumentChoosesIt)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* locale;
    };
    const Case cases[] = {
        {{}, "C"},
        {{"--patch", "a.qevx", "--it"}, "it_IT.UTF-8"},
        {{"-en", "--it"}, "en_US.UTF-8"},
        {{"en"}, "en_US.UTF-8"},
        {{"---it"}, "it_IT.UTF-8"},
        {{"--italian", "-e"}, "C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectLanguage(c.arguments), c.locale) << testing::PrintToString(c.arguments);
}

TEST(ConsoleOptions, HelpShowsTheGroupsInOrderInBothLanguages)
{
    const std::string english = HelpText("C");
    const std::vector<std::string> captions{"Usage: QevConsole [options] [patch files]", "General options:",
                                            "Advanced options:", "Repetition options:", "Server options:",
                                            "Service options:"};
    std::size_t at = 0;
    for (const std::string& caption : captions) {
        const std::size_t found = english.find(caption, at);
        ASSERT_NE(found, std::string::npos) << caption;
        at = found;
    }
    EXPECT_THAT(english, HasSubstr("-h [ --help ]"));
    EXPECT_THAT(english, HasSubstr("--server-port arg (=7834)"));
    EXPECT_THAT(english, HasSubstr("-n [ --name ] arg (=QevConsole)"));

    if (MakeLanguageLocale("it_IT.UTF-8") == std::locale::classic())
        GTEST_SKIP() << "the Italian locale is not installed";
    const std::string italian = HelpText("it_IT.UTF-8");
    EXPECT_THAT(italian, HasSubstr("Opzioni generali:"));
    EXPECT_THAT(italian, HasSubstr("Opzioni del servizio:"));
    EXPECT_THAT(italian, HasSubstr("mostra questo testo di aiuto"));
}

TEST(ConsoleOptions, ValuesReachTheSettings)
{
    const ConsoleSettings settings =
        Parse({"a.qevx", "--patch", "b.qevx", "--max-execution-time=2.5", "--num-repetitions", "3", "--last-inf",
               "--rcf", "--server-interface", "127.0.0.1", "-n", "svc", "--kernel=/k/QevKernel4.so",
               "--disable-esc", "--disable-space", "--repetition-delay", "0.5", "--destroy-patches", "--nowindow",
               "--console-log", "--server-message-size=512", "-v"});
    EXPECT_EQ(settings.patches, (std::vector<std::string>{"a.qevx", "b.qevx"}));
    EXPECT_EQ(settings.runTime, 2.5);
    EXPECT_EQ(settings.repetitions, 3);
    EXPECT_TRUE(settings.lastRepetitionUnlimited);
    EXPECT_TRUE(settings.serverMode);
    EXPECT_EQ(settings.serverInterface, "127.0.0.1");
    EXPECT_EQ(settings.kernelLibraryPath, "/k/QevKernel4.so");
    EXPECT_TRUE(settings.escDisabled);
    EXPECT_TRUE(settings.spaceHintDisabled);
    EXPECT_EQ(settings.repetitionDelay, 0.5);
    EXPECT_TRUE(settings.reloadPatches);
    EXPECT_TRUE(settings.noWindows);
    EXPECT_TRUE(settings.consoleLog);
    EXPECT_EQ(settings.serverMessageSize, 512);
    EXPECT_TRUE(settings.version);
}

// The patches folder of the server: a relative one is taken in the working
// folder, an absolute one as it is.
TEST(ConsoleOptions, ARelativeServerPathNamesAFolderInTheWorkingFolder)
{
    const std::filesystem::path working = std::filesystem::current_path();
    struct Case {
        const char* given;
        std::filesystem::path expected;
    };
    for (const Case& c : {Case{".", working / ""}, Case{"patches", working / "patches"},
                          Case{"./a/../b", working / "b"}, Case{"/srv/patches", "/srv/patches"}}) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(Parse({"--rcf-server", "--server-path", c.given}).serverPatchFolder, c.expected.string());
    }
}

TEST(ConsoleOptions, DefaultsApplyWithoutOptions)
{
    const ConsoleSettings settings = Parse({});
    EXPECT_TRUE(settings.patches.empty());
    EXPECT_EQ(settings.repetitions, 1);
    EXPECT_EQ(settings.runTime, 0.0);
    // The port's default always applies.
    EXPECT_EQ(settings.serverPort, 7834);
    EXPECT_FALSE(settings.serverMode || settings.service || settings.install || settings.uninstall);
}

TEST(ConsoleOptions, MalformedCommandLinesAreParserErrors)
{
    const std::vector<std::vector<std::string>> cases{
        {"--bogus"}, {"--num-repetitions=many"}, {"--kernel"}, {"--server-p=1"}, {"--max-execution-time", "x"}};
    for (const auto& arguments : cases)
        EXPECT_THROW(Parse(arguments), po::error) << testing::PrintToString(arguments);
}

// Values outside their option's meaning are refused as malformed ones are,
// naming the option and what its numbers mean; the edges of each meaning
// are taken.
TEST(ConsoleOptions, ValuesOutsideTheirMeaningAreRefused)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* said;  // empty: taken
    };
    const Case cases[] = {
        {{"--num-repetitions", "-1"}, "'--num-repetitions' is out of its range: a count of repetitions, 0 or more"},
        {{"--num-repetitions=0"}, ""},
        {{"--max-execution-time", "-1"}, "'--max-execution-time' is negative"},
        {{"--max-execution-time", "0"}, ""},
        {{"--repetition-delay=-0.5"}, "'--repetition-delay' is negative"},
        {{"--server-port", "0"}, "'--server-port' is out of its range: a TCP port, 1 to 65535"},
        {{"--server-port", "70000"}, "'--server-port' is out of its range: a TCP port, 1 to 65535"},
        {{"--server-port", "65535"}, ""},
        {{"--server-port", "1"}, ""},
        {{"--server-message-size", "-1"}, "'--server-message-size' is out of its range"},
        {{"--server-message-size", "0"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        if (*c.said == '\0') {
            EXPECT_NO_THROW(Parse(c.arguments));
            continue;
        }
        try {
            Parse(c.arguments);
            ADD_FAILURE() << "taken";
        } catch (const po::error& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(c.said));
        }
    }
}

}  // namespace console_options_test
}  // namespace Qev::console
