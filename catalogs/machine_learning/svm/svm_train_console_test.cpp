// SVM Train in a patch that QevConsole runs: one new row of two classes every
// 40 ms, Incremental mode and a size limit of four rows. Each new row past the
// limit forces one training and no more (the activation that publishes a
// model brings no row), so the training log counts the rows past the limit
// however long the patch then runs without input; a row that holds a value
// that is not a finite number is refused with an error and never trained on.
//
// The rows come from one matrix generator each, which gives its row once, at
// the start; an input selector keeps them and gives each once, when a
// bounded counter selects it, one a tick. A NaN of a generator's matrix is
// stored in the patch as "nan" and read back as a NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace svm_train_console_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;
using Row = std::vector<double>;

constexpr std::int32_t kMaxSize = 4;
// A tick slow enough that an engine late on a busy machine does not step the
// counter twice before the selector has given the row of the first step.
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

// The patch, saved where the test runs it.
void WritePatch(const std::string& path, const std::vector<Row>& rows)
{
    RunningPatch patch;
    IBlock* tick = patch.Add("kernel", "bang_generator", "tick");
    ASSERT_TRUE(SetBool(tick, "periodic", true));
    ASSERT_TRUE(SetParameter(tick, "period", "time",
                             [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(kTickPeriod); }));
    const auto count = static_cast<std::int32_t>(rows.size());
    IBlock* steps = patch.Add("base", "Counter", "steps");
    ASSERT_TRUE(SetInt(steps, "Begin", 0));
    ASSERT_TRUE(SetInt(steps, "End", count - 1));
    ASSERT_TRUE(SetInt(steps, "TypeCounter", 1));  // bounded
    patch.Link(tick, "bang", steps, "Input");
    IBlock* selector = patch.Add("kernel", "input_selector", "rows");
    ASSERT_TRUE(SetInt(selector, "num_inputs", count));
    ASSERT_TRUE(SetBool(selector, "activate_on_selection_change", true));
    ASSERT_NE(patch.Patch().Link(Pins(steps).GetOutputs()->GetItem("Output")->GetPin(),
                                 Pins(selector).GetParameters()->GetItem("active_input")->GetPin()),
              nullptr);
    for (std::int32_t k = 0; k < count; ++k) {
        IBlock* generator = patch.Add("kernel", "doublematrix_generator", ("row_" + std::to_string(k)).c_str());
        ASSERT_TRUE(SetParameter(generator, "value", "double-matrix", [&](IDatatype* d) {
            d->Init(MatrixInitInfo("double-matrix", 1, 3).get());
            auto& values = dynamic_cast<IMatrix<double>&>(*d);
            for (std::int32_t c = 0; c < 3; ++c) {
                values.SetValue(0, c, rows[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)]);
            }
        }));
        patch.Link(generator, "output", selector, ("input_" + std::to_string(k + 1)).c_str());
    }
    IBlock* train = patch.Add("QevML", "SVMTrain", "train");
    ASSERT_TRUE(SetInt(train, "MaxSize", kMaxSize));
    ASSERT_TRUE(SetInt(train, "TrainingMode", 0));  // Incremental
    ASSERT_TRUE(SetString(train, "ModelFileName", "svm_model.txt"));
    ASSERT_TRUE(SetString(train, "LogFileName", "svm_log.txt"));
    patch.Link(selector, "output", train, "InputMatrix");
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
        WritePatch(patch, c.rows);
        ExpectRunsInConsole(QEV_CONSOLE, patch, folder, {"--console-log"}, kRunSeconds);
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
