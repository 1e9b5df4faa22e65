// LibSVM Save made by class id in the kernel library and driven through its
// hooks: the lines it writes, its two save modes, a file name that cannot be
// opened while it runs, and its files read by LIBSVM's own svm-train and
// svm-scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/testing/file_size_limit.h"
#include "common/files/testing/small_disk.h"
#include "qev/IMatrix.h"
#include "catalogs/machine_learning/testing/ml_test_files.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace libsvm_save_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::ml::testing;
using Rows = std::vector<std::vector<double>>;

// One LibSVM Save writing into a file of its own folder.
class Writer {
public:
    explicit Writer(std::int32_t mode) : path(folder.Path() + "/data.txt")
    {
        EXPECT_TRUE(block.SetString("FileName", path));
        EXPECT_TRUE(block.SetInt("SaveMode", mode));
    }
    // Init on an input of that size, then running.
    bool Start(std::int32_t rows, std::int32_t columns)
    {
        m_input = block.FeedMatrix("InputMatrix", "double-matrix", rows, columns);
        if (!block.Start())
            return false;
        SetRunning(block, true);
        return true;
    }
    bool Write(const Rows& rows)
    {
        auto& matrix = dynamic_cast<IMatrix<double>&>(*m_input);
        for (std::int32_t r = 0; r < matrix.GetRows(); ++r)
            for (std::int32_t c = 0; c < matrix.GetCols(); ++c)
                matrix.SetValue(r, c, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        Renew(m_input);
        return block.Execute();
    }
    std::string Text() const { return ReadText(path); }

    tqc::testing::TestFolder folder;
    std::string path;
    DrivenBlock block{"LibSVMSave", "QevML"};

private:
    IDatatype* m_input = nullptr;
};

TEST(LibSvmSave, EachRowIsALabelAndItsNonZeroFeaturesAsPrintfWritesThem)
{
    struct Case {
        std::vector<double> row;
        std::string line;
    };
    const Case cases[] = {
        {{1, 0, 2.5, -3}, "1 2:2.5 3:-3 \n"},
        {{-1, 0, 0, 0}, "-1 \n"},
        {{2}, "2 \n"},
        {{0.5, 3, 0, 0}, "0.5 1:3 \n"},
        {{3, 1234567, 0.0000123, 100000}, "3 1:1.23457e+06 2:1.23e-05 3:100000 \n"},
        {{-0.25, 1.0 / 3, 1e-300, -2e10}, "-0.25 1:0.333333 2:1e-300 3:-2e+10 \n"},
        {{1, std::nan(""), 0, 0}, "1 1:nan \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Writer writer(1);
        ASSERT_TRUE(writer.Start(1, static_cast<std::int32_t>(c.row.size())));
        ASSERT_TRUE(writer.Write({c.row}));
        EXPECT_EQ(writer.Text(), c.line);
        EXPECT_TRUE(writer.block.messages.empty());
    }
}

TEST(LibSvmSave, NumbersAreWrittenInTheCLocaleWhateverTheProcessLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
        GTEST_SKIP() << "no it_IT.UTF-8 locale";
    char decimal[16];
    std::snprintf(decimal, sizeof decimal, "%g", 0.5);
    EXPECT_STREQ(decimal, "0,5");
    Writer writer(1);
    ASSERT_TRUE(writer.Start(1, 3));
    ASSERT_TRUE(writer.Write({{0.5, 1234567.5, -2.25}}));
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(writer.Text(), "0.5 1:1.23457e+06 2:-2.25 \n");
}

TEST(LibSvmSave, AppendKeepsEveryMatrixAndOverwriteTheLatestAlone)
{
    const Rows five = {{1, 1, 0}, {2, 0, 2}, {1, 3, 3}, {2, 4, 0}, {1, 5, 5}};
    const Rows two = {{2, 7, 0}, {1, 0, 8}};
    {
        Writer append(0);
        ASSERT_TRUE(append.Start(2, 3));
        ASSERT_TRUE(append.Write(two));
        ASSERT_TRUE(append.Write(two));
        EXPECT_EQ(append.Text(), "2 1:7 \n1 2:8 \n2 1:7 \n1 2:8 \n");
    }
    {
        // Append to what a file already holds.
        Writer append(0);
        std::ofstream(append.path) << "1 1:1 \n";
        ASSERT_TRUE(append.Start(2, 3));
        ASSERT_TRUE(append.Write(two));
        EXPECT_EQ(append.Text(), "1 1:1 \n2 1:7 \n1 2:8 \n");
    }
    // Overwrite: a 5-row matrix, then a 2-row one of the same columns in a
    // second run (the rows of an input fixed at Init), the file opened anew.
    // What the file held stays until a first matrix is whole.
    Writer overwrite(1);
    std::ofstream(overwrite.path) << "old content\n";
    ASSERT_TRUE(overwrite.Start(5, 3));
    EXPECT_EQ(overwrite.Text(), "old content\n");
    ASSERT_TRUE(overwrite.Write(five));
    EXPECT_EQ(overwrite.Text(), "1 1:1 \n2 2:2 \n1 1:3 2:3 \n2 1:4 \n1 1:5 2:5 \n");
    ASSERT_TRUE(overwrite.Write({{2, 7, 0}, {1, 0, 8}, {2, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(overwrite.Text(), "2 1:7 \n1 2:8 \n2 \n1 \n2 \n");
}

// A write the disk refuses (the process's file size limit) is told with the
// file and the reason, and the file keeps the whole matrices appended before.
TEST(LibSvmSave, ARefusedWriteIsToldAndTheMatricesBeforeStayWhole)
{
    const Rows two = {{2, 7, 0}, {1, 0, 8}};
    Writer append(0);
    ASSERT_TRUE(append.Start(2, 3));
    {
        const tqc::testing::FileSizeLimit limit(100);
        for (int i = 0; i < 20 && append.block.messages.empty(); ++i)
            ASSERT_TRUE(append.Write(two));
    }
    ASSERT_EQ(append.block.messages.size(), 1u);
    EXPECT_EQ(append.block.messages[0],
              "3: CLibSVMSave::Execute -- Cannot write the output file " + append.path + ": File too large.\n");
    const std::string text = append.Text();
    EXPECT_EQ(text.size() % 14, 0u) << text;
    EXPECT_EQ(text.size(), 98u);
}

TEST(LibSvmSave, AShorterMatrixInOverwriteModeLeavesNoLineOfTheLongerOneBefore)
{
    // The input grows and shrinks upstream: the block writes what it holds.
    Writer writer(1);
    ASSERT_TRUE(writer.Start(5, 3));
    ASSERT_TRUE(writer.Write({{1, 1, 1}, {2, 2, 2}, {1, 3, 3}, {2, 4, 4}, {1, 5, 5}}));
    auto* matrix = dynamic_cast<IMatrix<double>*>(
        Pins(writer.block.Block()).GetInputs()->GetItem("InputMatrix")->GetDatatype());
    ASSERT_NE(matrix, nullptr);
    Held<IDatatypeInitInfo> two = MatrixInitInfo("double-matrix", 2, 3);
    dynamic_cast<IDatatype*>(matrix)->Init(two.get());
    matrix->SetValue(0, 0, 2);
    matrix->SetValue(1, 0, 1);
    Renew(dynamic_cast<IDatatype*>(matrix));
    ASSERT_TRUE(writer.block.Execute());
    EXPECT_EQ(writer.Text(), "2 \n1 \n");
}

TEST(LibSvmSave, ANewFileNameThatCannotBeOpenedKeepsTheOldFileAndShowsItsName)
{
    Writer writer(0);
    ASSERT_TRUE(writer.Start(1, 2));
    ASSERT_TRUE(writer.Write({{1, 2}}));
    const std::string missing = writer.folder.Path() + "/missing/data.txt";
    writer.block.SetString("FileName", missing);
    EXPECT_EQ(writer.block.messages,
              std::vector<std::string>{"3: CLibSVMSave::OnChangedParameter -- Cannot open output file " + missing +
                                       ". The old file will be kept.\n"});
    EXPECT_EQ(ParameterText(writer.block.Block(), "FileName"), writer.path);
    ASSERT_TRUE(writer.Write({{2, 3}}));
    EXPECT_EQ(writer.Text(), "1 1:2 \n2 1:3 \n");
    // A name that opens switches files.
    const std::string other = writer.folder.Path() + "/other.txt";
    ASSERT_TRUE(writer.block.SetString("FileName", other));
    ASSERT_TRUE(writer.Write({{3, 4}}));
    EXPECT_EQ(ReadText(other), "3 1:4 \n");
    EXPECT_EQ(writer.Text(), "1 1:2 \n2 1:3 \n");
}

TEST(LibSvmSave, AFileThatCannotBeOpenedFailsInit)
{
    Writer writer(1);
    const std::string missing = writer.folder.Path() + "/missing/data.txt";
    ASSERT_TRUE(writer.block.SetString("FileName", missing));
    EXPECT_FALSE(writer.Start(1, 2));
    ASSERT_FALSE(writer.block.messages.empty());
    EXPECT_EQ(writer.block.messages[0], "3: CLibSVMSave::Init -- Cannot open output file " + missing + ".\n");
}

TEST(LibSvmSave, ItsFilesAreReadBySvmTrainAndSvmScale)
{
    Writer writer(0);
    ASSERT_TRUE(writer.Start(2, 4));
    for (int k = 0; k < 20; ++k)
        ASSERT_TRUE(writer.Write({{1, -1 - 0.1 * k, k % 3 == 0 ? 0 : 2.5, 1234567}, {2, 1 + 0.1 * k, 0, -0.0001}}));
    writer.block.Finish();
    const std::string model = writer.folder.Path() + "/model.txt";
    RunTool({QEV_SVM_TRAIN, "-q", writer.path, model});
    const std::string text = ReadText(model);
    EXPECT_NE(text.find("nr_class 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("label 1 2\n"), std::string::npos) << text;
    const std::string lines = RunTool({QEV_SVM_SCALE, "-l", "0", "-u", "1", writer.path});
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 40);
    EXPECT_EQ(lines.substr(0, 2), "1 ");
}

// The lines of a data file that are whole rows of `features` features (each
// ending with its line end); the first that is not is a failure.
std::size_t WholeRows(const std::string& text, std::size_t features)
{
    std::size_t rows = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a last line without its line end: " << text.substr(at, 40);
            break;
        }
        const std::string line = text.substr(at, end - at);
        if (static_cast<std::size_t>(std::count(line.begin(), line.end(), ':')) != features) {
            ADD_FAILURE() << "line " << rows + 1 << " holds another number of features: " << line.substr(0, 40);
            break;
        }
        ++rows;
        at = end + 1;
    }
    return rows;
}

// A disk that fills, in each mode: the refusal is told once with the file
// and the reason, nothing is left beside the file (the refused take of the
// next matrix was, filling the disk), and the file holds whole rows only, which svm-train
// trains on and svm-scale counts (in Overwrite mode the latest matrix that
// was written whole; a full disk left half a row there, which svm-train
// took as an instance with its last features zeroed).
TEST(LibSvmSave, OnAFullDiskEveryModeKeepsWholeRowsThatSvmTrainReads)
{
    constexpr std::int32_t kRows = 40;
    constexpr std::int32_t kColumns = 21;
    Rows matrix;
    for (std::int32_t r = 0; r < kRows; ++r) {
        std::vector<double> row{r % 2 ? 1.0 : -1.0};
        for (std::int32_t c = 1; c < kColumns; ++c)
            row.push_back((r % 2 ? 1 : -1) * (0.123456 + 0.001 * (r * kColumns + c)));
        matrix.push_back(row);
    }
    for (const std::int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "Append" : "Overwrite");
        Writer writer(mode);
        // Overwrite: room for one matrix (about 8 KB) and half of the next.
        const tqc::testing::SmallDisk disk(writer.folder / "disk", mode == 0 ? 96 * 1024 : 12 * 1024);
        if (disk.Path().empty())
            GTEST_SKIP() << disk.Reason();
        const std::string path = disk / "data.txt";
        ASSERT_TRUE(writer.block.SetString("FileName", path));
        ASSERT_TRUE(writer.Start(kRows, kColumns));
        for (int i = 0; i < 200 && writer.block.messages.empty(); ++i)
            ASSERT_TRUE(writer.Write(matrix));
        ASSERT_FALSE(writer.block.messages.empty());
        EXPECT_EQ(writer.block.messages[0],
                  "3: CLibSVMSave::Execute -- Cannot write the output file " + path + ": No space left on device.\n");
        // Told once: the writing has ended.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(writer.Write(matrix));
        writer.block.Finish();
        EXPECT_EQ(std::count_if(writer.block.messages.begin(), writer.block.messages.end(),
                                [](const std::string& m) { return m.rfind("3: ", 0) == 0; }),
                  1)
            << ::testing::PrintToString(writer.block.messages);
        // Nothing is left beside the file to fill the disk further (the
        // refused take of the next matrix was written beside it).
        std::vector<std::string> beside;
        for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
            if (entry.path() != path)
                beside.push_back(entry.path().filename().string());
        EXPECT_TRUE(beside.empty()) << ::testing::PrintToString(beside);
        const std::string text = ReadText(path);
        const std::size_t rows = WholeRows(text, kColumns - 1);
        if (mode == 1) {
            EXPECT_EQ(rows, static_cast<std::size_t>(kRows));
        } else {
            EXPECT_GT(rows, static_cast<std::size_t>(kRows));
        }
        const std::string scaled = RunTool({QEV_SVM_SCALE, path});
        EXPECT_EQ(static_cast<std::size_t>(std::count(scaled.begin(), scaled.end(), '\n')), rows);
        const std::string model = writer.folder.Path() + "/model.txt";
        RunTool({QEV_SVM_TRAIN, "-q", path, model});
        EXPECT_NE(ReadText(model).find("nr_class 2\n"), std::string::npos);
    }
}

}  // namespace libsvm_save_test
