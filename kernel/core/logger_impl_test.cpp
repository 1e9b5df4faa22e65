#include "kernel/core/logger_impl.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "common/text/log_text.h"
#include "kernel/core/kernel_properties.h"
#include "kernel/core/testing/fake_objects.h"
#include "qev/IEventDispatcher.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace Qev {
namespace logger_impl_test {

using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using Folder = CLoggerImpl::CFolderLogger;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::istringstream text(ReadFile(path));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

bool IsDigits(const std::string& text, std::size_t from, std::size_t count)
{
    if (from + count > text.size())
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// "YYYY-Mon-DD HH:MM:SS[.ffffff]: <text>".
bool IsLogLine(const std::string& line, const std::string& text)
{
    const std::string tail = ": " + text;
    if (line.size() < tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string stamp = line.substr(0, line.size() - tail.size());
    const bool fraction = stamp.size() == 27 && stamp[20] == '.' && IsDigits(stamp, 21, 6);
    return (stamp.size() == 20 || fraction) && IsDigits(stamp, 0, 4) && stamp[4] == '-' &&
           std::isupper(static_cast<unsigned char>(stamp[5])) && std::islower(static_cast<unsigned char>(stamp[6])) &&
           std::islower(static_cast<unsigned char>(stamp[7])) && stamp[8] == '-' && IsDigits(stamp, 9, 2) &&
           stamp[11] == ' ' && IsDigits(stamp, 12, 2) && stamp[14] == ':' && IsDigits(stamp, 15, 2) &&
           stamp[17] == ':' && IsDigits(stamp, 18, 2);
}

// A clock that the test sets.
struct TestClock {
    std::shared_ptr<ptime> now = std::make_shared<ptime>(time_from_string("2026-03-07 09:15:02"));
    LogClock Get() const
    {
        return [now = now] { return *now; };
    }
};

class LoggerTest : public ::testing::Test {
protected:
    CLoggerImpl* MakeLogger()
    {
        const OBJECT_CREATIONCTX context = testing::ContextOf(m_services);
        m_logger.reset(new CLoggerImpl(&context));
        return m_logger.get();
    }

    // The kernel properties with their defaults, changed by the test.
    testing::FakeKernelServices& Properties()
    {
        DefineKernelProperties(m_properties);
        return m_properties;
    }

    testing::FakeKernelServices m_services;
    testing::FakeKernelServices m_properties;
    std::unique_ptr<CLoggerImpl> m_logger;
    tqc::testing::TestFolder m_folder;
};

TEST(LogLineTest, UsesTheDefaultDateTimeFormAndOneLineBreak)
{
    EXPECT_EQ(FormatLogLine(time_from_string("2026-03-07 09:15:02"), "text"), "2026-Mar-07 09:15:02: text\n");
    EXPECT_EQ(FormatLogLine(time_from_string("2026-03-07 09:15:02.000250"), "done\n"),
              "2026-Mar-07 09:15:02.000250: done\n");
}

struct FileNameCase {
    bool daySplit;
    bool hourSplit;
    std::uint64_t maxFileSize;
    const char* time;
    const char* expected;
};

class LogFileNameTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(LogFileNameTest, FollowsTheSplitSettings)
{
    const FileNameCase& c = GetParam();
    Folder logger({"/logs", 0, c.maxFileSize, c.daySplit, c.hourSplit});
    EXPECT_EQ(logger.CurrentFile(time_from_string(c.time)).string(), std::string("/logs/") + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogFileNameTest,
    ::testing::Values(FileNameCase{true, false, 0, "2026-03-07 09:15:02", "20260307.txt"},
                      FileNameCase{true, true, 0, "2026-03-07 23:59:59", "20260307.txt"},
                      FileNameCase{true, false, 1000, "2026-12-31 00:00:00", "20261231-0.txt"},
                      FileNameCase{false, true, 0, "2026-03-07 09:15:02", "20260307_0900.txt"},
                      FileNameCase{false, true, 1000, "2026-03-07 17:00:00", "20260307_1700-0.txt"},
                      FileNameCase{false, false, 0, "2026-03-07 09:15:02.000042", "20260307_091502.042.txt"},
                      FileNameCase{false, false, 0, "2026-03-07 09:15:02.123456", "20260307_091502.123456.txt"}));

TEST_F(LoggerTest, FolderOutputStartsNewFilesByDateHourAndSize)
{
    TestClock clock;
    const std::filesystem::path folder = m_folder / "log";
    Folder hourly({folder, 0, 0, false, true}, clock.Get());
    hourly(1, 1, "first");
    *clock.now = time_from_string("2026-03-07 09:59:59");
    hourly(2, 1, "same hour");
    *clock.now = time_from_string("2026-03-07 10:00:00");
    hourly(3, 1, "next hour");
    EXPECT_EQ(Lines(folder / "20260307_0900.txt").size(), 2u);
    EXPECT_EQ(Lines(folder / "20260307_1000.txt"), std::vector<std::string>{"2026-Mar-07 10:00:00: next hour"});

    // Size parts: a restart on the same day continues with the first part below the size.
    Folder parts({folder, 0, 40, true, false}, clock.Get());
    parts(1, 1, "a line that fills the first part");
    parts(2, 1, "second");
    EXPECT_EQ(Lines(folder / "20260307-0.txt").size(), 1u);
    EXPECT_EQ(Lines(folder / "20260307-1.txt").size(), 1u);
    Folder restarted({folder, 0, 40, true, false}, clock.Get());
    restarted(1, 1, "third");
    EXPECT_EQ(Lines(folder / "20260307-1.txt").size(), 2u);
}

// A day's file without a size of its own set goes on in numbered parts at the
// roll-over size, so that no file grows without bound; a restart on the same
// day continues in the last part below it.
TEST_F(LoggerTest, ADaysFileRollsOverAtItsSize)
{
    TestClock clock;
    const std::filesystem::path folder = m_folder / "log";
    Folder::Settings settings{folder, 0, 0, true, false};
    settings.rollOverSize = 100;
    Folder logger(settings, clock.Get());
    const std::string line(60, 'a');  // 83 bytes with its stamp
    for (int i = 0; i < 5; ++i)
        logger(i, 1, line);
    EXPECT_EQ(Lines(folder / "20260307.txt").size(), 2u);
    EXPECT_EQ(Lines(folder / "20260307-1.txt").size(), 2u);
    EXPECT_EQ(Lines(folder / "20260307-2.txt").size(), 1u);
    Folder restarted(settings, clock.Get());
    restarted(9, 1, line);
    EXPECT_EQ(Lines(folder / "20260307-2.txt").size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder / "20260307-3.txt"));

    // The named bound, with what the kernel properties give (log_maxfilesize 0).
    const std::filesystem::path other = m_folder / "default";
    Folder byDefault({other, 0, 0, true, false}, clock.Get());
    const std::string megabyte(1024 * 1024, 'm');
    const auto parts = static_cast<int>(kLogFileRollOverSize / megabyte.size());
    for (int i = 0; i < parts + 1; ++i)
        byDefault(i, 1, megabyte);
    const std::uint64_t first = std::filesystem::file_size(other / "20260307.txt");
    EXPECT_GE(first, kLogFileRollOverSize);
    EXPECT_LT(first, kLogFileRollOverSize + megabyte.size() + 64);
    EXPECT_EQ(Lines(other / "20260307-1.txt").size(), 1u);
}

// What the outputs get is text: bytes that are no UTF-8 escaped, a message
// past the limit cut with its length noted.
TEST_F(LoggerTest, OutputsGetValidTextOfBoundedLength)
{
    CLoggerImpl* logger = MakeLogger();
    std::vector<std::string> got;
    logger->AddSink([&](std::int32_t, std::int32_t, const std::string& text) { got.push_back(text); });
    logger->Log(3, "MICRO_DIG: Send Command Failed with timeout on string '\xF0}'!");
    logger->Log(3, "'\xFF'");
    const std::string huge(1'000'000, 'x');
    logger->Log(2, huge.c_str());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "MICRO_DIG: Send Command Failed with timeout on string '\\xF0}'!");
    EXPECT_EQ(got[1], "'\\xFF'");
    EXPECT_EQ(got[2], std::string(tqc::kLogMessageLimit, 'x') + "... (1000000 bytes in all)");
}

TEST_F(LoggerTest, QuotaDeletesTheOldestFilesButNeverTheCurrentOne)
{
    const std::filesystem::path folder = m_folder.MakeFolder("log");
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto make = [&](const char* name, std::size_t size, int ageHours) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path) << std::string(size, 'x');
        std::filesystem::last_write_time(path, now - std::chrono::hours(ageHours));
        return path;
    };
    const auto oldest = make("a.txt", 400, 5);
    const auto older = make("b.txt", 400, 4);
    const auto old = make("c.txt", 400, 3);
    const auto current = make("d.txt", 400, 2);
    const auto newer = make("e.txt", 4000, 1);
    const auto other = make("notes.md", 4000, 9);

    Folder::CheckQuota(folder, current, 800);
    EXPECT_FALSE(std::filesystem::exists(oldest));
    EXPECT_FALSE(std::filesystem::exists(older));
    EXPECT_TRUE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(current));
    EXPECT_TRUE(std::filesystem::exists(newer));
    EXPECT_TRUE(std::filesystem::exists(other));

    Folder::CheckQuota(folder, current, 1);
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(current));
}

// A run that logs 40 MB with the default quota (10 MB, under the roll-over
// size): the quota is held to two roll-over files, and what the log is read
// for stays: the earlier day's file, the day's earlier lines and the run's
// start in the day's file, and the file of the run's first error; the run's
// middle goes.
TEST_F(LoggerTest, TheQuotaKeepsTheStartTheFirstErrorAndTheEarlierDaysOfALongRun)
{
    TestClock clock;
    const std::filesystem::path folder = m_folder.MakeFolder("log");
    const auto written = std::filesystem::file_time_type::clock::now();
    std::ofstream(folder / "20260306.txt") << "2026-Mar-06 23:00:00: the day before\n";
    std::filesystem::last_write_time(folder / "20260306.txt", written - std::chrono::hours(10));
    std::ofstream(folder / "20260307.txt") << "2026-Mar-07 08:00:00: an earlier run of the day\n";
    std::filesystem::last_write_time(folder / "20260307.txt", written - std::chrono::hours(1));
    const Folder::QuotaRunner now = [](std::function<void()> check) { check(); };
    Folder logger({folder, 10000000, 0, true, false}, clock.Get(), now);
    EXPECT_EQ(logger.QuotaInForce(), 2 * kLogFileRollOverSize);
    logger(1, MESSAGE_LEVEL_MESSAGE, "the run starts");
    const std::string megabyte(1024 * 1024, 'm');
    for (int i = 0; i < 40; ++i) {
        logger(i + 2, MESSAGE_LEVEL_MESSAGE, megabyte);
        if (i == 20)
            logger(100, MESSAGE_LEVEL_ERROR, "the first error");
    }
    EXPECT_EQ(Lines(folder / "20260306.txt"), std::vector<std::string>{"2026-Mar-06 23:00:00: the day before"});
    const std::vector<std::string> start = Lines(folder / "20260307.txt");
    ASSERT_GE(start.size(), 2u);
    EXPECT_EQ(start[0], "2026-Mar-07 08:00:00: an earlier run of the day");
    EXPECT_TRUE(IsLogLine(start[1], "the run starts")) << start[1];
    const std::string errors = ReadFile(folder / "20260307-1.txt");
    EXPECT_NE(errors.find(": the first error\n"), std::string::npos);
    std::uint64_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        total += entry.file_size();
    // The kept files, the quota and the current file at the most.
    EXPECT_LE(total, 5 * kLogFileRollOverSize);

    // Longer still: the middle parts go, the kept ones stay.
    for (int i = 0; i < 80; ++i)
        logger(i + 200, MESSAGE_LEVEL_MESSAGE, megabyte);
    EXPECT_TRUE(std::filesystem::exists(folder / "20260306.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "20260307.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "20260307-1.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "20260307-2.txt"));
    total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        total += entry.file_size();
    EXPECT_LE(total, 5 * kLogFileRollOverSize + 2 * megabyte.size());
}

// Two runs of 40 MB each on one day, of two processes that share the log
// folder (two loggers, each with its own state), the second beginning while
// the first goes on: yesterday's file, the day's first file and each run's
// start and first-error files stay; the middles go.
TEST_F(LoggerTest, TheQuotaKeepsEveryRunsStartAndFirstErrorOfTheProcessesSharingTheFolder)
{
    TestClock clock;
    const std::filesystem::path folder = m_folder.MakeFolder("log");
    std::ofstream(folder / "20260306.txt") << "2026-Mar-06 23:00:00: the day before\n";
    std::filesystem::last_write_time(folder / "20260306.txt",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(10));
    const Folder::QuotaRunner now = [](std::function<void()> check) { check(); };
    Folder first({folder, 10000000, 0, true, false}, clock.Get(), now);
    Folder second({folder, 10000000, 0, true, false}, clock.Get(), now);
    const std::string megabyte(1024 * 1024, 'm');
    // The file a line goes to, asked just before the line.
    const std::filesystem::path firstStart = first.CurrentFile(clock.Get()());
    first(1, MESSAGE_LEVEL_MESSAGE, "the first run starts");
    std::filesystem::path firstError, secondStart, secondError;
    ASSERT_FALSE(firstStart.empty());
    for (int i = 0; i < 40; ++i) {
        first(i + 2, MESSAGE_LEVEL_MESSAGE, megabyte);
        if (i == 5) {
            firstError = first.CurrentFile(clock.Get()());
            first(100, MESSAGE_LEVEL_ERROR, "the first run's first error");
        }
    }
    secondStart = second.CurrentFile(clock.Get()());
    second(1, MESSAGE_LEVEL_MESSAGE, "the second run starts");
    for (int i = 0; i < 40; ++i) {
        second(i + 2, MESSAGE_LEVEL_MESSAGE, megabyte);
        first(i + 200, MESSAGE_LEVEL_MESSAGE, "the first run goes on");
        if (i == 30) {
            secondError = second.CurrentFile(clock.Get()());
            second(100, MESSAGE_LEVEL_ERROR, "the second run's first error");
        }
    }
    EXPECT_EQ(Lines(folder / "20260306.txt"), std::vector<std::string>{"2026-Mar-06 23:00:00: the day before"});
    EXPECT_EQ(firstStart, folder / "20260307.txt");
    const struct {
        const char* what;
        std::filesystem::path file;
        const char* line;
    } kept[] = {
        {"the day's first file and the first run's start", firstStart, ": the first run starts\n"},
        {"the first run's first error", firstError, ": the first run's first error\n"},
        {"the second run's start", secondStart, ": the second run starts\n"},
        {"the second run's first error", secondError, ": the second run's first error\n"},
    };
    for (const auto& file : kept) {
        ASSERT_TRUE(std::filesystem::exists(file.file)) << file.what << ": " << file.file;
        EXPECT_NE(ReadFile(file.file).find(file.line), std::string::npos) << file.what;
    }
    EXPECT_NE(secondStart, firstStart);
    // The middles went: what stays is the kept files, the quota and the current file at the most.
    std::uint64_t total = 0;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".txt") {
            total += entry.file_size();
            ++files;
        }
    EXPECT_LE(total, 7 * kLogFileRollOverSize);
    EXPECT_LT(files, 10);
}

TEST_F(LoggerTest, QuotaCheckRunsOnEveryNewFileUnlessTheQuotaIsZero)
{
    TestClock clock;
    std::vector<std::function<void()>> checks;
    const Folder::QuotaRunner record = [&](std::function<void()> check) { checks.push_back(std::move(check)); };
    Folder limited({m_folder / "log", 100, 0, true, false}, clock.Get(), record);
    limited(1, 1, "one");
    limited(2, 1, "two");
    *clock.now = time_from_string("2026-03-08 00:00:00");
    limited(3, 1, "three");
    EXPECT_EQ(checks.size(), 2u);

    Folder unlimited({m_folder / "log0", 0, 0, true, false}, clock.Get(), record);
    unlimited(1, 1, "one");
    EXPECT_EQ(checks.size(), 2u);
}

// The check runs the kernel library's code: it has ended when the logger has,
// so that nothing of it runs on once the library may be unloaded.
TEST_F(LoggerTest, TheLastCopyOfAFolderLoggerWaitsForItsQuotaCheck)
{
    const std::filesystem::path folder = m_folder.MakeFolder("log");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    constexpr int kOldFiles = 2000;
    for (int i = 0; i < kOldFiles; ++i) {
        const std::filesystem::path path = folder / ("old" + std::to_string(i) + ".txt");
        std::ofstream(path) << "xx";
        std::filesystem::last_write_time(path, old);
    }
    {
        // Files of a byte: the quota in force, two of them, is below the old files'.
        Folder::Settings settings{folder, 1, 0, true, false};
        settings.rollOverSize = 1;
        Folder logger(settings);
        const Folder copy = logger;
        copy(1, 1, "one");
    }
    std::size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left += entry.path().filename().string().starts_with("old");
    EXPECT_EQ(left, 0u);
}

TEST_F(LoggerTest, HandsEveryTextToEveryOutputInOrder)
{
    CLoggerImpl* logger = MakeLogger();
    std::vector<std::string> seen;
    EXPECT_EQ(logger->AddSink([&](std::int32_t id, std::int32_t level, const std::string& text) {
        seen.push_back("a" + std::to_string(id) + std::to_string(level) + text);
    }),
              1);
    const std::int32_t throwing = logger->AddSink([](std::int32_t, std::int32_t, const std::string&) {
        throw std::runtime_error("output failure");
    });
    logger->AddSink([&](std::int32_t, std::int32_t, const std::string& text) { seen.push_back("c" + text); });

    EXPECT_EQ(logger->Log(2, "x"), 1);
    logger->Log(1, 0, "y");
    logger->RemoveSink(throwing);
    EXPECT_EQ(logger->Log(3, "z"), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"a12x", "a10y", "a23z", "cz"}));

    logger->SetLogLevel(4);
    EXPECT_EQ(logger->GetLogLevel(), 4);
}

TEST_F(LoggerTest, DefaultPropertiesWriteDatedFilesUnderTheKernelFolder)
{
    testing::FakeKernelServices& properties = Properties();
    CLoggerImpl* logger = MakeLogger();
    const auto before = boost::posix_time::second_clock::local_time().date();
    logger->Configure(properties, m_folder.Path());
    logger->Log(1, "The Qevra kernel has been initialized");
    const auto after = boost::posix_time::second_clock::local_time().date();

    bool found = false;
    for (const auto date : {before, after}) {
        const std::string name = boost::gregorian::to_iso_string(date) + ".txt";
        const std::filesystem::path file = std::filesystem::path(m_folder.Path()) / "log" / name;
        if (std::filesystem::exists(file)) {
            found = true;
            EXPECT_NE(ReadFile(file).find(": The Qevra kernel has been initialized\n"), std::string::npos);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "qev_kernel_log.txt"));
}

TEST_F(LoggerTest, SingleFileOnlyWhenAskedAndTruncatedWithoutAppend)
{
    testing::FakeKernelServices& properties = Properties();
    properties.SetPropertyBool("kernel", "log_folder", false);
    properties.SetPropertyBool("kernel", "log_file", true);
    // Stored with another type than the defined one, as a settings file may hold it.
    properties.RemoveProperty("kernel", "log_append");
    properties.SetPropertyString("kernel", "log_append", "0");
    const std::string file = m_folder.Write("qev_kernel_log.txt", "old content\n");
    CLoggerImpl* logger = MakeLogger();
    logger->Configure(properties, m_folder.Path());
    logger->Log(1, "hello");
    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(IsLogLine(lines[0], "Qevra started")) << lines[0];
    EXPECT_TRUE(IsLogLine(lines[1], "hello")) << lines[1];
    EXPECT_FALSE(std::filesystem::exists(m_folder / "log"));
}

TEST_F(LoggerTest, DisabledLoggingHasNoOutputs)
{
    testing::FakeKernelServices& properties = Properties();
    properties.SetPropertyBool("kernel", "log_enabled", false);
    properties.SetPropertyBool("kernel", "log_file", true);
    CLoggerImpl* logger = MakeLogger();
    logger->Configure(properties, m_folder.Path());
    EXPECT_FALSE(logger->IsEnabled());
    logger->Log(1, "dropped");
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
}

TEST_F(LoggerTest, ConcurrentWritersProduceIntactLines)
{
    CLoggerImpl* logger = MakeLogger();
    const std::filesystem::path folder = m_folder / "log";
    logger->AddSink(Folder({folder, 0, 0, true, false}));
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                logger->Log(1, ("writer " + std::to_string(t) + " line " + std::to_string(i) + " end").c_str());
        });
    for (std::thread& thread : threads)
        thread.join();
    std::size_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        for (const std::string& line : Lines(entry.path())) {
            const std::size_t text = line.find(": writer ");
            EXPECT_TRUE(text != std::string::npos && IsLogLine(line, line.substr(text + 2)) &&
                        line.compare(line.size() - 4, 4, " end") == 0)
                << line;
            ++total;
        }
    EXPECT_EQ(total, static_cast<std::size_t>(kThreads * kLines));
}

}  // namespace logger_impl_test
}  // namespace Qev
