// The files a program reads at its start, each replaced by a FIFO of its
// name: the kernel's and the catalogs' properties, the device map, the
// catalog list and a description cache in a kernel folder of the test's own,
// and the programs' message catalogs in the folder they start in. Each FIFO
// is passed over, never waited on (no writer ever opens it), and said; the
// program starts and runs its patch (or answers its --help) as without the
// file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "sdk/testing/catalog_kernel.h"

namespace start_files_process_test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

const std::string kPatch = std::string(QEV_CONSOLE_TEST_DATA) + "/generator.qevx";

// The program that reads the file, where the file lies, its name, and what
// the program says of it (a part of the text, "{}" standing for the FIFO's
// path).
enum class Program { Console, Query };
enum class Place { KernelFolder, WorkingFolder };

struct StartFile {
    const char* what;
    Program program;
    Place place;
    const char* name;
    const char* said;
};

const StartFile kFiles[] = {
    {"the kernel properties", Program::Console, Place::KernelFolder, "kernel_properties.qevl",
     "The properties file \"{}\" is passed over: it is not a regular file (a FIFO, a device or a socket)"},
    {"the catalog properties", Program::Console, Place::KernelFolder, "catalog_properties.qevl",
     "The properties file \"{}\" is passed over: it is not a regular file (a FIFO, a device or a socket)"},
    {"the device map", Program::Console, Place::KernelFolder, "device_map.qevl",
     "The device map \"{}\" is passed over: it is not a regular file (a FIFO, a device or a socket)"},
    {"the catalog list", Program::Console, Place::KernelFolder, "Catalogs/catalogs.qevl",
     "the catalog list \"{}\" is passed over: it is not a regular file (a FIFO, a device or a socket)"},
    // The catalog of a cache that no module of the folder writes again is
    // lost to the run, said; a patch that needs none of its classes runs.
    {"a description cache", Program::Console, Place::KernelFolder, "Catalogs/sdk_example_c.qevc",
     "Error loading user catalog \"sdk_example\" (described in file \"sdk_example_c.qevc\") due to the "
     "following exception: it is no regular file"},
    {"the console's English messages", Program::Console, Place::WorkingFolder, "qev_console_messages.en",
     "The message catalog \"{}\" is passed over: it is not a regular file (a FIFO, a device or a socket)"},
    {"the console's Italian messages", Program::Console, Place::WorkingFolder, "qev_console_messages.it",
     "The message catalog \"{}\" is passed over: it is not a regular file (a FIFO, a device or a socket)"},
    {"the query tool's English messages", Program::Query, Place::WorkingFolder, "qev_query_messages.en",
     "The message catalog \"{}\" is passed over: it is not a regular file (a FIFO, a device or a socket)"},
};

// The text with "{}" standing for the path.
std::string Said(const std::string& said, const std::string& path)
{
    const std::size_t at = said.find("{}");
    return at == std::string::npos ? said : said.substr(0, at) + path + said.substr(at + 2);
}

void PrintTo(const StartFile& file, std::ostream* out) { *out << file.what; }

// The file of the name set aside and a FIFO in its place for the life of
// the object; the file comes back after.
class FifoInPlace {
public:
    explicit FifoInPlace(fs::path path) : m_path(std::move(path)), m_aside(m_path.string() + ".aside")
    {
        std::error_code error;
        m_had = fs::exists(fs::symlink_status(m_path, error));
        if (m_had)
            fs::rename(m_path, m_aside);
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
    }
    ~FifoInPlace()
    {
        std::error_code error;
        fs::remove(m_path, error);
        if (m_had)
            fs::rename(m_aside, m_path, error);
    }
    FifoInPlace(const FifoInPlace&) = delete;
    FifoInPlace& operator=(const FifoInPlace&) = delete;

    bool Made() const { return m_made; }

private:
    fs::path m_path;
    fs::path m_aside;
    bool m_had = false;
    bool m_made = false;
};

// The program's status once it ended, or -1 when it was still running after
// the limit (it is killed then).
int WaitAtMost(TestProcess& process, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!process.HasEnded()) {
        if (std::chrono::steady_clock::now() > end) {
            process.Signal(SIGKILL);
            process.Wait();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return process.Wait();
}

// The working folder of the process to come, for the life of the object.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : m_before(fs::current_path()) { fs::current_path(folder); }
    ~InFolder()
    {
        std::error_code error;
        fs::current_path(m_before, error);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path m_before;
};

class StartFileAsFifo : public ::testing::TestWithParam<StartFile> {};

TEST_P(StartFileAsFifo, IsPassedOverAndSaidAndTheProgramStarts)
{
    const StartFile& file = GetParam();
    // The kernel folder of the test's own, its catalogs registered (the
    // catalog list and the caches written) before the FIFO takes a place.
    const std::string kernel = Qev::testing::ConsoleKernelLibrary();
    const fs::path kernelFolder = fs::path(kernel).parent_path();
    const TestFolder working;
    const fs::path path = (file.place == Place::KernelFolder ? kernelFolder : fs::path(working.Path())) / file.name;
    if (file.place == Place::KernelFolder) {
        ASSERT_TRUE(fs::exists(path.parent_path())) << path;
    }
    const FifoInPlace fifo(path);
    ASSERT_TRUE(fifo.Made()) << path;
    std::vector<std::string> arguments;
    if (file.program == Program::Console)
        arguments = {QEV_CONSOLE,     "--kernel=" + kernel, kPatch, "--nowindow", "--console-log",
                     "--num-repetitions", "1",              "--max-execution-time", "1"};
    else
        arguments = {QEV_QUERY, "--help"};
    if (std::string(file.name).ends_with(".it"))
        arguments.emplace_back("--it");
    const InFolder in(working.Path());
    TestProcess run(arguments, working / "run.out", working / "run.err");
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(WaitAtMost(run, std::chrono::seconds(120)), 0) << run.Err();
    const std::string told = run.Out() + run.Err();
    EXPECT_THAT(told, HasSubstr(Said(file.said, path.string()))) << told;
    if (file.program == Program::Console)
        EXPECT_THAT(run.Out(), HasSubstr("The Qevra kernel has been initialized"));
    else
        EXPECT_THAT(run.Out(), HasSubstr("--type arg"));
}

INSTANTIATE_TEST_SUITE_P(Files, StartFileAsFifo, ::testing::ValuesIn(kFiles));

}  // namespace start_files_process_test
