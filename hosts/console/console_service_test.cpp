#include "hosts/console/console_service.h"

#include <fstream>
#include <sstream>


#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "hosts/console/console_messages.h"
#include "hosts/console/console_options.h"
#include "hosts/console/test_support.h"

namespace Qev::console {
namespace console_service_test {

namespace po = boost::program_options;
using tqc::testing::TestFolder;

using Qev::console::testing::NotifySocket;
using Qev::console::testing::ScopedVariable;

po::variables_map Values(const std::vector<std::string>& arguments)
{
    const ConsoleCatalog catalog(std::locale::classic());
    return ParseCommandLine(BuildOptions(), arguments);
}

TEST(ConsoleService, ArgumentsAreTheExplicitOptionsInNameOrder)
{
    using Arguments = std::vector<std::string>;
    EXPECT_EQ(ServiceArguments("/opt/q/QevConsole", Values({"--install", "--max-execution-time", "10", "p.qevx",
                                                             "--rcf-server", "--description", "d"})),
              (Arguments{"/opt/q/QevConsole", "--service", "--max-execution-time=10", "--patch=p.qevx",
                         "--rcf-server"}));
    EXPECT_EQ(ServiceArguments("/q", Values({"--install", "a.qevx", "b c.qevx", "-n", "svc", "--server-port=99",
                                             "--repetition-delay=0.1", "--num-repetitions=2"})),
              (Arguments{"/q", "--service", "--name=svc", "--num-repetitions=2", "--patch=a.qevx",
                         "--patch=b c.qevx", "--repetition-delay=0.10000000000000001", "--server-port=99"}));
}

TEST(ConsoleService, ArgumentsAreQuotedForSystemd)
{
    struct Case {
        const char* argument;
        const char* quoted;
    };
    const Case cases[] = {
        {"--rcf-server", R"("--rcf-server")"},
        {"--patch=my patch.qevx", R"("--patch=my patch.qevx")"},
        {R"(--patch=a" --kernel="evil)", R"("--patch=a\" --kernel=\"evil")"},
        {R"(C:\patches\a.qevx)", R"("C:\\patches\\a.qevx")"},
        {"--name=100%", R"("--name=100%%")"},
        {"--patch=$HOME/a", R"("--patch=$$HOME/a")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemdQuoted(c.argument), c.quoted) << c.argument;
    EXPECT_EQ(ServiceCommandLine({"/q/QevConsole", "--service"}), R"("/q/QevConsole" "--service")");
}

TEST(ConsoleService, UnitNamesHoldOnlyUnitNameCharacters)
{
    EXPECT_EQ(UnitFileName("QevConsole"), "QevConsole.service");
    EXPECT_EQ(UnitFileName("my service/x:1_a.b-c"), "my\\x20service\\x2fx:1_a.b-c.service");
}

TEST(ConsoleService, UnitFileText)
{
    const UnitDescription unit{"Runs 100% of the patches", R"("/q/QevConsole" "--service")", "/srv/50% work", false};
    EXPECT_EQ(UnitFileText(unit), "[Unit]\n"
                                  "Description=Runs 100%% of the patches\n"
                                  "\n[Service]\n"
                                  "Type=notify\n"
                                  "ExecStart=\"/q/QevConsole\" \"--service\"\n"
                                  "WorkingDirectory=/srv/50%% work\n"
                                  "KillSignal=SIGTERM\n"
                                  "\n[Install]\n"
                                  "WantedBy=multi-user.target\n");
}

TEST(ConsoleService, InstallAndUninstallWriteAndRemoveTheUnit)
{
    TestFolder units;
    const ScopedVariable folder("QEV_SYSTEMD_UNIT_DIR", units.Path());
    std::ostringstream out;
    InstallService("/q/QevConsole", Values({"--install", "p.qevx"}), out);
    EXPECT_EQ(out.str(), "Installed service QevConsole (Qevra console runtime: runs patches and keeps the kernel "
                         "available)\n");
    const std::string text = tqc::testing::ReadAll(units / "QevConsole.service");
    EXPECT_THAT(text, ::testing::HasSubstr("ExecStart=\"/q/QevConsole\" \"--service\" \"--patch=p.qevx\"\n"));

    EXPECT_THROW(InstallService("/q/QevConsole", Values({"--install"}), out), std::runtime_error);

    out.str("");
    UninstallService(Values({"--uninstall"}), out);
    EXPECT_EQ(out.str(), "Uninstalled service QevConsole\n");
    EXPECT_FALSE(std::ifstream(units / "QevConsole.service").good());
    EXPECT_THROW(UninstallService(Values({"--uninstall"}), out), std::runtime_error);
}

TEST(ConsoleService, NotificationsReachTheServiceManagerSocket)
{
    EXPECT_FALSE(NotifyServiceManager("READY=1"));  // no socket given

    TestFolder folder;
    const NotifySocket manager(folder / "notify");
    ASSERT_TRUE(manager.IsBound());
    {
        const ScopedVariable socketVariable("NOTIFY_SOCKET", folder / "notify");
        EXPECT_TRUE(NotifyServiceManager("READY=1"));
    }
    EXPECT_EQ(manager.Receive(), "READY=1");
}

}  // namespace console_service_test
}  // namespace Qev::console
