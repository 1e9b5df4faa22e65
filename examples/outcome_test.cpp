// What a run tells its user, through QevConsole as a script runs it: gallery
// examples with one file or value changed (and a few patches written by
// hand), each in a folder of its own.
//  - A block that reports an error after the start (a file that is missing,
//    a folder for a file, a disk that takes the file only in part) ends the
//    run with the run-error status, the block, its call and the file on the
//    error stream, once; a clean run ends 0 with nothing there.
//  - A failed Init or Check quotes the block's own reason, whatever the level
//    it posted it at, where the console said "it gave no reason".
//  - A stored item the load cannot keep is logged with the block, the item,
//    the reason and what is used instead; a patch whose every end is
//    excluded from the run ends with the run-error status and the inputs
//    that are not linked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "common/files/testing/small_disk.h"

namespace outcome_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using tqc::testing::Ended;
using tqc::testing::ReadAll;
using tqc::testing::RunToItsEnd;
using tqc::testing::TestFolder;

// The console's statuses: the run's blocks reported errors (-7), the patch
// did not run (-6), the patch could not be loaded (-2).
constexpr int kRunErrors = 249;
constexpr int kDidNotRun = 250;
constexpr int kNotLoaded = 254;

// How the console is started: as it is, or with files limited to 0 bytes
// (a disk that takes nothing more; its error stream goes through a pipe,
// which the limit does not touch).
enum class Start { Plain, NoFileSpace };

Ended RunConsole(const TestFolder& folder, const std::string& patch, Start start,
                 const std::vector<std::string>& environment)
{
    std::vector<std::string> console = {QEV_CONSOLE, patch,  "--nowindow", "--disable-esc", "--max-execution-time",
                                        "0.5",       "--console-log"};
    std::vector<std::string> command = console;
    if (start == Start::NoFileSpace) {
        command = {"/bin/bash", "-c",
                   "exec 3> >(cat >&2); (trap '' XFSZ; ulimit -f 0; exec \"$@\" 2>&3 >/dev/null); s=$?; "
                   "exec 3>&-; wait $!; exit $s",
                   "limited"};
        command.insert(command.end(), console.begin(), console.end());
    }
    return RunToItsEnd(command, folder / "console.out", folder / "console.err", environment);
}

std::string Example(const std::string& name) { return ReadAll(std::string(QEV_EXAMPLES) + "/" + name + ".qevx"); }

// The example's patch with the stored value of one parameter of the block
// labelled `label` changed from `from` to `to`.
std::string Changed(const std::string& name, const std::string& label, const std::string& parameter,
                    const std::string& from, const std::string& to)
{
    std::string patch = Example(name);
    const std::size_t block = patch.find("label=\"" + label + "\"");
    const std::size_t id = patch.find("id=\"" + parameter + "\"", block);
    const std::string value = "<Value>" + from + "</Value>";
    const std::size_t at = patch.find(value, id);
    EXPECT_NE(block, std::string::npos) << label;
    EXPECT_NE(id, std::string::npos) << parameter;
    EXPECT_LT(at - id, 400u) << name << ": " << label << "." << parameter << " does not hold " << from;
    if (at != std::string::npos)
        patch.replace(at, value.size(), "<Value>" + to + "</Value>");
    return patch;
}

// A patch written by hand: the blocks and links as the file keeps them.
std::string ByHand(const std::string& blocks, const std::string& links = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MainPatch version=\"6\">\n  <Patch>\n    <Blocks>\n" + blocks +
           "    </Blocks>\n    <Links>\n" + links + "    </Links>\n  </Patch>\n</MainPatch>\n";
}

std::string Link(const std::string& source, const std::string& output, const std::string& target,
                 const std::string& input)
{
    return "      <Link>\n        <Pin type=\"source\" block=\"" + source + "\" id=\"" + output +
           "\"/>\n        <Pin type=\"target\" block=\"" + target + "\" id=\"" + input +
           "\" target_type=\"input\"/>\n      </Link>\n";
}

const std::string kGenerator =
    "      <Block id=\"1\" catalog=\"kernel\" class-id=\"double_generator\" label=\"generator\"><Parameters>"
    "<Parameter catalog=\"kernel\" class-id=\"double\" id=\"value\"><Value>2.5</Value></Parameter>"
    "</Parameters></Block>\n";

// The generator times four, with the operation's stored value, the class of
// the scalar's parameter and its id as given.
std::string TimesFour(const std::string& operation, const std::string& scalarClass = "double",
                      const std::string& scalarId = "scalar_value")
{
    return "      <Block id=\"2\" catalog=\"kernel\" class-id=\"scalar_arith_op_double\" label=\"times_four\">"
           "<Parameters><Parameter catalog=\"kernel\" class-id=\"int\" id=\"op_type\"><Value>" +
           operation +
           "</Value></Parameter><Parameter catalog=\"kernel\" class-id=\"" + scalarClass + "\" id=\"" + scalarId +
           "\"><Value>4</Value></Parameter></Parameters></Block>\n";
}

// The README's example, whose subpatch "offset" holds one block more (as
// the file keeps it).
std::string DemoWithInSubpatch(const std::string& block)
{
    std::string patch = Example("demo");
    const std::size_t at = patch.find("          </Blocks>\n          <PatchPins/>");
    EXPECT_NE(at, std::string::npos);
    return patch.insert(at, block);
}

// One row of a table: the patch the user runs (written in `folder` as
// `file`), what is done to its folder first, how the console starts.
struct Row {
    const char* name;
    std::string file;
    std::function<std::string()> patch;
    std::function<void(const TestFolder&)> prepare = {};
    Start start = Start::Plain;
    std::vector<std::string> environment = {};
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }

Ended RunRow(const Row& row, const TestFolder& folder)
{
    if (row.prepare)
        row.prepare(folder);
    std::ofstream(folder / row.file, std::ios::binary) << row.patch();
    return RunConsole(folder, folder / row.file, row.start, row.environment);
}

// ---- Failures after the start ---------------------------------------------

struct FailureRow : Row {
    // The block as the error stream names it, its call and its text, where
    // "{f}" stands for the run's folder.
    std::string block;
    std::string text;
};

std::string InFolder(std::string text, const TestFolder& folder)
{
    for (std::size_t at = text.find("{f}"); at != std::string::npos; at = text.find("{f}"))
        text.replace(at, 3, folder.Path());
    return text;
}

class AfterTheStart : public ::testing::TestWithParam<FailureRow> {};

// The run ends with the run-error status; the error stream names the patch,
// the block with its call and the file with the system's reason, once.
TEST_P(AfterTheStart, EndsWithTheRunErrorStatusNamingTheBlockAndTheFile)
{
    const FailureRow& row = GetParam();
    const TestFolder folder;
    const Ended run = RunRow(row, folder);
    EXPECT_EQ(run.status, kRunErrors) << run.err;
    const std::string said = "The patch " + folder / row.file + " ran with errors: " + row.block;
    EXPECT_THAT(run.err, HasSubstr(said + " reported an error in " + InFolder(row.text, folder)));
    // Once for the block.
    std::size_t count = 0;
    for (std::size_t at = run.err.find(row.block); at != std::string::npos; at = run.err.find(row.block, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << run.err;
}

const auto kCopy = [](const char* name) { return [name] { return Example(name); }; };

INSTANTIATE_TEST_SUITE_P(
    RunOutcome, AfterTheStart,
    ::testing::Values(
        FailureRow{{"C3dReaderWithoutItsFile", "mocap_demo.qevx", kCopy("mocap_demo")},
                   "the block \"reader\" (Varlo, QualisysC3DReader)",
                   "Execute: Can't open this file! \"{f}/mocap_demo.c3d\": No such file or directory"},
        FailureRow{{"AiffReaderWithoutItsFile", "aiff_demo.qevx", kCopy("aiff_demo")},
                   "the block \"reader\" (base, aiffreader)",
                   "Init: The AIFF file cannot be read: \"{f}/aiff_demo.aiff\": No such file or directory"},
        FailureRow{{"AudioFileReaderWithoutItsFile", "media_reader_demo.qevx", kCopy("media_reader_demo")},
                   "the block \"reader\" (system, audio_file_reader_mmstream)",
                   "Init: Error opening file: \"{f}/audio_demo.wav\": No such file or directory"},
        FailureRow{{"VideoFileReaderWithoutItsFile", "video_reader_demo.qevx", kCopy("video_reader_demo")},
                   "the block \"movie\" (system, video-file-reader_ver_2)",
                   "Init: Error opening file: \"{f}/video_reader_demo.mkv\": No such file or directory"},
        FailureRow{{"MediaFileWriterGivenAFolder", "media_writer_demo.qevx", kCopy("media_writer_demo"),
                    [](const TestFolder& folder) { fs::create_directory(folder / "media_writer_demo.mp4"); }},
                   "the block \"recorder\" (base, media_file_writer)",
                   "Execute: Unable to open file: \"{f}/media_writer_demo.mp4\" is a folder, not a file"},
        FailureRow{{"PngIntoAMissingFolder", "imaging_demo.qevx",
                    [] { return Changed("imaging_demo", "png", "path", "imaging_demo.png", "gone/imaging_demo.png"); }},
                   "the block \"png\" (base, write_image)",
                   "Execute: Failed to save FreeImage bitmap to file {f}/gone/imaging_demo.png: the folder "
                   "\"{f}/gone\" does not exist"},
        FailureRow{{"PngOntoAFullDisk", "imaging_demo.qevx", kCopy("imaging_demo"), {}, Start::NoFileSpace},
                   "the block \"png\" (base, write_image)",
                   "Execute: Failed to save FreeImage bitmap to file {f}/imaging_demo.png: \"{f}/imaging_demo.png\" "
                   "is too large"},
        FailureRow{{"RecordingTheDiskRefuses", "audio_demo.qevx", kCopy("audio_demo"), {}, Start::NoFileSpace},
                   "the block \"recorder\" (base, audiosave)",
                   "Execute: Failed to write file {f}/audio_demo.wav: File too large"},
        // Inside a subpatch: the inner block, named with its subpatch.
        FailureRow{{"C3dReaderWithoutItsFileInsideTheSubpatch", "demo.qevx",
                    [] {
                        return DemoWithInSubpatch(
                            "            <Block id=\"301\" catalog=\"Varlo\" class-id=\"QualisysC3DReader\" "
                            "label=\"reader\"><Parameters><Parameter catalog=\"kernel\" class-id=\"string\" "
                            "id=\"file_name\"><Value>/nonexistent/gone.c3d</Value></Parameter></Parameters></Block>\n");
                    }},
                   "the block \"reader\" (Varlo, QualisysC3DReader) in the subpatch \"offset\"",
                   "Execute: Can't open this file! \"/nonexistent/gone.c3d\": No such file or directory"}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

// A JPEG 2000 picture (both its forms) onto a full disk of its own: the
// encoder, which writes the rest again whatever a short write said, comes
// back, and the run ends within its time with the run-error status and the
// reason; the earlier file stays, nothing is left beside it.
TEST(RunOutcome, JpegTwoThousandOntoAFullDiskEndsWithTheRunErrorStatusAndTheReason)
{
    for (const char* name : {"imaging_demo.j2k", "imaging_demo.jp2"}) {
        SCOPED_TRACE(name);
        const TestFolder folder;
        const tqc::testing::SmallDisk disk(folder / "disk", 64 * 1024);
        if (disk.Path().empty())
            GTEST_SKIP() << disk.Reason();
        const std::string earlier(4096, 'e');
        std::ofstream(disk / name, std::ios::binary) << earlier;
        disk.Fill();
        const Row row{"full", "imaging_demo.qevx",
                      [name] { return Changed("imaging_demo", "png", "path", "imaging_demo.png", "disk/" + std::string(name)); }};
        const auto begun = std::chrono::steady_clock::now();
        const Ended run = RunRow(row, folder);
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
        EXPECT_EQ(run.status, kRunErrors) << run.err;
        EXPECT_THAT(run.err, HasSubstr("the block \"png\" (base, write_image) reported an error in Execute: Failed to "
                                       "save FreeImage bitmap to file " +
                                       disk / name + ": the disk that holds the folder \"" + disk.Path() +
                                       "\" is full"));
        EXPECT_EQ(ReadAll(disk / name), earlier);
        std::vector<std::string> beside;
        for (const auto& entry : fs::directory_iterator(disk.Path()))
            if (entry.path().filename() != name && entry.path().filename() != "filler")
                beside.push_back(entry.path().filename().string());
        EXPECT_TRUE(beside.empty()) << ::testing::PrintToString(beside);
    }
}

// ---- Taken away while the patch runs ----------------------------------------

// A matrix file read again at every tick and written by a second block into
// a folder of its own: what a case takes away once the first matrix is
// written (the run has started), as its user would.
std::string ReadAndWrite(const TestFolder& folder)
{
    const std::string tick =
        "      <Block id=\"1\" catalog=\"kernel\" class-id=\"bang_generator\" label=\"tick\"><Parameters>"
        "<Parameter catalog=\"kernel\" class-id=\"bool\" id=\"periodic\"><Value>1</Value></Parameter>"
        "<Parameter catalog=\"kernel\" class-id=\"time\" id=\"period\"><Value>500000</Value></Parameter>"
        "</Parameters></Block>\n";
    const std::string reader = "      <Block id=\"2\" catalog=\"base\" class-id=\"doublematrix_from_file\" "
                               "label=\"reader\"><Parameters><Parameter catalog=\"kernel\" class-id=\"string\" "
                               "id=\"filename\"><Value>" +
                               folder / "matrix.txt" + "</Value></Parameter></Parameters></Block>\n";
    const std::string writer = "      <Block id=\"3\" catalog=\"base\" class-id=\"doublematrix_to_file\" "
                               "label=\"writer\"><Parameters><Parameter catalog=\"kernel\" class-id=\"string\" "
                               "id=\"filename\"><Value>" +
                               folder / "out/copy.txt" + "</Value></Parameter></Parameters></Block>\n";
    const std::string reload = "      <Link>\n        <Pin type=\"source\" block=\"1\" id=\"bang\"/>\n        <Pin "
                               "type=\"target\" block=\"2\" id=\"reload\" target_type=\"parameter\"/>\n      </Link>\n";
    return ByHand(tick + reader + writer, reload + Link("2", "value", "3", "value"));
}

struct LossRow {
    const char* name;
    // Takes it away from the running console.
    std::function<void(const TestFolder&, pid_t)> takeAway;
    std::string block;
    std::string text;  // "{f}": the run's folder
};

std::ostream& operator<<(std::ostream& out, const LossRow& row) { return out << row.name; }

class TakenAwayWhileRunning : public ::testing::TestWithParam<LossRow> {};

// What the block reads or writes goes away after the start: the run ends
// when its time is up with the run-error status (no signal ends it), and the
// error stream names the block, its call, what went away and why, once.
TEST_P(TakenAwayWhileRunning, EndsWithTheRunErrorStatusNamingTheBlockWhatWentAwayAndWhy)
{
    const LossRow& row = GetParam();
    const TestFolder folder;
    std::ofstream(folder / "matrix.txt") << "1 2\n3 4\n";
    fs::create_directory(folder / "out");
    const std::string patch = folder / "losses.qevx";
    std::ofstream(patch, std::ios::binary) << ReadAndWrite(folder);
    // Its output streams go through pipes, which a file-size limit of the
    // console's does not touch, to processes that write them to the files.
    tqc::testing::TestProcess console({"/bin/bash", "-c", "exec \"$@\" > >(exec cat) 2> >(exec cat >&2)", "console",
                                       QEV_CONSOLE, patch, "--nowindow", "--disable-esc", "--max-execution-time", "3"},
                                      folder / "console.out", folder / "console.err");
    ASSERT_TRUE(console.Started());
    // Running: the first matrix is written.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(folder / "out/copy.txt") && !console.HasEnded() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(folder / "out/copy.txt")) << console.Err();
    row.takeAway(folder, console.Pid());
    const auto taken = std::chrono::steady_clock::now();
    const int status = console.Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - taken, std::chrono::seconds(3 + 2));
    EXPECT_EQ(status, kRunErrors) << console.Err();
    // What the pipe still holds reaches the file.
    const auto written = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (console.Err().find('\n') == std::string::npos && std::chrono::steady_clock::now() < written)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string err = console.Err();
    EXPECT_THAT(err, HasSubstr("The patch " + patch + " ran with errors: " + row.block + " reported an error in " +
                               InFolder(row.text, folder)));
    std::size_t count = 0;
    for (std::size_t at = err.find("ran with errors"); at != std::string::npos; at = err.find("ran with errors", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << err;
}

INSTANTIATE_TEST_SUITE_P(
    RunOutcome, TakenAwayWhileRunning,
    ::testing::Values(
        LossRow{"TheFileItReadsRemoved",
                [](const TestFolder& folder, pid_t) { fs::remove(folder / "matrix.txt"); },
                "the block \"reader\" (base, doublematrix_from_file)",
                "Execute: ReadMatrixFromFile: error opening file {f}/matrix.txt: No such file or directory"},
        LossRow{"TheFolderItWritesIntoRemoved",
                [](const TestFolder& folder, pid_t) { fs::remove_all(folder / "out"); },
                "the block \"writer\" (base, doublematrix_to_file)",
                "Execute: Failed to open file \"{f}/out/copy.txt\": No such file or directory"},
        LossRow{"ItsWritesRefusedByAFileSizeLimit",
                [](const TestFolder& folder, pid_t pid) {
                    // A new matrix to write, and, as a full disk refuses
                    // them, not one byte more of it.
                    std::ofstream(folder / "matrix.txt") << "5 6\n7 8\n";
                    const rlimit none{0, RLIM_INFINITY};
                    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &none, nullptr), 0) << std::strerror(errno);
                },
                "the block \"writer\" (base, doublematrix_to_file)",
                "Execute: Failed to open file \"{f}/out/copy.txt\": File too large"}),
    [](const ::testing::TestParamInfo<LossRow>& info) { return std::string(info.param.name); });

// The C3D example with its file ends 0, nothing on the error stream.
TEST(RunOutcome, ACleanRunEnds0WithNothingOnTheErrorStream)
{
    const TestFolder folder;
    fs::copy_file(std::string(QEV_EXAMPLES) + "/mocap_demo.c3d", folder / "mocap_demo.c3d");
    const Ended run = RunRow({"clean", "mocap_demo.qevx", kCopy("mocap_demo")}, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// ---- A failed Init or Check ------------------------------------------------

struct ReasonRow : Row {
    // The phase, the block and the reason it posted ("{f}": the folder).
    std::string said;
};

class FailedPhase : public ::testing::TestWithParam<ReasonRow> {};

TEST_P(FailedPhase, QuotesTheBlocksOwnReasonWhateverItsLevel)
{
    const ReasonRow& row = GetParam();
    const TestFolder folder;
    const Ended run = RunRow(row, folder);
    EXPECT_EQ(run.status, kDidNotRun) << run.err;
    EXPECT_THAT(run.err, HasSubstr("The patch " + folder / row.file + " did not run: " + InFolder(row.said, folder)));
    EXPECT_THAT(run.err, Not(HasSubstr("gave no reason")));
    // The log says the failed method once, after the block's own reason.
    std::size_t lines = 0;
    for (std::size_t at = run.out.find(": error in method "); at != std::string::npos;
         at = run.out.find(": error in method ", at + 1))
        ++lines;
    EXPECT_LE(lines, 1u) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    RunOutcome, FailedPhase,
    ::testing::Values(
        // A warning.
        ReasonRow{{"Standardize2WithoutItsTrainingFile", "standardize_demo.qevx", kCopy("standardize_demo")},
                  "Initialize failed: the block \"standardize\" (QevML, Standardize2) failed in Init: Cannot open "
                  "file {f}/standardize_demo_training.txt: No such file or directory"},
        // Debug messages.
        ReasonRow{{"KalmanCheckOfAMeasureOfAnotherSize", "kalman.qevx",
                   [] {
                       return ByHand("      <Block id=\"1\" catalog=\"kernel\" class-id=\"doublematrix_generator\" "
                                     "label=\"vector\"><Parameters><Parameter catalog=\"kernel\" "
                                     "class-id=\"double-matrix\" id=\"value\"><Value>1 2 3</Value>"
                                     "<InitInfo>3x1</InitInfo></Parameter></Parameters></Block>\n"
                                     "      <Block id=\"2\" catalog=\"base\" class-id=\"linear_kalman_filter\" "
                                     "label=\"kalman\"/>\n",
                                     Link("1", "output", "2", "input_measure_vector"));
                   }},
                  "Check failed: the block \"kalman\" (base, linear_kalman_filter) failed in Check: The size of the "
                  "input measure vector does not match with the size of the measure matrix."},
        ReasonRow{{"KdeBackgroundWithTooManySamples", "kde_background_demo.qevx",
                   [] {
                       return Changed("kde_background_demo", "subtraction", "background_model_samples", "10", "128");
                   }},
                  "Initialize failed: the block \"subtraction\" (base, background_subtraction_korvale) failed in "
                  "Init: Max value for background model samples is currently limited to 127"},
        ReasonRow{{"RecurrencePlotOfASeriesTooLong", "recurrence_plot_demo.qevx",
                   [] { return Changed("recurrence_plot_demo", "tone", "samples", "16", "30000"); }},
                  "Initialize failed: the block \"plot\" (QevGP, RecurrencePlot) failed in Init: "
                  "CKRRecurrencePlot::SetSize -- The size is too big. Cannot allocate memory."},
        // Errors of a device that is not there.
        ReasonRow{{"EpixBoardThatIsNotThere", "epix_demo.qevx", kCopy("epix_demo")},
                  "Initialize failed: the block \"grabber\" (epix, framegrabber) failed in Init: Device (epix, "
                  "Epix_board_device) not found"},
        ReasonRow{{"JoystickThatIsNotThere", "joystick.qevx",
                   [] {
                       return ByHand(
                           "      <Block id=\"1\" catalog=\"system\" class-id=\"Joystick\" label=\"stick\"/>\n");
                   }},
                  "Initialize failed: the block \"stick\" (system, Joystick) failed in Init: The specified device () "
                  "could not be opened. The following exception occurred: Device (system, joystick_device) not found"},
        // Inside the subpatch of the README's example: the subpatch's Init
        // fails with the inner block's call and reason.
        ReasonRow{{"JoystickThatIsNotThereInsideTheSubpatch", "demo.qevx",
                   [] {
                       return DemoWithInSubpatch(
                           "            <Block id=\"300\" catalog=\"system\" class-id=\"Joystick\" label=\"stick\"/>\n");
                   }},
                  "Initialize failed: the block \"offset\" (kernel, subpatch) failed in Init: the block \"stick\" "
                  "(system, Joystick) failed in Init: The specified device () could not be opened. The following "
                  "exception occurred: Device (system, joystick_device) not found"},
        ReasonRow{{"VideoInputOfADeviceNameNobodyMapped",
                   "video_capture_demo.qevx",
                   [] {
                       std::string patch = Example("video_capture_demo");
                       const std::size_t device = patch.find("id=\"device\"");
                       const std::size_t value = patch.find("<Value/>", device);
                       EXPECT_LT(value - device, 400u);
                       return patch.replace(value, 8, "<Value>nobody</Value>");
                   },
                   {},
                   Start::Plain,
                   {"QEV_V4L2_SIMULATED=1"}},
                  "Initialize failed: the block \"grabber\" (system, wdmvideo_input) failed in Init: The video device "
                  "\"nobody\" is mapped to no camera in the kernel's device map"}),
    [](const ::testing::TestParamInfo<ReasonRow>& info) { return std::string(info.param.name); });

// ---- What the load cannot keep ---------------------------------------------

struct LoadRow : Row {
    int status;
    // In the log; on the error stream (empty: nothing there).
    std::vector<std::string> logged;
    std::string err;
};

class Load : public ::testing::TestWithParam<LoadRow> {};

TEST_P(Load, NamesTheBlockTheItemAndTheReason)
{
    const LoadRow& row = GetParam();
    const TestFolder folder;
    const Ended run = RunRow(row, folder);
    EXPECT_EQ(run.status, row.status) << run.err;
    for (const std::string& line : row.logged)
        EXPECT_THAT(run.out, HasSubstr(line));
    if (row.err.empty())
        EXPECT_EQ(run.err, "");
    else
        EXPECT_THAT(run.err, HasSubstr(row.err));
}

INSTANTIATE_TEST_SUITE_P(
    RunOutcome, Load,
    ::testing::Values(
        LoadRow{{"ALinkToAnInputByItsName", "link.qevx",
                 [] { return ByHand(kGenerator + TimesFour("3"), Link("1", "output", "2", "Input")); }},
                0,
                {"A stored link cannot be established and is not kept: source 1:output -> target 2:Input: the block "
                 "\"times_four\" has no input \"Input\" (its inputs: \"input\").",
                 "The block \"times_four\" (kernel, scalar_arith_op_double) is excluded from execution: its required "
                 "input \"input\" is not linked."},
                ""},
        LoadRow{{"ALinkOfTwoDatatypes", "types.qevx",
                 [] {
                     return ByHand(kGenerator + "      <Block id=\"2\" catalog=\"base\" class-id=\"opencv_image_blur\" "
                                                "label=\"blur\"/>\n",
                                   Link("1", "output", "2", "InputImage"));
                 }},
                0,
                {"A stored link cannot be established and is not kept: source 1:output -> target 2:InputImage: the "
                 "source's datatype is (kernel, double), the target's (base, image), and the kernel does not link "
                 "them"},
                ""},
        LoadRow{{"AParameterTheBlockDoesNotHave", "parameter.qevx",
                 [] {
                     return ByHand(kGenerator + TimesFour("3", "double", "scalar"), Link("1", "output", "2", "input"));
                 }},
                0,
                {"The stored parameter \"scalar\" of block \"times_four\" is not one the block has, and its value "
                 "\"4\" is not kept; the block's parameters are \"op_type\", \"scalar_value\"."},
                ""},
        LoadRow{{"ADatatypeClassNoCatalogHas", "class.qevx",
                 [] { return ByHand(kGenerator + TimesFour("3", "doubl"), Link("1", "output", "2", "input")); }},
                kNotLoaded,
                {},
                "The stored parameter \"scalar_value\" of block \"times_four\" names the datatype class (kernel, "
                "doubl), which no loaded catalog has"},
        LoadRow{{"AValueOutsideItsDomain", "domain.qevx",
                 [] { return ByHand(kGenerator + TimesFour("42"), Link("1", "output", "2", "input")); }},
                0,
                {"The stored value of parameter \"op_type\" of block \"times_four\" lies outside its domain and is not "
                 "kept: \"42\"; \"0\" is used instead."},
                ""},
        LoadRow{{"AFractionForAnInteger", "integer.qevx",
                 [] { return ByHand(kGenerator + TimesFour("2.5"), Link("1", "output", "2", "input")); }},
                0,
                {"The stored value of parameter \"op_type\" of block \"times_four\" was refused and is not kept: "
                 "\"2.5\"; \"0\" is used instead."},
                ""},
        // The receiver listens on the port used instead, so the sender's
        // datagrams to the stored one are refused: an error of the run.
        LoadRow{{"AUdpPortPast65535", "udp_demo.qevx",
                 [] { return Changed("udp_demo", "recv", "UDP Port", "41177", "70000"); }},
                kRunErrors,
                {"The stored value of parameter \"UDP Port\" of block \"recv\" lies outside its domain and is not "
                 "kept: \"70000\"; \"80\" is used instead."},
                "the block \"send\" (system, client_upd) reported an error in Execute: UDP client: cannot send to: "
                "\"127.0.0.1\", port "},
        // A class id mistyped: the placeholder that keeps its place is
        // said on the error stream too; the rest of the patch runs.
        LoadRow{{"AClassIdMistyped", "typo.qevx",
                 [] {
                     return ByHand(kGenerator + "      <Block id=\"2\" catalog=\"kernel\" "
                                                "class-id=\"scalar_arith_op_doubel\" label=\"typo\"/>\n");
                 }},
                0,
                {},
                "the block \"typo\" (kernel, scalar_arith_op_doubel) cannot be made and does not run: a placeholder "
                "keeps its place"},
        // A patch file named with a byte of no UTF-8 sequence: the console's
        // own lines escape it as the log does.
        LoadRow{{"APatchNamedWithAByteOfNoUtf8Sequence", "bad\xff.qevx", [] { return ByHand(kGenerator); }},
                0,
                {"bad\\xFF.qevx loaded; assigned identifier"},
                ""},
        // A blur alone: its input is not linked, so nothing of the patch
        // runs to its end.
        LoadRow{{"ABlurOfANegativeNeighbourhood", "blur.qevx",
                 [] {
                     return ByHand("      <Block id=\"1\" catalog=\"base\" class-id=\"opencv_image_blur\" "
                                   "label=\"blur\"><Parameters><Parameter catalog=\"base\" class-id=\"size2d_int\" "
                                   "id=\"Neightborhood\"><Value>0xfdffffff03000000</Value></Parameter></Parameters>"
                                   "</Block>\n");
                 }},
                kRunErrors,
                {"the stored value \"0xfdffffff03000000\" of parameter \"Neightborhood\" is not kept (its sides must "
                 "be odd and positive); \"0x0300000003000000\" is used instead"},
                "the patch reported an error: Nothing of the patch runs to its end: every block that ends it is "
                "excluded from execution (\"blur\": its required input \"InputImage\" is not linked)."},
        // The VST example with one of the effect's two inputs linked.
        LoadRow{{"AnEffectWithOneOfItsTwoInputs", "vst_demo.qevx",
                 [] {
                     std::string patch = Example("vst_demo");
                     const std::size_t pin = patch.find("id=\"audio_input1\" target_type=\"input\"");
                     const std::size_t start = patch.rfind("<Link>", pin);
                     const std::size_t end = patch.find("</Link>", pin);
                     EXPECT_NE(pin, std::string::npos);
                     return patch.erase(start, end + 7 - start);
                 }},
                kRunErrors,
                {"The block \"gain\" (Steinberg, gain) is excluded from execution: its required input "
                 "\"audio_input1\" is not linked.",
                 "The block \"recorder\" (base, audiosave) is excluded from execution: its required input "
                 "\"input_audio_stream\" is fed by the excluded block \"gain\"."},
                "ran with errors: the patch reported an error: Nothing of the patch runs to its end: every block "
                "that ends it is excluded from execution (\"gain\": its required input \"audio_input1\" is not "
                "linked; \"recorder\": its required input \"input_audio_stream\" is fed by the excluded block "
                "\"gain\")."}),
    [](const ::testing::TestParamInfo<LoadRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace outcome_test
