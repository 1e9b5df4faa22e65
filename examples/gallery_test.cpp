// The example gallery as its user runs it: each patch that the tree keeps is
// the one its program writes through the kernel, and a copy run by QevConsole
// writes beside itself what the example's line in examples/README.md says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_math/scalar/fir_design.h"
#include "catalogs/base_math/scalar/fir_filter.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev::testing;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

// A matrix text file as the matrix file writer leaves it: "RxC" on the first
// line, then the items row by row.
struct MatrixText {
    int rows = 0;
    int columns = 0;
    std::vector<double> items;
};

MatrixText ParsedMatrix(const std::string& text)
{
    MatrixText matrix;
    std::istringstream in(text);
    char times = 0;
    if (!(in >> matrix.rows >> times >> matrix.columns) || times != 'x')
        return {};
    for (double item = 0; in >> item;)
        matrix.items.push_back(item);
    return matrix;
}

// The entries of a kernel log written to a console's standard output that
// report an error or a failure.
std::vector<std::string> LogErrorsIn(const std::string& out)
{
    static const std::regex stamp(R"(^\d{4}-\w{3}-\d{2} [0-9:.]+: )");
    static const std::regex error("error|fail", std::regex::icase);
    std::vector<std::string> errors;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, stamp) && std::regex_search(line, error))
            errors.push_back(line);
    return errors;
}

// The patch run twice by QevConsole with the kernel log on its standard
// output, and the log's errors.
std::vector<std::string> LogErrorsOfConsoleRun(const std::string& patch, const TestFolder& folder)
{
    ExpectRunsInConsole(QEV_CONSOLE, patch, folder, {"--console-log"});
    return LogErrorsIn(ReadAll(folder / "run.out"));
}

struct FileExample {
    const char* writer;
    const char* patch;
    const char* output;
    int rows;
    int columns;
    std::vector<double> reference;
    double tolerance;
};

void PrintTo(const FileExample& example, std::ostream* out) { *out << example.patch; }

// The brightened picture's histogram: column c of the ramp is the grey level
// 255 * c / 14 cut to an integer, doubled by the sum; 8 of the 64 pixels each.
std::vector<double> HistogramOfTheDoubledRamp()
{
    std::vector<double> bins(256, 0.0);
    for (int c = 0; c < 8; ++c)
        bins[static_cast<std::size_t>(2 * (255 * c / 14))] += 1.0 / 8;
    return bins;
}

// The column of the settled filter: the sine sin(2 pi n / 10) from sample 0
// through the FIR block's default low-pass (its taps as the block designs
// them). Every column starts at a sample of phase 0, so item i is
// sum_j h[j] sin(2 pi (i - j) / 10). The generator's table takes pi to ten
// digits, so the items agree within 1e-9, not to the last bit.
std::vector<double> FilteredSineCycle()
{
    using Qev::CFIRFilter;
    constexpr int kPeriod = 10;
    const Qev::math::FirDesign design =
        Qev::math::DesignFir(Qev::math::FirType::LowPass, CFIRFilter::kDefaultCutOff1, CFIRFilter::kDefaultCutOff2,
                             CFIRFilter::kDefaultTaps, Qev::math::FirWindow::Bartlett, true);
    std::vector<double> cycle(kPeriod, 0.0);
    for (int i = 0; i < kPeriod; ++i)
        for (std::size_t j = 0; j < design.taps.size(); ++j)
            cycle[static_cast<std::size_t>(i)] +=
                design.taps[j] * std::sin(2 * std::numbers::pi * (i - static_cast<int>(j)) / kPeriod);
    return cycle;
}

const FileExample kFileExamples[] = {
    {QEV_MAKE_MATH_SIGNAL_DEMO, "math_signal_demo.qevx", "math_signal_demo.txt", 10, 1, FilteredSineCycle(), 1e-9},
    // Status 0x92 (note on, channel 3), key 60, velocity 100, channel 3, type 1.
    {QEV_MAKE_MIDI_DEMO, "midi_demo.qevx", "midi_demo.txt", 1, 5, {146, 60, 100, 3, 1}, 0.0},
    {QEV_MAKE_IMAGE_HISTOGRAM_DEMO, "image_histogram_demo.qevx", "image_histogram_demo.txt", 1, 256,
     HistogramOfTheDoubledRamp(), 1e-12},
    // Item (j, i): the distance of point i, (0.5, 0.5), (3, 4) or (1, 1), to
    // the unit square's corner j, (0, 0), (1, 0), (0, 1) or (1, 1).
    {QEV_MAKE_POINTS_DISTANCE_DEMO, "points_distance_demo.qevx", "points_distance_demo.txt", 4, 3,
     {std::sqrt(0.5), 5, std::sqrt(2.0),  //
      std::sqrt(0.5), std::sqrt(20.0), 1,  //
      std::sqrt(0.5), std::sqrt(18.0), 1,  //
      std::sqrt(0.5), std::sqrt(13.0), 0},
     1e-12},
};

class FileGallery : public ::testing::TestWithParam<FileExample> {};

TEST_P(FileGallery, ThePatchWrittenThroughTheKernelIsTheExample)
{
    const TestFolder folder;
    WrittenLikeExample(GetParam().writer, std::string(QEV_EXAMPLES) + "/" + GetParam().patch, folder);
}

TEST_P(FileGallery, RunInQevConsoleItWritesItsReferenceBesideThePatch)
{
    const FileExample& example = GetParam();
    const TestFolder folder;
    const std::string patch = folder / example.patch;
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/" + example.patch, patch);
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::IsEmpty());
    const std::string text = ReadAll(folder / example.output);
    const MatrixText matrix = ParsedMatrix(text);
    ASSERT_EQ(matrix.rows, example.rows) << text;
    ASSERT_EQ(matrix.columns, example.columns) << text;
    ASSERT_EQ(matrix.items.size(), example.reference.size()) << text;
    for (std::size_t k = 0; k < matrix.items.size(); ++k)
        EXPECT_NEAR(matrix.items[k], example.reference[k], example.tolerance) << text << " item " << k;
}

// The log check sees a block's failure: the same patch writing into a folder
// that does not exist.
TEST(GalleryLog, AFileWriterThatCannotWriteLeavesItsErrorsInTheKernelLog)
{
    const TestFolder folder;
    const std::string patch = folder / "unwritable.qevx";
    std::string text = ReadAll(std::string(QEV_EXAMPLES) + "/midi_demo.qevx");
    const std::string file = "<Value>midi_demo.txt</Value>";
    ASSERT_NE(text.find(file), std::string::npos);
    text.replace(text.find(file), file.size(), "<Value>" + (std::filesystem::path(folder / "missing") / "midi_demo.txt").string() + "</Value>");
    std::ofstream(patch, std::ios::binary) << text;
    EXPECT_THAT(LogErrorsOfConsoleRun(patch, folder), ::testing::Contains(::testing::HasSubstr("Block file: error")));
}

// The strings example served by QevConsole and read through the server's test
// client: the joined text its last block computed.
TEST(ServedStringsExample, ReadThroughTheTestClientTheFinalStringIsTheJoinedText)
{
    const TestFolder folder;
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/strings_demo.qevx", folder / "strings_demo.qevx");
    const std::string port = std::to_string(Qev::remote::testing::FreeTcpPort());
    tqc::testing::TestProcess server({QEV_CONSOLE, "--rcf-server", "--nowindow", "--console-log", "--server-port", port,
                                      "--server-path", folder.Path()},
                                     folder / "server.out", folder / "server.err");
    ASSERT_TRUE(server.Started());
    std::string out;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        tqc::testing::TestProcess client({QEV_REMOTE_CLIENT, "--port", port, "connect", "strings_demo.qevx", "start",
                                          "watch", "join", "output", "0.5", "output", "join", "output", "stop"},
                                         folder / "client.out", folder / "client.err");
        if (client.Wait() == 0 || std::chrono::steady_clock::now() > limit)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // not listening yet
    }
    out = ReadAll(folder / "client.out");
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0) << ReadAll(folder / "server.err");
    EXPECT_THAT(out, ::testing::HasSubstr("join.output = \"alpha;beta;gamma21.50\"\n"))
        << ReadAll(folder / "client.err");
    EXPECT_THAT(LogErrorsIn(ReadAll(folder / "server.out")), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Examples, FileGallery, ::testing::ValuesIn(kFileExamples),
                         [](const auto& info) {
                             std::string name = std::filesystem::path(info.param.patch).stem().string();
                             std::erase(name, '_');
                             return name;
                         });

}  // namespace
