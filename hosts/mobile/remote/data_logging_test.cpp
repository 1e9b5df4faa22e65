// The data logger on its own: the text forms, the connection string, the
// text log's rows, and the table through SQLite's ODBC driver.
#include "hosts/mobile/remote/data_logging.h"
#include "hosts/mobile/testing/odbc_test_support.h"
#include "hosts/mobile/testing/test_support.h"
#include "hosts/mobile/remote/wire_value_conversions.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>

namespace Qev::mobile {
namespace {

using boost::posix_time::hours;
using boost::posix_time::microseconds;
using boost::posix_time::milliseconds;
using boost::posix_time::seconds;
using testing::selectRows;
using testing::TemporaryFolder;

const ItemLink kScale{LinkType::BlockOutput, "scale", "output"};
const ItemLink kDelay{LinkType::BlockOutput, "delay", "output"};
const ItemLink kOrder{LinkType::SubpatchOutput, "", "order"};

datatype_info at(const Qev::time_duration& step)
{
    datatype_info info;
    info.step_time = step;
    return info;
}

TEST(DataLoggingText, TheLogsTextForms)
{
    EXPECT_EQ(formatLogDuration(seconds(65) + milliseconds(250)), "00:01:05.250000");
    EXPECT_EQ(formatLogDuration(seconds(3)), "00:00:03");
    EXPECT_EQ(formatLogDuration(hours(123) + microseconds(1)), "123:00:00.000001");
    EXPECT_EQ(formatLogTimestamp(boost::posix_time::ptime(boost::gregorian::date(2014, 3, 5),
                                                          hours(14) + seconds(202) + microseconds(123456))),
              "2014-Mar-05 14:03:22.123456");

    // Every row's key differs, also when the clock stands still or goes back.
    const boost::posix_time::ptime noon(boost::gregorian::date(2014, 3, 5), hours(12));
    EXPECT_EQ(nextRowTime({}, noon), noon);
    EXPECT_EQ(nextRowTime(noon, noon + seconds(1)), noon + seconds(1));
    EXPECT_EQ(nextRowTime(noon, noon), noon + microseconds(1));
    EXPECT_EQ(nextRowTime(noon, noon - hours(1)), noon + microseconds(1));

    // A value is logged in the sheet items' text form.
    const struct {
        output_value value;
        const char* text;
    } values[] = {
        {true, "true"},
        {false, "false"},
        {-42, "-42"},
        {0.1, "0.10000000000000001"},
        {2.5, "2.5"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::string("a;\tb"), "a;\tb"},
        {Qev::trigger{}, ""},
        {Qev::matrix_value{}, ""},
        {Qev::memory_block{}, ""},
        {seconds(1), ""},
    };
    for (const auto& [value, text] : values)
        EXPECT_EQ(valueToText(value), juce::String(text)) << text;
}

TEST(DataLoggingText, TheConnectionStringBracesThePasswordAndRefusesWhatItCannotCarry)
{
    const struct {
        const char* dsn;
        const char* user;
        const char* password;
        const char* connection;  // nullptr: refused
        const char* reason;
    } cases[] = {
        {"velmar_db", "panel", "", "DSN=velmar_db;UID=panel;PWD={}", ""},
        {"velmar_db", "panel", "a;b}c", "DSN=velmar_db;UID=panel;PWD={a;b}}c}", ""},
        {"my db", "", "}}", "DSN=my db;UID=;PWD={}}}}}", ""},
        {"db;SERVER=evil", "panel", "pw", nullptr, "the data source name holds"},
        {"{db}", "panel", "pw", nullptr, "the data source name holds"},
        {"db", "a=b", "pw", nullptr, "the user id holds"},
        {"db", "panel;PWD=x", "pw", nullptr, "the user id holds"},
        {" db", "panel", "pw", nullptr, "the data source name begins or ends with a blank"},
        {"db", "panel ", "pw", nullptr, "the user id begins or ends with a blank"},
    };
    for (const auto& c : cases) {
        juce::String reason;
        const std::optional<std::string> connection = odbcConnectionString(c.dsn, c.user, c.password, reason);
        if (c.connection == nullptr) {
            EXPECT_FALSE(connection) << c.dsn << " / " << c.user;
            EXPECT_TRUE(reason.startsWith(c.reason)) << reason;
            EXPECT_FALSE(reason.contains(c.password)) << reason;
        } else {
            EXPECT_EQ(connection.value_or("(refused)"), c.connection);
        }
    }
    EXPECT_EQ(quoteIdentifier("velmar log", "\""), "\"velmar log\"");
    EXPECT_EQ(quoteIdentifier("a\"b", "\""), "\"a\"\"b\"");
    EXPECT_EQ(quoteIdentifier("a`b", "`"), "`a``b`");
}

struct LoggerFixture : ::testing::Test {
    void SetUp() override
    {
        settings.file_logging_enabled = true;
        settings.log_filename = (folder / "log.txt").getFullPathName();
    }
    // A logger of the fixture's settings, bindings and messages.
    std::unique_ptr<QevDataLogger> makeLogger()
    {
        return std::make_unique<QevDataLogger>(
            settings, [this] { return bindings; }, [this](const juce::String& text) { messages.add(text); });
    }
    // One session of a new logger with one row; whether its database was connected.
    bool logOneRow()
    {
        messages.clear();
        const std::unique_ptr<QevDataLogger> log = makeLogger();
        log->startDataLogging();
        const bool connected = log->isDatabaseConnected();
        log->logOutputValue(kScale, 1, at(seconds(1)));
        log->stopDataLogging();
        return connected;
    }
    QevDataLogger& logger()
    {
        if (!logger_)
            logger_ = makeLogger();
        return *logger_;
    }
    juce::String file() const { return (folder / "log.txt").loadFileAsString(); }

    TemporaryFolder folder;
    DataLoggingFields settings;
    std::vector<ItemLink> bindings{kScale, kDelay};
    juce::StringArray messages;
    std::unique_ptr<QevDataLogger> logger_;
};

TEST_F(LoggerFixture, RowsGatherTheValuesOfOneStepTime)
{
    QevDataLogger& log = logger();
    log.startDataLogging();
    log.logOutputValue(kScale, 10.0, at(seconds(1)));
    log.logOutputValue(kDelay, 8.0, at(seconds(1)));
    log.logOutputValue(kScale, 12.0, at(seconds(1)));  // replaces 10 in that row
    log.logOutputValue(kDelay, 9.5, at(seconds(65) + milliseconds(250)));  // writes the first row
    EXPECT_EQ(file(), "Time;\tdelay_output;\tscale_output\n00:00:01;\t8;\t12\n");
    log.stopDataLogging();  // writes the pending row, scale empty
    EXPECT_EQ(file(), "Time;\tdelay_output;\tscale_output\n00:00:01;\t8;\t12\n00:01:05.250000;\t9.5;\t\n");
    EXPECT_TRUE(messages.isEmpty()) << messages.joinIntoString("\n");
    EXPECT_FALSE(log.isLogging());
    EXPECT_TRUE(log.columns().empty());
}

TEST_F(LoggerFixture, StartingFromStoppedAppendsOrEmptiesAndAFurtherStartKeepsTheFile)
{
    QevDataLogger& log = logger();
    log.startDataLogging();
    log.logOutputValue(kScale, 1, at(seconds(1)));
    log.stopDataLogging();
    log.startDataLogging();  // from stopped, appending: a second run with its header
    log.logOutputValue(kScale, 2, at(seconds(2)));
    log.startDataLogging();  // a further patch with no new output: nothing written
    log.logOutputValue(kScale, 3, at(seconds(3)));
    bindings.push_back(kOrder);
    log.startDataLogging();  // a further patch with a new output: the run's header gains it
    log.logOutputValue(kOrder, true, at(seconds(4)));
    log.stopDataLogging();
    EXPECT_EQ(file(), "Time;\tdelay_output;\tscale_output\n00:00:01;\t;\t1\n"
                      // The second run's header, rewritten at its head; its first row has no field for order.
                      "Time;\tdelay_output;\tscale_output;\torder\n00:00:02;\t;\t2\n"
                      "00:00:03;\t;\t3;\t\n00:00:04;\t;\t;\ttrue\n");
    EXPECT_TRUE(messages.isEmpty()) << messages.joinIntoString("\n");

    settings.truncate_log_file = true;
    log.startDataLogging();
    log.logOutputValue(kDelay, 7, at(seconds(5)));
    log.stopDataLogging();
    EXPECT_EQ(file(), "Time;\tdelay_output;\tscale_output;\torder\n00:00:05;\t7;\t;\t\n");
}

TEST_F(LoggerFixture, TheHeaderNamesEveryColumnRegisteredByTheFirstRowAndNeverStandsAmongTheRows)
{
    // An autostarted run: logging starts before any output is registered;
    // the outputs register one by one before the first row.
    bindings.clear();
    QevDataLogger& log = logger();
    log.startDataLogging();
    for (const ItemLink& binding : {kScale, kDelay, kOrder}) {
        bindings.push_back(binding);
        log.outputRegistered();
    }
    EXPECT_EQ(file(), "");  // no header before the first row
    log.logOutputValue(kScale, 12, at(seconds(1)));
    log.logOutputValue(kDelay, 10, at(seconds(2)));
    EXPECT_EQ(file(), "Time;\tdelay_output;\tscale_output;\torder\n00:00:01;\t;\t12;\t\n");
    // A column registered after rows were written: the header at the run's
    // head gains it at its end, the rows after it have its field.
    const ItemLink late{LinkType::BlockOutput, "offset", "output"};
    bindings.push_back(late);
    log.outputRegistered();
    log.logOutputValue(late, 11, at(seconds(3)));
    log.stopDataLogging();
    EXPECT_EQ(file(), "Time;\tdelay_output;\tscale_output;\torder;\toffset_output\n00:00:01;\t;\t12;\t\n"
                      "00:00:02;\t10;\t;\t;\t\n00:00:03;\t;\t;\t;\t11\n");
    const juce::StringArray lines = juce::StringArray::fromLines(file().trimEnd());
    int headers = 0;
    for (const auto& line : lines)
        headers += line.startsWith("Time") ? 1 : 0;
    EXPECT_EQ(headers, 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.joinIntoString("\n");
    EXPECT_EQ((folder / "log.txt").getParentDirectory().getNumberOfChildFiles(juce::File::findFiles), 1);

    // A run that ends without a row still leaves its header (its columns in
    // binding order: all of them were registered at its start).
    settings.truncate_log_file = true;
    log.startDataLogging();
    log.stopDataLogging();
    EXPECT_EQ(file(), "Time;\tdelay_output;\toffset_output;\tscale_output;\torder\n");
}

TEST_F(LoggerFixture, ALogFileThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    const juce::File fifo = folder / "fifo";
    const juce::File readFifo = folder / "read_fifo";
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ(::mkfifo(readFifo.getFullPathName().toRawUTF8(), 0600), 0);
    const int reader = ::open(readFifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const struct {
        juce::String path;
        const char* failure;
    } cases[] = {
        {fifo.getFullPathName(), ": No such device or address"},  // no reader: not waited for
        {readFifo.getFullPathName(), ": not a regular file"},
        {folder.folder().getFullPathName(), ": Is a directory"},
        {(folder / "missing/log.txt").getFullPathName(), ": No such file or directory"},
    };
    for (const auto& c : cases) {
        settings.log_filename = c.path;
        logOneRow();
        ASSERT_EQ(messages.size(), 1) << c.path;
        EXPECT_EQ(messages[0], "QevKernelManager::startDataLogging() exception while initializing file logger: "
                                   "cannot open " + c.path + c.failure);
    }
    ::close(reader);
}

// The table through SQLite's ODBC driver: one data source for the process.
class SqliteLogging : public LoggerFixture {
public:
    static void SetUpTestSuite()
    {
        // The driver's set-up library keeps its parsed files in globals; the
        // driver manager unloads it with the driver at each disconnect, which
        // the leak checker sees as lost blocks. Kept loaded here.
        ::dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
        odbcFolder_ = new TemporaryFolder;
        const std::filesystem::path folder = odbcFolder_->folder().getFullPathName().toStdString();
        testing::writeOdbcFiles(folder, {{"qev_sqlite", {{"Driver", "SQLite3"}, {"Database", folder / "log.db"}}}});
    }
    static void TearDownTestSuite()
    {
        delete odbcFolder_;
        odbcFolder_ = nullptr;
    }
    void SetUp() override
    {
        settings.database_logging_enabled = true;
        settings.log_databasename = "qev_sqlite";
        settings.log_database_user_id = "panel";
        settings.log_database_password = "s;e}cret";
        settings.log_tablename = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    std::vector<std::vector<std::string>> table(const std::string& columns)
    {
        soci::session session(soci::odbc, "DSN=qev_sqlite");
        return selectRows(session, "SELECT " + columns + " FROM " + quoteIdentifier(settings.log_tablename, "\"")
                                       + " ORDER BY \"absolutetime\"");
    }
    void execute(const std::string& statement)
    {
        soci::session session(soci::odbc, "DSN=qev_sqlite");
        session << statement;
    }

    static TemporaryFolder* odbcFolder_;
};
TemporaryFolder* SqliteLogging::odbcFolder_ = nullptr;

using Rows = std::vector<std::vector<std::string>>;

TEST_F(SqliteLogging, RowsAreInsertedWithBoundValuesUnderQuotedNames)
{
    settings.log_tablename = "velmar log; :x DROP";
    const ItemLink mixer{LinkType::BlockOutput, "Mixer 2", "out"};
    const ItemLink mixerTwin{LinkType::BlockOutput, "Mixer_2", "out"};
    const ItemLink mixerPin{LinkType::SubpatchOutput, "", "Mixer_2_OUT"};
    const ItemLink qevTime{LinkType::SubpatchOutput, "", "qevtime"};
    bindings = {kOrder, mixer, mixerTwin, mixerPin, qevTime};
    QevDataLogger& log = logger();
    log.startDataLogging();
    ASSERT_TRUE(log.isDatabaseConnected()) << messages.joinIntoString("\n");
    log.logOutputValue(kOrder, std::string("x'); DROP TABLE t; --"), at(seconds(1)));
    log.logOutputValue(mixer, 1, at(seconds(1)));
    log.logOutputValue(mixerTwin, 2, at(seconds(1)));
    log.logOutputValue(mixerPin, 3, at(seconds(2)));
    log.logOutputValue(qevTime, Qev::memory_block{}, at(seconds(3)));
    log.stopDataLogging();

    // Binding order: block outputs (kind 3) by label, then the patch's pins.
    std::vector<juce::String> names;
    for (const LoggedColumn& column : logger_->columns())
        names.push_back(column.name);
    EXPECT_TRUE(names.empty());  // stopped
    EXPECT_EQ(messages.joinIntoString("\n"),
              "Data logging: the output Mixer_2_out is logged in the column Mixer_2_out_2 (the name is taken by "
              "another column)\n"
              "Data logging: the output Mixer_2_OUT is logged in the column Mixer_2_OUT_3 (the name is taken by "
              "another column)\n"
              "Data logging: the output qevtime is logged in the column qevtime_2 (the name is taken by another "
              "column)");
    EXPECT_EQ(table("\"qevtime\", \"Mixer_2_out\", \"Mixer_2_out_2\", \"order\", \"Mixer_2_OUT_3\", \"qevtime_2\""),
              (Rows{{"00:00:01", "1", "2", "x'); DROP TABLE t; --", "", ""},
                    {"00:00:02", "", "", "", "3", ""},
                    {"00:00:03", "", "", "", "", ""}}));
    const Rows times = table("\"absolutetime\"");
    ASSERT_EQ(times.size(), 3u);
    for (const auto& time : times)
        EXPECT_NO_THROW(boost::posix_time::time_from_string(time[0])) << time[0];
}

TEST_F(SqliteLogging, StartingFromStoppedRecreatesTheTableAndAFurtherStartAddsColumns)
{
    QevDataLogger& log = logger();
    bindings = {kScale};
    log.startDataLogging();
    log.logOutputValue(kScale, 1, at(seconds(1)));
    log.logOutputValue(kScale, 2, at(seconds(2)));
    bindings = {kScale, kOrder};
    log.startDataLogging();  // a second patch runs: rows kept, a column added
    log.logOutputValue(kOrder, 3, at(seconds(3)));
    log.flushLogData();
    EXPECT_EQ(table("\"qevtime\", \"scale_output\", \"order\""),
              (Rows{{"00:00:01", "1", "<null>"}, {"00:00:02", "2", ""}, {"00:00:03", "", "3"}}));
    log.stopDataLogging();
    log.startDataLogging();  // from stopped: dropped and created again
    log.logOutputValue(kScale, 4, at(seconds(4)));
    log.stopDataLogging();
    EXPECT_EQ(table("\"qevtime\", \"scale_output\", \"order\""), (Rows{{"00:00:04", "4", ""}}));
    EXPECT_TRUE(messages.isEmpty()) << messages.joinIntoString("\n");
}

TEST_F(SqliteLogging, WithTheTableFlagsOffAnExistingTableIsUsedAsItIs)
{
    settings.create_log_table = false;
    settings.truncate_log_table = false;
    execute("CREATE TABLE \"" + settings.log_tablename.toStdString()
            + "\" (\"absolutetime\" TEXT PRIMARY KEY, \"qevtime\" TEXT, \"scale_output\" TEXT)");
    execute("INSERT INTO \"" + settings.log_tablename.toStdString() + "\" VALUES ('0', 'earlier', '')");
    bindings = {kScale};
    QevDataLogger& log = logger();
    log.startDataLogging();
    log.logOutputValue(kScale, 5, at(seconds(5)));
    log.logOutputValue(kScale, 6, at(seconds(6)));
    bindings = {kScale, kOrder};
    log.startDataLogging();  // no column added to a table the logging did not make:
    log.logOutputValue(kOrder, 7, at(seconds(7)));  // each later insert fails, that row only
    log.stopDataLogging();
    EXPECT_EQ(table("\"qevtime\", \"scale_output\""), (Rows{{"earlier", ""}, {"00:00:05", "5"}}));
    // ("0" sorts first.)
    ASSERT_EQ(messages.size(), 2) << messages.joinIntoString("\n");
    EXPECT_TRUE(messages[0].startsWith("QevKernelManager::flushLogData() exception while logging data to database: "));
    EXPECT_TRUE(messages[0].contains("\"order\"")) << messages[0];  // the driver's text and the statement
}

TEST_F(SqliteLogging, EachTableFlagRunsItsOwnPassAndAFailedPassLeavesTheConnectionOpen)
{
    settings.log_tablename = "sqlite_reserved";  // a name SQLite keeps for itself: CREATE fails
    const struct {
        bool create;
        bool truncate;
        std::vector<const char*> failures;
    } cases[] = {
        {true, true, {"initializing database logger table: ", "resetting database logger table: "}},
        {false, true, {"resetting database logger table: "}},
        {true, false, {"initializing database logger table: "}},
        {false, false, {"logging data to database: "}},  // no table made: the insert fails
    };
    for (const auto& c : cases) {
        settings.create_log_table = c.create;
        settings.truncate_log_table = c.truncate;
        EXPECT_TRUE(logOneRow());
        if (!c.create && !c.truncate) {
            ASSERT_EQ(messages.size(), 1) << messages.joinIntoString("\n");
            EXPECT_TRUE(messages[0].startsWith("QevKernelManager::flushLogData() exception while logging data to "
                                               "database: "))
                << messages[0];
            continue;
        }
        // Each pass's failure, then the insert's.
        ASSERT_EQ(messages.size(), static_cast<int>(c.failures.size()) + 1) << messages.joinIntoString("\n");
        for (std::size_t i = 0; i < c.failures.size(); ++i)
            EXPECT_TRUE(messages[static_cast<int>(i)].startsWith(
                juce::String("QevKernelManager::startDataLogging() exception while ") + c.failures[i]))
                << messages[static_cast<int>(i)];
    }
}

TEST_F(SqliteLogging, AConnectionThatCannotBeMadeIsReportedWithoutThePassword)
{
    const struct {
        const char* dsn;
        const char* user;
        const char* message;
    } cases[] = {
        {"qev_sqlite;Database=/tmp/other.db", "panel",
         "QevKernelManager::startDataLogging() exception while initializing database logger: the data source name "
         "holds ';', '{', '}' or '='"},
        {"qev_sqlite", " panel", "QevKernelManager::startDataLogging() exception while initializing database logger: "
                                 "the user id begins or ends with a blank"},
        {"no_such_source", "panel", "QevKernelManager::startDataLogging() exception while initializing database "
                                    "logger: "},
    };
    for (const auto& c : cases) {
        settings.log_databasename = c.dsn;
        settings.log_database_user_id = c.user;
        EXPECT_FALSE(logOneRow());
        ASSERT_EQ(messages.size(), 1) << c.dsn;
        EXPECT_TRUE(messages[0].startsWith(c.message)) << messages[0];
        EXPECT_FALSE(messages[0].contains("s;e}cret")) << messages[0];
    }
}

}  // namespace
}  // namespace Qev::mobile
