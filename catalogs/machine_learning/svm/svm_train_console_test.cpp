// SVM Train in a patch that QevConsole runs: one new row of two classes every
// 40 ms, Incremental mode and a size limit of four rows. Each new row past the
// limit forces one training and no more (the activation that publishes a
// model brings no row), so the training log counts the rows past the limit
// however long the patch then runs without input; a row that holds a value
// that is not a finite number is refused with an error and never trained on.
//
// The rows are the lines of a text file, read one a tick: a bounded counter
// gives the next line's number to a vectors reader, whose row goes straight
// to the training, in the same pass as the tick. (A selector switched by the
// counter through its parameter gave its row in a pass of its own, and an
// engine late on a busy machine ran the next tick's step first: the selector
// then gave only the later row, and the training missed one.) A NaN is the
// line's "nan", which the reader reads as a NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace svm_train_console_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;
using Row = std::vector<double>;

constexpr std::int32_t kMaxSize = 4;
constexpr TIME kTickPeriod = 400000;  // 40 ms in 100-ns ticks
constexpr double kRunSeconds = 1.5;   // the rows end after about 0.3 s

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

bool SetBool(IBlock* block, const char* id, bool value)
{
    return SetParameter(block, id, "bool", [&](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(value); });
}

// The rows as the reader's text file, one a line.
std::string RowsText(const std::vector<Row>& rows)
{
    std::ostringstream text;
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            text << (c ? " " : "") << row[c];
        text << "\n";
    }
    return text.str();
}

// The patch, saved where the test runs it.
void WritePatch(const std::string& path, const std::string& rowsFile, std::int32_t count)
{
    RunningPatch patch;
    IBlock* tick = patch.Add("kernel", "bang_generator", "tick");
    ASSERT_TRUE(SetBool(tick, "periodic", true));
    ASSERT_TRUE(SetParameter(tick, "period", "time",
                             [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(kTickPeriod); }));
    IBlock* steps = patch.Add("base", "Counter", "steps");
    ASSERT_TRUE(SetInt(steps, "Begin", 0));
    ASSERT_TRUE(SetInt(steps, "End", count - 1));
    ASSERT_TRUE(SetInt(steps, "TypeCounter", 1));           // bounded
    ASSERT_TRUE(SetInt(steps, "ActivateOnPatchStart", 0));  // the first tick gives the first line
    patch.Link(tick, "bang", steps, "Input");
    IBlock* rows = patch.Add("base", "vector_from_file_double", "rows");
    ASSERT_TRUE(SetString(rows, "filename", rowsFile));
    patch.Link(steps, "Output", rows, "input");
    IBlock* train = patch.Add("QevML", "SVMTrain", "train");
    ASSERT_TRUE(SetInt(train, "MaxSize", kMaxSize));
    ASSERT_TRUE(SetInt(train, "TrainingMode", 0));  // Incremental
    ASSERT_TRUE(SetString(train, "ModelFileName", "svm_model.txt"));
    ASSERT_TRUE(SetString(train, "LogFileName", "svm_log.txt"));
    patch.Link(rows, "output", train, "InputMatrix");
    patch.Patch().SavePatch(path.c_str(), "base", "qevx");
}

TEST(SvmTrainConsole, IncrementallyEachNewRowPastTheSizeLimitTrainsOnceAndARowWithNaNIsRefused)
{
    struct Case {
        const char* what;
        std::vector<Row> rows;
        int trainings;  // the valid rows past the limit, the fourth included
        int refused;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"eight rows", {{1, 1, 3}, {2, 3, 1}, {1, 1.2, 3.1}, {2, 3.1, 1.2}, {1, 0.8, 2.9}, {2, 2.9, 0.8},
                        {1, 1.1, 2.8}, {2, 2.8, 1.1}},
         5, 0},
        {"the second row with a NaN feature", {{1, 1, 3}, {2, nan, 1}, {1, 1.2, 3.1}, {2, 3.1, 1.2}, {1, 0.8, 2.9},
                                               {2, 2.9, 0.8}, {1, 1.1, 2.8}, {2, 2.8, 1.1}},
         4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestFolder folder;
        const std::string patch = folder / "svm_train.qevx";
        WritePatch(patch, folder.Write("rows.txt", RowsText(c.rows)), static_cast<std::int32_t>(c.rows.size()));
        // A refused row is an error of the run, said once for the block.
        const std::vector<std::string> runErrors =
            c.refused == 0 ? std::vector<std::string>()
                           : std::vector<std::string>{"the block \"train\" (QevML, SVMTrain) reported an error in "
                                                      "Execute: CSVMTrain::Execute -- 1 of the 1 input rows hold a"};
        ExpectRunsInConsole(QEV_CONSOLE, patch, folder, {"--console-log"}, kRunSeconds, runErrors);
        const std::string out = ReadAll(folder / "run.out");
        // The log of the second repetition (each Init starts it afresh).
        const std::string log = ReadAll(folder / "svm_log.txt");
        EXPECT_EQ(CountOf(log, "Training started on "), c.trainings) << log;
        const std::string model = ReadAll(folder / "svm_model.txt");
        EXPECT_NE(model.find("label 1 2\n"), std::string::npos) << model;
        EXPECT_EQ(model.find("nan"), std::string::npos) << model;
        // Once in each repetition.
        EXPECT_EQ(CountOf(out, "CSVMTrain::Execute -- 1 of the 1 input rows hold a label or a feature that is not a "
                               "finite number: they are not added to the training set."),
                  2 * c.refused)
            << out;
    }
}

}  // namespace svm_train_console_test
