// Data logging against a PostgreSQL 15 cluster of the test's own (a folder
// owned by the postgres account, scram-sha-256, a socket in that folder)
// through psqlODBC, and the whole path with QevConsole in server mode and the
// demo patch. Skips where the cluster cannot start.
#include "hosts/mobile/testing/console_kernel_test_support.h"
#include "hosts/mobile/remote/data_logging.h"
#include "hosts/mobile/testing/odbc_test_support.h"
#include "hosts/mobile/core/settings/runtime_settings.h"
#include "hosts/mobile/testing/test_support.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace Qev::mobile {
namespace {

using namespace std::chrono_literals;
using testing::selectRows;
namespace fs = std::filesystem;

const char* const kPassword = "pa;ss}w{rd";
const char* const kPostgresBin = "/usr/lib/postgresql/15/bin";
const char* const kDemo = "demo.qevx";
const ItemLink kScale{LinkType::BlockOutput, "scale", "output"};
const ItemLink kDelay{LinkType::BlockOutput, "delay", "output"};
const ItemLink kGeneratorValue{LinkType::BlockParameter, "generator", "value"};

int run(const std::vector<std::string>& arguments, const fs::path& log)
{
    tqc::testing::TestProcess process(arguments, log.string() + ".out", log.string() + ".err");
    return process.Started() ? process.Wait() : -1;
}

// The cluster, one for the test program; `skipReason` says why there is none.
class Cluster {
public:
    Cluster()
    {
        const passwd* account = ::getpwnam("postgres");
        if (account == nullptr || !fs::exists(fs::path(kPostgresBin) / "initdb")
            || !fs::exists(testing::kPostgresOdbcDriver)) {
            skipReason = "no postgres account, PostgreSQL 15 or psqlODBC";
            return;
        }
        if (::geteuid() == 0) {
            const std::string runuser = fs::exists("/usr/sbin/runuser") ? "/usr/sbin/runuser" : "/sbin/runuser";
            if (!fs::exists(runuser)) {
                skipReason = "no runuser";
                return;
            }
            as_ = {runuser, "-u", "postgres", "--"};
        }
        char name[] = "/tmp/qev_pg_XXXXXX";
        folder_ = ::mkdtemp(name);
        if (::geteuid() == 0 && ::chown(folder_.c_str(), account->pw_uid, account->pw_gid) != 0) {
            skipReason = "cannot give the folder to postgres";
            return;
        }
        const fs::path passwordFile = folder_ / "pw";
        std::ofstream(passwordFile) << kPassword << "\n";
        ::chmod(passwordFile.c_str(), 0600);
        if (::geteuid() == 0 && ::chown(passwordFile.c_str(), account->pw_uid, account->pw_gid) != 0)
            skipReason = "cannot give the password file to postgres";
        if (skipReason.empty()
            && run(command({(fs::path(kPostgresBin) / "initdb").string(), "-D", (folder_ / "data").string(), "-U",
                            "postgres", "--auth=scram-sha-256", "--pwfile=" + passwordFile.string(), "--no-locale",
                            "-E", "UTF8"}),
                   folder_ / "initdb")
                   != 0)
            skipReason = "initdb failed: " + tqc::testing::ReadAll(folder_ / "initdb.err");
        fs::remove(passwordFile);
        if (!skipReason.empty())
            return;
        port = remote::testing::FreeTcpPort();  // names the socket; no TCP listening
        server_.emplace(command({(fs::path(kPostgresBin) / "postgres").string(), "-D", (folder_ / "data").string(),
                                 "-k", folder_.string(), "-p", std::to_string(port), "-c", "listen_addresses="}),
                        (folder_ / "server.out").string(), (folder_ / "server.err").string());
        testing::writeOdbcFiles(folder_, {{"qev_pg",
                                           {{"Driver", "PostgreSQL Unicode"},
                                            {"Servername", folder_.string()},
                                            {"Port", std::to_string(port)},
                                            {"Database", "postgres"}}}});
        juce::String reason;
        const std::string connection = *odbcConnectionString("qev_pg", "postgres", kPassword, reason);
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < limit && !server_->HasEnded()) {
            try {
                soci::session probe(soci::odbc, connection);
                return;
            } catch (const std::exception& error) {
                lastError_ = error.what();
            }
            std::this_thread::sleep_for(100ms);
        }
        skipReason = "the cluster did not answer: " + lastError_ + tqc::testing::ReadAll(folder_ / "server.err");
    }
    ~Cluster()
    {
        if (server_) {
            run(command({(fs::path(kPostgresBin) / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m",
                         "fast", "-w", "stop"}),
                folder_ / "stop");
            server_->Wait();
        }
        if (!folder_.empty())
            fs::remove_all(folder_);
    }
    std::unique_ptr<soci::session> session() const
    {
        juce::String reason;
        return std::make_unique<soci::session>(soci::odbc, *odbcConnectionString("qev_pg", "postgres", kPassword, reason));
    }
    std::string serverLog() const { return tqc::testing::ReadAll(folder_ / "server.err"); }

    std::string skipReason;
    std::uint16_t port = 0;

private:
    std::vector<std::string> command(std::vector<std::string> arguments) const
    {
        std::vector<std::string> full = as_;
        full.insert(full.end(), arguments.begin(), arguments.end());
        return full;
    }
    std::vector<std::string> as_;
    fs::path folder_;
    std::optional<tqc::testing::TestProcess> server_;
    std::string lastError_;
};

Cluster& cluster()
{
    static Cluster instance;
    return instance;
}

#define SKIP_WITHOUT_CLUSTER()                                                                                         \
    if (!cluster().skipReason.empty())                                                                                 \
    GTEST_SKIP() << cluster().skipReason

using Rows = std::vector<std::vector<std::string>>;

DataLoggingFields databaseSettings(const juce::String& table)
{
    DataLoggingFields settings;
    settings.database_logging_enabled = true;
    settings.log_databasename = "qev_pg";
    settings.log_database_user_id = "postgres";
    settings.log_database_password = kPassword;
    settings.log_tablename = table;
    return settings;
}

datatype_info at(const Qev::time_duration& step)
{
    datatype_info info;
    info.step_time = step;
    return info;
}

TEST(PostgresLogging, QuotedNamesKeepTheirCaseAndThePasswordLogsInAsTyped)
{
    SKIP_WITHOUT_CLUSTER();
    const DataLoggingFields settings = databaseSettings("Velmar Log");
    const ItemLink order{LinkType::SubpatchOutput, "", "order"};
    const ItemLink mixer{LinkType::BlockOutput, "Mixer 2", "out"};
    const ItemLink twin{LinkType::BlockOutput, "Mixer_2", "out"};
    juce::StringArray messages;
    QevDataLogger log(
        settings, [&] { return std::vector<ItemLink>{mixer, twin, order}; },
        [&](const juce::String& text) { messages.add(text); });
    log.startDataLogging();
    ASSERT_TRUE(log.isDatabaseConnected()) << messages.joinIntoString("\n");
    log.logOutputValue(order, 1.5, at(boost::posix_time::seconds(1)));
    log.logOutputValue(mixer, std::string("'; DROP TABLE x; --"), at(boost::posix_time::seconds(1)));
    log.logOutputValue(twin, true, at(boost::posix_time::seconds(2)));
    log.stopDataLogging();
    EXPECT_EQ(messages.joinIntoString("\n"), "Data logging: the output Mixer_2_out is logged in the column "
                                             "Mixer_2_out_2 (the name is taken by another column)");
    auto db = cluster().session();
    EXPECT_EQ(selectRows(*db, "SELECT \"qevtime\", \"Mixer_2_out\", \"Mixer_2_out_2\", \"order\" FROM \"Velmar Log\" "
                              "ORDER BY \"absolutetime\""),
              (Rows{{"00:00:01", "'; DROP TABLE x; --", "", "1.5"}, {"00:00:02", "", "true", ""}}));
    EXPECT_EQ(selectRows(*db, "SELECT column_name FROM information_schema.columns WHERE table_name = 'Velmar Log' "
                              "ORDER BY ordinal_position"),
              (Rows{{"absolutetime"}, {"qevtime"}, {"Mixer_2_out"}, {"Mixer_2_out_2"}, {"order"}}));
}

TEST(PostgresLogging, AWrongPasswordIsReportedWithoutIt)
{
    SKIP_WITHOUT_CLUSTER();
    DataLoggingFields settings = databaseSettings("velmar_log");
    settings.log_database_password = "wrong;}secret";
    juce::StringArray messages;
    QevDataLogger log(settings, [] { return std::vector<ItemLink>{kScale}; },
                      [&](const juce::String& text) { messages.add(text); });
    log.startDataLogging();
    EXPECT_FALSE(log.isDatabaseConnected());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(
        "QevKernelManager::startDataLogging() exception while initializing database logger: "))
        << messages[0];
    EXPECT_FALSE(messages[0].contains("wrong;}secret")) << messages[0];
    EXPECT_TRUE(messages[0].contains("password authentication failed")) << messages[0];
}

struct Recorder final : QevLocalMessageListener, QevOutputChangeListener {
    void localMessageReceived(const juce::String& message) override { local.add(message); }
    void outputChanged(const ItemLink& binding, const output_value& value, const datatype_info&) override
    {
        if (const double* held = boost::get<double>(&value))
            last[binding] = *held;
    }
    juce::StringArray local;
    std::map<ItemLink, double> last;
};

// A kernel manager on a console of its own, with a folder for the logs.
struct ManagerOnConsole {
    struct Loopback : ConnectionParams {
        explicit Loopback(std::uint16_t kernelPort)
        {
            host = "127.0.0.1";
            port = kernelPort;
        }
    };
    testing::ConsoleKernel kernel;
    testing::TemporaryFolder folder;
    testing::RecordingReporter reporter;
    AccessKeys keys{nullptr};
    Loopback params{kernel.port};
    QevKernelManager manager{params, keys, reporter};
};

TEST(PostgresLogging, TheDemoPatchOnAConsoleLogsRowsByStepTimeToTheFileAndTheTable)
{
    SKIP_WITHOUT_CLUSTER();
    ManagerOnConsole on;
    ASSERT_TRUE(on.kernel.WaitListening("127.0.0.1")) << on.kernel.Log();
    testing::ConsoleKernel& kernel = on.kernel;
    testing::TemporaryFolder& folder = on.folder;
    testing::RecordingReporter& reporter = on.reporter;
    QevKernelManager& manager = on.manager;

    // The settings as the panel keeps them: the password in the secret store only.
    RuntimeSettings runtime;
    DataLoggingFields fields = databaseSettings("Demo \"Log\"");
    fields.file_logging_enabled = true;
    fields.log_filename = (folder / "demo log.txt").getFullPathName();
    testing::MemorySecretStore secrets;
    const ConnectionParams projectConnection;
    const DataLoggingParams projectLogging;
    const ProjectSettingsSource project{folder / "show.qevrad", projectConnection, projectLogging};
    loadSettings(runtime, project, secrets);
    static_cast<DataLoggingFields&>(*runtime.dataLoggingParams) = fields;
    runtime.settingsChanged = true;
    ASSERT_TRUE(saveSettings(runtime, project, secrets, reporter));
    ASSERT_EQ(secrets.stores, 1);

    QevDataLogger logger(
        *runtime.dataLoggingParams, [&] { return manager.outputBindings(); },
        [&](const juce::String& text) { manager.postLocalMessage(text); });
    manager.setDataLogging(&logger);
    Recorder recorder;
    manager.addLocalMessageListener(&recorder);

    const auto startPatch = [&](const juce::String& name) {
        manager.startPatch(name);
        manager.setPatchState(name, manager.getPatchState(name));
    };
    const auto waitFor = [&](const ItemLink& binding, double value) {
        return testing::deliverMessagesUntil(
            [&] { return recorder.last.count(binding) != 0 && recorder.last[binding] == value; }, 20000);
    };
    ASSERT_TRUE(manager.connectPatch(kDemo, false, 20));
    ASSERT_TRUE(manager.addOutputChangeListener(kDemo, kScale, &recorder));
    startPatch(kDemo);
    ASSERT_TRUE(logger.isDatabaseConnected()) << recorder.local.joinIntoString("\n");
    manager.setParameterValue(kDemo, kGeneratorValue, parameter_value(3.0));
    ASSERT_TRUE(waitFor(kScale, 12.0));
    // A row is written once a value of another step comes, and the run's
    // header with it. Whether the generator's first value came before the 3
    // is the engine's timing: one more value makes the row of 12 written, so
    // that the second patch joins a header already in the file.
    manager.setParameterValue(kDemo, kGeneratorValue, parameter_value(3.5));
    ASSERT_TRUE(waitFor(kScale, 14.0));
    const juce::File textLog = folder.folder().getChildFile("demo log.txt");
    ASSERT_TRUE(textLog.loadFileAsString().startsWith("Time;\tscale_output\n")) << textLog.loadFileAsString();

    // A second patch starts while logging runs: the rows stay, its output joins.
    const juce::String second = "./demo.qevx";
    ASSERT_TRUE(manager.connectPatch(second, true, 20)) << recorder.local.joinIntoString("\n");
    ASSERT_TRUE(manager.addOutputChangeListener(second, kDelay, &recorder));
    startPatch(second);
    manager.setParameterValue(second, kGeneratorValue, parameter_value(5.0));
    ASSERT_TRUE(waitFor(kDelay, 20.0));
    manager.setParameterValue(kDemo, kGeneratorValue, parameter_value(4.0));
    ASSERT_TRUE(waitFor(kScale, 16.0));
    manager.stopPatch(second);
    EXPECT_TRUE(logger.isLogging());
    manager.stopPatch(kDemo);
    EXPECT_FALSE(logger.isLogging());
    testing::deliverMessagesUntil([] { return false; }, 200);

    auto db = cluster().session();
    const Rows rows = selectRows(*db, "SELECT \"qevtime\", \"scale_output\", \"delay_output\" FROM \"Demo \"\"Log\"\"\" "
                                      "ORDER BY \"absolutetime\"");
    const auto has = [&](std::size_t column, const std::string& value) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row[column] == value; });
    };
    EXPECT_TRUE(has(1, "10") || has(1, "12")) << rows.size();
    EXPECT_TRUE(has(1, "12"));
    EXPECT_TRUE(has(1, "16"));
    EXPECT_TRUE(has(2, "20"));
    EXPECT_TRUE(has(2, "<null>") || has(2, ""));  // rows of the first patch before the column was added
    std::set<std::string> times;
    for (const auto& row : rows)
        EXPECT_TRUE(times.insert(row[0] + "|" + row[1] + "|" + row[2]).second) << "a row twice: " << row[0];

    const juce::StringArray lines = juce::StringArray::fromLines(textLog.loadFileAsString().trimEnd());
    ASSERT_GE(lines.size(), 4);
    // One header: the second patch's column was added at its end, the header
    // rewritten at the file's head (no header among the rows).
    EXPECT_EQ(lines[0], "Time;\tscale_output;\tdelay_output") << lines.joinIntoString("\n");
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].startsWith("Time")) << lines.joinIntoString("\n");
    EXPECT_TRUE(lines.joinIntoString("\n").contains(";\t20")) << lines.joinIntoString("\n");
    EXPECT_EQ(lines.size() - 1, static_cast<int>(rows.size())) << lines.joinIntoString("\n");

    // Stop and Start from stopped: the table is made again, the file emptied only on request.
    startPatch(kDemo);
    manager.setParameterValue(kDemo, kGeneratorValue, parameter_value(6.0));
    ASSERT_TRUE(waitFor(kScale, 24.0));
    manager.stopPatch(kDemo);
    const Rows after = selectRows(*db, "SELECT \"qevtime\", \"scale_output\" FROM \"Demo \"\"Log\"\"\"");
    EXPECT_FALSE(after.empty());
    // The new run may log the generator's last value (scale 16) before 6 arrives; 12 only the earlier
    // run gave.
    for (const auto& row : after)
        EXPECT_NE(row[1], "12") << "a row of the earlier run";
    EXPECT_EQ(selectRows(*db, "SELECT CAST(count(*) AS VARCHAR) FROM information_schema.columns WHERE table_name = 'Demo \"Log\"'"),
              (Rows{{"4"}}));  // the second patch's registration stays: its column too

    manager.disconnectPatch(second);
    manager.disconnectPatch(kDemo);
    testing::deliverMessagesUntil([] { return false; }, 200);
    const auto holdsPassword = [](const std::string& text) { return text.find(kPassword) != std::string::npos; };
    EXPECT_FALSE(holdsPassword(recorder.local.joinIntoString("\n").toStdString()))
        << recorder.local.joinIntoString("\n");
    EXPECT_FALSE(holdsPassword(kernel.Log()));
    EXPECT_FALSE(holdsPassword(cluster().serverLog()));
    EXPECT_FALSE(holdsPassword(folder.folder().getChildFile("demo log.txt").loadFileAsString().toStdString()));
    EXPECT_FALSE(holdsPassword(getSettingsFile(project.projectFile).loadFileAsString().toStdString()));
    EXPECT_TRUE(getSettingsFile(project.projectFile).loadFileAsString().contains("Demo &quot;Log&quot;"));
}

// The panel's start-up with autoconnect and autostart: the patch connects and
// starts (and logging with it) before the main window's items register their
// outputs; their columns and values are in that first run's file and table.
TEST(PostgresLogging, TheAutostartedFirstRunLogsEveryOutputRegisteredAfterTheStart)
{
    // A cluster that cannot start fails this test: it must not pass empty.
    ASSERT_EQ(cluster().skipReason, "");
    ManagerOnConsole on;
    ASSERT_TRUE(on.kernel.WaitListening("127.0.0.1")) << on.kernel.Log();
    testing::TemporaryFolder& folder = on.folder;
    QevKernelManager& manager = on.manager;
    DataLoggingFields fields = databaseSettings("first_run");
    fields.file_logging_enabled = true;
    fields.log_filename = (folder / "first run.txt").getFullPathName();
    QevDataLogger logger(
        fields, [&] { return manager.outputBindings(); },
        [&](const juce::String& text) { manager.postLocalMessage(text); });
    manager.setDataLogging(&logger);
    Recorder recorder;
    manager.addLocalMessageListener(&recorder);

    // What the start-up does for such a project before the main window exists.
    ASSERT_TRUE(manager.connectPatch(kDemo, true, 20));
    manager.startPatch(kDemo);
    manager.setPatchState(kDemo, manager.getPatchState(kDemo));
    ASSERT_EQ(manager.getPatchState(kDemo), kRunning) << recorder.local.joinIntoString("\n");
    ASSERT_TRUE(logger.isLogging());
    ASSERT_TRUE(logger.columns().empty());
    // The main window's items register now.
    ASSERT_TRUE(manager.addOutputChangeListener(kDemo, kScale, &recorder));
    ASSERT_TRUE(manager.addOutputChangeListener(kDemo, kDelay, &recorder));
    manager.setParameterValue(kDemo, kGeneratorValue, parameter_value(3.0));
    ASSERT_TRUE(testing::deliverMessagesUntil(
        [&] { return recorder.last.count(kScale) != 0 && recorder.last[kScale] == 12.0 && recorder.last.count(kDelay) != 0; },
        20000));
    manager.stopPatch(kDemo);
    EXPECT_FALSE(logger.isLogging());

    auto db = cluster().session();
    EXPECT_EQ(selectRows(*db, "SELECT column_name FROM information_schema.columns WHERE table_name = 'first_run' "
                              "ORDER BY ordinal_position"),
              (Rows{{"absolutetime"}, {"qevtime"}, {"scale_output"}, {"delay_output"}}));
    const Rows rows = selectRows(*db, "SELECT \"qevtime\", \"scale_output\", \"delay_output\" FROM \"first_run\" "
                                      "ORDER BY \"absolutetime\"");
    const auto has = [&](std::size_t column, const std::string& value) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row[column] == value; });
    };
    EXPECT_TRUE(has(1, "12")) << rows.size();
    EXPECT_TRUE(has(2, "12") || has(2, "10")) << rows.size();

    const juce::StringArray lines = juce::StringArray::fromLines(
        folder.folder().getChildFile("first run.txt").loadFileAsString().trimEnd());
    ASSERT_FALSE(lines.isEmpty());
    // One header, first, naming both outputs (they registered before the first row).
    EXPECT_EQ(lines[0], "Time;\tdelay_output;\tscale_output");
    int headers = 0;
    for (const auto& line : lines)
        headers += line.startsWith("Time") ? 1 : 0;
    EXPECT_EQ(headers, 1) << lines.joinIntoString("\n");
    bool valued = false;
    for (int i = 1; i < lines.size(); ++i)
        valued = valued || lines[i].endsWith(";\t12");
    EXPECT_TRUE(valued) << lines.joinIntoString("\n");
    EXPECT_EQ(static_cast<int>(rows.size()), lines.size() - 1) << lines.joinIntoString("\n");
}

}  // namespace
}  // namespace Qev::mobile
