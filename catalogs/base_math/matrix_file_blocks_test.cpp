// The matrix file writers and readers in the kernel library: the byte-exact
// file of the 2x3 example, the write-read round trip, the readers' size
// modes, reloads and failures, and the signal example patch that writes a
// matrix file from QevConsole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/testing/file_size_limit.h"
#include "common/files/test_process.h"
#include "qev/IMatrix.h"
#include "catalogs/base_math/math_test_matrices.h"
#include "sdk/testing/catalog_kernel.h"

namespace matrix_file_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

// The file a writer of the class makes from the matrix at its input.
template <class T>
std::string Written(const char* classID, const char* matrixClass, std::int32_t rows, std::int32_t columns,
                    const std::vector<T>& items, const TestFolder& folder)
{
    DrivenBlock writer(classID);
    const std::string path = folder / "written.txt";
    EXPECT_TRUE(writer.SetString("filename", path));
    IDatatype* input = writer.FeedMatrix("value", matrixClass, rows, columns);
    if (!items.empty())
        Fill(input, items);
    EXPECT_TRUE(writer.Start());
    EXPECT_TRUE(writer.Execute());
    EXPECT_THAT(writer.messages, IsEmpty());
    return ReadAll(path);
}

TEST(MatrixFileWriter, TheWorkedExamplesByteForByte)
{
    const TestFolder folder;
    EXPECT_EQ(Written<double>("doublematrix_to_file", "double-matrix", 2, 3, {1, 2.5, -3, 0, 0.25, 4}, folder),
              "2x3\r\n1 2.5 -3\r\n0 0.25 4\r\n");
    EXPECT_EQ(Written<double>("doublematrix_to_file", "double-matrix", 0, 0, {}, folder), "0x0\r\n");
    EXPECT_EQ(Written<int>("intmatrix_to_file", "int-matrix", 1, 2, {-7, 12}, folder), "1x2\r\n-7 12\r\n");
    EXPECT_EQ(Written<double>("doublematrix_to_file", "double-matrix", 1, 3, {0.1, NAN, -INFINITY}, folder),
              "1x3\r\n0.10000000000000001 nan -inf\r\n");
}

TEST(MatrixFileWriter, AFileThatCannotBeOpenedIsNamedOnceAndAnEmptyNameWritesNothing)
{
    const TestFolder folder;
    DrivenBlock writer("doublematrix_to_file");
    const std::string given = folder / "no/such/../such/folder//m.txt";
    ASSERT_TRUE(writer.SetString("filename", given));
    writer.FeedMatrix("value", "double-matrix", 1, 1);
    ASSERT_TRUE(writer.Start());
    // Every write fails; the error is said once, with the file as given and
    // as resolved, and the reason.
    for (int i = 0; i < 3; ++i)
        writer.Execute();
    EXPECT_THAT(writer.messages,
                ::testing::ElementsAre("3: Failed to open file \"" + given + "\" (resolved: \"" +
                                       std::string(folder / "no/such/folder/m.txt") +
                                       "\"): No such file or directory\n"));
    // Changed while running, the name counts from the next input.
    writer.messages.clear();
    ASSERT_TRUE(writer.SetString("filename", ""));
    EXPECT_TRUE(writer.Execute());
    EXPECT_THAT(writer.messages, IsEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// Each matrix replaces the file whole: a disk that refuses the next one (the
// process's file size limit) leaves the one written before, and nothing
// beside it.
TEST(MatrixFileWriter, AMatrixTheDiskRefusesLeavesTheOneWrittenBefore)
{
    const TestFolder folder;
    DrivenBlock writer("intmatrix_to_file");
    ASSERT_TRUE(writer.SetString("filename", folder / "m.txt"));
    IDatatype* input = writer.FeedMatrix("value", "int-matrix", 1, 1);
    ASSERT_TRUE(writer.Start());
    Fill<int>(input, {7});
    ASSERT_TRUE(writer.Execute());
    input->Done();
    input->Init(MatrixInitInfo("int-matrix", 40, 40).get());
    Fill<int>(input, std::vector<int>(1600, 123456));
    writer.messages.clear();
    {
        const tqc::testing::FileSizeLimit limit(1024);
        EXPECT_TRUE(writer.Execute());
    }
    // Told as the block's error, with the file and the system's reason.
    ASSERT_EQ(writer.messages.size(), 1u);
    EXPECT_THAT(writer.messages[0], ::testing::HasSubstr(std::string(folder / "m.txt")));
    EXPECT_THAT(writer.messages[0], ::testing::HasSubstr("File too large"));
    EXPECT_EQ(ReadAll(folder / "m.txt"), "1x1\r\n7\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// A matrix re-initialised upstream to another size is written with its own
// size, so that the file reads back.
TEST(MatrixFileWriter, TheSizeLineIsTheSizeOfTheMatrixWritten)
{
    const TestFolder folder;
    DrivenBlock writer("intmatrix_to_file");
    ASSERT_TRUE(writer.SetString("filename", folder / "m.txt"));
    IDatatype* input = writer.FeedMatrix("value", "int-matrix", 1, 1);
    ASSERT_TRUE(writer.Start());
    input->Done();
    input->Init(MatrixInitInfo("int-matrix", 2, 2).get());
    Fill<int>(input, {1, 2, 3, 4});
    ASSERT_TRUE(writer.Execute());
    EXPECT_EQ(ReadAll(folder / "m.txt"), "2x2\r\n1 2\r\n3 4\r\n");
}

// ---- Readers ------------------------------------------------------------------------------

struct Reader {
    explicit Reader(const char* classID) : block(classID) {}
    DrivenBlock block;
    IDatatype* Output() const { return block.Output("value"); }
};

TEST(MatrixFileReader, AutoModeSizesTheOutputAtInitAndFillsItAtTheFirstActivation)
{
    const TestFolder folder;
    const std::string path = folder.Write("m.txt", "2x3\r\n1 2.5 -3\r\n0 0.25 4\r\n");
    DrivenBlock reader("doublematrix_from_file");
    ASSERT_TRUE(reader.SetString("filename", path));
    ASSERT_TRUE(reader.Start());
    IDatatype* output = reader.Output("value");
    EXPECT_EQ(MatrixOf<double>(output).GetRows(), 2);
    EXPECT_EQ(MatrixOf<double>(output).GetCols(), 3);
    EXPECT_THAT(Items<double>(output), ElementsAre(0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(reader.Execute());
    EXPECT_THAT(Items<double>(output), ElementsAre(1, 2.5, -3, 0, 0.25, 4));
    EXPECT_TRUE(reader.Renewed("value"));
    // Nothing pending: the next activation reads nothing.
    ASSERT_TRUE(reader.Execute());
    EXPECT_FALSE(reader.Renewed("value"));
    EXPECT_THAT(reader.messages, IsEmpty());
}

TEST(MatrixFileReader, AFileWrittenByTheWriterReadsBackEqual)
{
    const TestFolder folder;
    std::mt19937 random(41);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    std::uniform_int_distribution<int> integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    std::vector<double> doubles(7 * 5);
    for (double& d : doubles)
        d = real(random) * std::pow(10.0, integer(random) % 200);
    doubles[0] = 0.1;
    doubles[1] = -0.0;
    doubles[2] = 5e-324;
    std::vector<int> ints(4 * 9);
    for (int& i : ints)
        i = integer(random);
    ints[0] = std::numeric_limits<int>::min();
    const auto roundTrip = [&](const char* writerID, const char* readerID, const char* matrixClass, std::int32_t rows,
                               std::int32_t columns, const auto& items) {
        using T = typename std::decay_t<decltype(items)>::value_type;
        Written<T>(writerID, matrixClass, rows, columns, items, folder);
        DrivenBlock reader(readerID);
        EXPECT_TRUE(reader.SetString("filename", folder / "written.txt"));
        EXPECT_TRUE(reader.Start());
        EXPECT_TRUE(reader.Execute());
        EXPECT_EQ(MatrixOf<T>(reader.Output("value")).GetRows(), rows);
        EXPECT_THAT(Items<T>(reader.Output("value")), ElementsAreArray(items));
        EXPECT_THAT(reader.messages, IsEmpty());
    };
    roundTrip("doublematrix_to_file", "doublematrix_from_file", "double-matrix", 7, 5, doubles);
    roundTrip("intmatrix_to_file", "intmatrix_from_file", "int-matrix", 4, 9, ints);
}

TEST(MatrixFileReader, CustomSizeModeAddsTwoParametersAndRefusesAFileOfAnotherSize)
{
    const TestFolder folder;
    DrivenBlock reader("doublematrix_from_file");
    ASSERT_TRUE(reader.SetInt("matrixfromfile_sizemode", 1));
    EXPECT_EQ(reader.signatureChanges, 1);
    EXPECT_EQ(reader.GetInt("matrixfromfile_rows"), 10);
    EXPECT_EQ(reader.GetInt("matrixfromfile_columns"), 10);
    EXPECT_FALSE(reader.SetInt("matrixfromfile_rows", 0));
    const std::string path = folder.Write("m.txt", "2x3\n1 2 3\n4 5 6\n");
    ASSERT_TRUE(reader.SetString("filename", path));
    ASSERT_TRUE(reader.Start());
    EXPECT_EQ(MatrixOf<double>(reader.Output("value")).GetRows(), 10);
    ASSERT_TRUE(reader.Execute());
    EXPECT_THAT(reader.messages,
                ElementsAre("3: ReadMatrixFromFile: custom size does not match the size of matrix loaded from file " +
                            path + "\n"));
    EXPECT_EQ(Items<double>(reader.Output("value")), std::vector<double>(100, 0.0));
    reader.Finish();
    // Back to Auto: the two parameters go.
    ASSERT_TRUE(reader.SetInt("matrixfromfile_sizemode", 0));
    EXPECT_EQ(reader.signatureChanges, 2);
    EXPECT_FALSE(Pins(reader.Block()).GetParameters()->Contains("matrixfromfile_rows"));
}

TEST(MatrixFileReader, InitFailuresWithTheirTexts)
{
    const TestFolder folder;
    const struct {
        std::string name, content, message;
    } cases[] = {
        {"", "", "3: ReadMatrixFromFile: file name not provided\n"},
        {folder / "missing.txt", "",
         "3: ReadMatrixFromFile: error opening file " + (folder / "missing.txt") + ": No such file or directory\n"},
        {folder.Path(), "",
         "3: ReadMatrixFromFile: error opening file " + folder.Path() + ": it is a folder, not a file\n"},
        {"empty.txt", "# nothing\n", "3: ReadMatrixFromFile: cannot detect the size of matrix loaded from file "},
        {"negative.txt", "0x-3\n", "3: ReadMatrixFromFile: cannot detect the size of matrix loaded from file "},
        {"utf16.txt", std::string("\xFF\xFE" "1\x00\n\x00", 6),
         "3: Failed to inititialize the output matrix datatype instance.\n\"UTF-16 (LE) encoded files are not "
         "supported\".\n"},
        // A header the rows do not fill is named, not "ILogicException".
        {"short.txt", "3x3\n1 2 3\n4 5 6\n",
         "3: Failed to inititialize the output matrix datatype instance.\n\"the header says 3x3, the file holds 2 "
         "rows\".\n"},
        {"no size.txt", "3 x 3\n1 2 3\n",
         "3: Failed to inititialize the output matrix datatype instance.\n\"the header \"3 x 3\" is no size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.name;
        if (!c.content.empty())
            path = folder.Write(c.name, c.content);
        DrivenBlock reader("doublematrix_from_file");
        ASSERT_TRUE(reader.SetString("filename", path));
        EXPECT_FALSE(reader.Start());
        ASSERT_FALSE(reader.messages.empty());
        EXPECT_THAT(reader.messages.front(), ::testing::StartsWith(c.message));
    }
}

// An item the matrix does not hold (a decimal in an int matrix, a double
// past its range) is never read as 0 in silence: the matrix keeps its
// values, the call fails and the item is named, once.
TEST(MatrixFileReader, AnItemTheMatrixRefusesIsNamedAndTheMatrixKeepsItsValues)
{
    const struct {
        const char* block;
        const char* text;
        const char* said;
    } cases[] = {
        {"intmatrix_from_file", "1 2.5\n",
         "the item \"2.5\" of row 1, column 2 is no integer from -2147483648 to 2147483647"},
        {"doublematrix_from_file", "1 1e400\n",
         "the item \"1e400\" of row 1, column 2 is no double (past its range, or no number)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TestFolder folder;
        DrivenBlock reader(c.block);
        const std::string path = folder.Write("m.txt", c.text);
        ASSERT_TRUE(reader.SetString("filename", path));
        ASSERT_TRUE(reader.Start());
        EXPECT_FALSE(reader.Execute());
        EXPECT_FALSE(reader.Execute());
        const auto said = std::find_if(reader.messages.begin(), reader.messages.end(),
                                       [&](const std::string& text) { return text.find(c.said) != std::string::npos; });
        ASSERT_NE(said, reader.messages.end()) << ::testing::PrintToString(reader.messages);
        EXPECT_NE(said->find(path), std::string::npos) << *said;
        EXPECT_EQ(std::count_if(reader.messages.begin(), reader.messages.end(),
                                [&](const std::string& text) { return text.find(c.said) != std::string::npos; }),
                  1);
    }
}

// A file that the parser refuses is tried again at every activation and its
// failure posted once, again when the file changes, until it reads.
TEST(MatrixFileReader, ARefusedFileIsRetriedAndReportedOnce)
{
    const TestFolder folder;
    const std::string path = folder.Write("m.txt", "1 2\n3 4\n");
    DrivenBlock reader("doublematrix_from_file");
    ASSERT_TRUE(reader.SetString("filename", path));
    ASSERT_TRUE(reader.Start());
    folder.Write("m.txt", "1 2\n3 4 5\n");
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(reader.Execute());
    const std::string failure = "3: The matrix has 2 colums but the matrix parser has extracted 3 columns";
    EXPECT_EQ(std::count(reader.messages.begin(), reader.messages.end(), failure), 1);
    folder.Write("m.txt", "1 2\n3 4 5 6\n");
    EXPECT_FALSE(reader.Execute());
    EXPECT_EQ(std::count(reader.messages.begin(), reader.messages.end(),
                         "3: The matrix has 2 colums but the matrix parser has extracted 4 columns"),
              1);
    folder.Write("m.txt", "1 2\n3 4\n");
    EXPECT_TRUE(reader.Execute());
    EXPECT_THAT(Items<double>(reader.Output("value")), ElementsAre(1, 2, 3, 4));
}

TEST(MatrixFileReader, ReloadAndAChangedFileNameReadTheFileWhileThePatchRuns)
{
    const TestFolder folder;
    const std::string first = folder.Write("a.txt", "1 2\n");
    const std::string second = folder.Write("b.txt", "5 6\n");
    RunningPatch patch;
    IBlock* reader = patch.Add("base", "doublematrix_from_file", "reader");
    ASSERT_TRUE(SetString(reader, "filename", first));
    ASSERT_TRUE(patch.Start());
    // A load replaces the matrix's items and then stamps it: the items of each
    // load are read once its stamp has come, not while the pass replaces them.
    TIME stamp = 0;
    const auto loaded = [&] {
        auto* output = Pins(reader).GetOutputs()->GetItem("value")->GetDatatype();
        if (!RunningPatch::WaitFor([&] { return output->GetCreationTime() > stamp; }))
            return std::vector<double>{};
        stamp = output->GetCreationTime();
        return Items<double>(output);
    };
    EXPECT_EQ(loaded(), (std::vector<double>{1, 2}));
    folder.Write("a.txt", "3 4\n");
    ASSERT_TRUE(SetParameter(reader, "reload", "trigger", [](IDatatype* d) { d->SetCreationTime(1); }));
    EXPECT_EQ(loaded(), (std::vector<double>{3, 4}));
    ASSERT_TRUE(SetString(reader, "filename", second));
    EXPECT_EQ(loaded(), (std::vector<double>{5, 6}));
    patch.Stop();
}

// ---- The signal example --------------------------------------------------------------------

TEST(MathSignalExample, ThePatchWrittenThroughTheKernelIsTheExample)
{
    const TestFolder folder;
    WrittenLikeExample(QEV_MAKE_MATH_SIGNAL_DEMO, std::string(QEV_EXAMPLES) + "/math_signal_demo.qevx", folder);
}

// Run beside a copy of the patch, QevConsole writes the file the patch names
// beside it: a column of one cycle of the filtered sine. The filter settles
// after 20 ticks of 2 ms; each run lasts 1 s, so that a loaded machine,
// which may start the clock late, still ticks that often.
TEST(MathSignalExample, RunsInQevConsoleAndWritesOneCycleOfTheFilteredSine)
{
    const TestFolder folder;
    const std::string patch = folder / "math_signal_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/math_signal_demo.qevx", patch);
    ExpectRunsInConsole(QEV_CONSOLE, patch, folder, {}, 1.0);
    const std::string file = ReadAll(folder / "math_signal_demo.txt");
    ASSERT_TRUE(file.starts_with("10x1\r\n")) << file;
    std::vector<double> cycle;
    std::size_t at = 6;
    while (at < file.size()) {
        const std::size_t end = file.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << file;
        cycle.push_back(std::stod(file.substr(at, end - at)));
        at = end + 2;
    }
    ASSERT_EQ(cycle.size(), 10u) << file;
    // A sine of period 10 through a linear filter: half a period later, the
    // opposite value, at an amplitude of the filter's gain at 0.1.
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(cycle[k + 5], -cycle[k], 1e-8) << file;
    const double peak = std::fabs(*std::max_element(cycle.begin(), cycle.end(), [](double a, double b) {
        return std::fabs(a) < std::fabs(b);
    }));
    EXPECT_GT(peak, 0.3) << file;
    EXPECT_LT(peak, 1.0) << file;
}

}  // namespace matrix_file_blocks_test
