// SVM Train made by class id in the kernel library and driven through its
// hooks: the rows it collects and the ranges it publishes, the trainings it
// runs on its worker (asked for or forced by the size limit), the model files
// it writes (read by LIBSVM's own svm-predict) and its training log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/machine_learning/testing/ml_test_files.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace svm_train_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::ml::testing;
using Rows = std::vector<std::vector<double>>;

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The value of a key line of a model file ("gamma 0.25" -> "0.25").
std::string ModelValue(const std::string& path, const std::string& key)
{
    std::istringstream lines(ReadText(path));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + " ", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// One SVM Train block with its model and log files in a folder of its own
// and an input of `columns` columns and `rows` rows.
class Trainer {
public:
    Trainer(std::int32_t rows, std::int32_t columns) : m_rows(rows), m_columns(columns)
    {
        EXPECT_TRUE(block.SetString("ModelFileName", Model()));
        EXPECT_TRUE(block.SetString("LogFileName", Log()));
        m_input = block.FeedMatrix("InputMatrix", "double-matrix", rows, columns);
    }

    // Init, Check and Start, then running: TrainModel is a run-time trigger.
    bool Start()
    {
        if (!block.Start())
            return false;
        SetRunning(block, true);
        return true;
    }

    std::string Model(int n = 0) const { return folder.Path() + "/model" + std::to_string(n) + ".txt"; }
    std::string Log() const { return folder.Path() + "/log.txt"; }

    // New rows on the input and one activation.
    bool Feed(const Rows& rows)
    {
        EXPECT_EQ(static_cast<std::int32_t>(rows.size()), m_rows);
        auto& matrix = dynamic_cast<IMatrix<double>&>(*m_input);
        for (std::int32_t r = 0; r < m_rows; ++r)
            for (std::int32_t c = 0; c < m_columns; ++c)
                matrix.SetValue(r, c, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        Renew(m_input);
        return block.Execute();
    }
    std::int32_t Trained() const { return dynamic_cast<IInt*>(block.Output("TrainedFlag"))->GetValue(); }
    Rows Ranges() const
    {
        auto& matrix = dynamic_cast<IMatrix<double>&>(*block.Output("Ranges"));
        Rows rows;
        for (std::int32_t r = 0; r < matrix.GetRows(); ++r)
            rows.push_back({matrix.GetValue(r, 0), matrix.GetValue(r, 1)});
        return rows;
    }
    // A training asked for, its model written under the name of `n`.
    bool TrainInto(int n)
    {
        EXPECT_TRUE(block.SetString("ModelFileName", Model(n)));
        return block.FireTrigger("TrainModel");
    }
    // Waits for the model file: the next activation then waits for the
    // training's end (it holds the block's data lock to its end).
    bool WaitForModel(int n) const
    {
        return RunningPatch::WaitFor([&] { return Exists(Model(n)); });
    }
    int LoggedTrainings() const { return CountOf(ReadText(Log()), "Training started on "); }
    bool WaitForTrainings(int count) const
    {
        return RunningPatch::WaitFor([&] { return LoggedTrainings() >= count; });
    }

    tqc::testing::TestFolder folder;
    DrivenBlock block{"SVMTrain", "QevML"};

private:
    std::int32_t m_rows;
    std::int32_t m_columns;
    IDatatype* m_input = nullptr;
};

// Two classes, 1 and 2, apart along both features: row k of each.
Rows TwoClasses(int k)
{
    const double d = 0.1 * k;
    return {{1, -1 - d, -2 + d}, {2, 1 + d, 2 - d}};
}

TEST(SvmTrain, AnUnboundedFeatureRangeCannotBeDeclaredThroughTheBounds)
{
    struct Case {
        const char* id;
        double value;
        bool accepted;
        const char* error;
    };
    const Case cases[] = {
        {"LowerBound", 1.0, false,
         "3: CSVMTrain::OnChangingParameter -- The lower bound is greater than the upper bound. The old values will "
         "be kept.\n"},
        {"LowerBound", 2.0, false,
         "3: CSVMTrain::OnChangingParameter -- The lower bound is greater than the upper bound. The old values will "
         "be kept.\n"},
        {"UpperBound", -1.0, false,
         "3: CSVMTrain::OnChangingParameter -- The upper bound is lower than the lower bound. The old values will be "
         "kept.\n"},
        {"UpperBound", -3.0, false,
         "3: CSVMTrain::OnChangingParameter -- The upper bound is lower than the lower bound. The old values will be "
         "kept.\n"},
        {"LowerBound", 0.5, true, nullptr},
        {"UpperBound", -0.5, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.value));
        DrivenBlock block("SVMTrain", "QevML");
        EXPECT_EQ(block.SetDouble(c.id, c.value), c.accepted);
        if (c.error) {
            ASSERT_EQ(block.messages.size(), 1u);
            EXPECT_EQ(block.messages[0], c.error);
        } else {
            EXPECT_TRUE(block.messages.empty());
        }
    }
}

TEST(SvmTrain, GammaZeroIsOneOverTheLargestFeatureIndexSeenOrOneWithoutFeatures)
{
    struct Case {
        std::int32_t columns;
        Rows rows;
        std::string gamma;
    };
    const Case cases[] = {
        // Feature 4 is the largest index with a non-zero value (5 is always 0).
        {6, {{1, 1, 0, 0, 2, 0}, {2, -1, 0, 3, -2, 0}}, "0.25"},
        {3, {{1, 1, 0}, {2, -1, 0}}, "1"},
        // No feature at all: the label column alone.
        {1, {{1}, {2}}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        Trainer trainer(2, c.columns);
        ASSERT_TRUE(trainer.Start());
        ASSERT_TRUE(trainer.Feed(c.rows));
        ASSERT_TRUE(trainer.TrainInto(1));
        ASSERT_TRUE(trainer.WaitForModel(1));
        ASSERT_TRUE(trainer.block.Execute());
        EXPECT_EQ(trainer.Trained(), 1);
        EXPECT_EQ(ModelValue(trainer.Model(1), "gamma"), c.gamma);
        EXPECT_EQ(ModelValue(trainer.Model(1), "kernel_type"), "rbf");
        EXPECT_EQ(trainer.Ranges().size(), static_cast<std::size_t>(c.columns - 1));
    }
}

TEST(SvmTrain, TrainedFlagIsOneOnExactlyOneActivationPerSavedModel)
{
    Trainer trainer(2, 3);
    ASSERT_TRUE(trainer.Start());
    ASSERT_TRUE(trainer.Feed(TwoClasses(0)));
    EXPECT_EQ(trainer.Trained(), 0);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(trainer.TrainInto(n));
        ASSERT_TRUE(trainer.WaitForModel(n));
        std::vector<std::int32_t> flags;
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(trainer.Feed(TwoClasses(n * 3 + k)));
            flags.push_back(trainer.Trained());
            EXPECT_TRUE(trainer.block.Renewed("TrainedFlag"));
        }
        EXPECT_EQ(flags, (std::vector<std::int32_t>{1, 0, 0}));
    }
}

TEST(SvmTrain, TheSizeLimitForcesATrainingOnEveryActivationIncrementallyAndAfterMaxSizeNewRowsInOneShot)
{
    struct Case {
        std::int32_t mode;
        int trainings;
        std::vector<std::int32_t> flags;
    };
    // Two rows an activation, MaxSize 4.
    const Case cases[] = {
        {0, 5, {0, 0, 1, 1, 1, 1}},
        {1, 3, {0, 0, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Trainer trainer(2, 3);
        ASSERT_TRUE(trainer.block.SetInt("TrainingMode", c.mode));
        ASSERT_TRUE(trainer.block.SetInt("MaxSize", 4));
        ASSERT_TRUE(trainer.Start());
        std::vector<std::int32_t> flags;
        int expected = 0;
        for (int k = 0; k < 6; ++k) {
            ASSERT_TRUE(trainer.Feed(TwoClasses(k)));
            flags.push_back(trainer.Trained());
            // A training forced by this activation has run before the next one.
            const bool forced = c.mode == 0 ? k >= 1 : k % 2 == 1;
            if (forced) {
                ASSERT_TRUE(trainer.WaitForTrainings(++expected));
            }
        }
        trainer.block.Finish();
        EXPECT_EQ(trainer.LoggedTrainings(), c.trainings);
        EXPECT_EQ(flags, c.flags);
    }
}

TEST(SvmTrain, ZeroFeaturesAreLeftOutOfTheTrainingRowsButCountInTheRanges)
{
    Trainer trainer(4, 3);
    ASSERT_TRUE(trainer.Start());
    ASSERT_TRUE(trainer.Feed({{1, 0, 5}, {2, 0, -5}, {1, 3, 4}, {2, 1, -4}}));
    ASSERT_TRUE(trainer.TrainInto(1));
    ASSERT_TRUE(trainer.WaitForModel(1));
    ASSERT_TRUE(trainer.block.Execute());
    EXPECT_EQ(trainer.Ranges(), (Rows{{0, 3}, {-5, 5}}));
    EXPECT_TRUE(trainer.block.Renewed("Ranges"));
    // Scaled into [-1, 1], a 0 of feature 1 would be -1: it is left out instead.
    const std::string model = ReadText(trainer.Model(1));
    const std::string vectors = model.substr(model.find("SV\n") + 3);
    EXPECT_EQ(vectors.find("1:-1 "), std::string::npos) << vectors;
    EXPECT_NE(vectors.find("1:1 "), std::string::npos) << vectors;
}

TEST(SvmTrain, AConstantFeatureIsScaledToTheLowerBound)
{
    Trainer trainer(2, 3);
    ASSERT_TRUE(trainer.Start());
    ASSERT_TRUE(trainer.Feed({{1, 7, -1}, {2, 7, 1}}));
    ASSERT_TRUE(trainer.TrainInto(1));
    ASSERT_TRUE(trainer.WaitForModel(1));
    const std::string model = ReadText(trainer.Model(1));
    EXPECT_EQ(model.find("nan"), std::string::npos) << model;
    EXPECT_EQ(model.find("inf"), std::string::npos) << model;
    EXPECT_NE(model.find("1:-1 2:"), std::string::npos) << model;
}

TEST(SvmTrain, RowsThatArriveWithThePublishingActivationOrDuringATrainingAreKept)
{
    Trainer trainer(2, 3);
    ASSERT_TRUE(trainer.Start());
    for (int k = 0; k < 100; ++k)
        ASSERT_TRUE(trainer.Feed(TwoClasses(k)));
    ASSERT_TRUE(trainer.TrainInto(1));
    // Rows of a third class during (or before) the training: an activation
    // that comes during it waits for its end and then publishes the model.
    ASSERT_TRUE(trainer.Feed({{3, 5, 5}, {3, 5.5, 5.5}}));
    const std::int32_t during = trainer.Trained();
    ASSERT_TRUE(trainer.WaitForModel(1));
    // Otherwise the next one publishes it; its new input is kept as well.
    ASSERT_TRUE(trainer.Feed({{4, -5, 5}, {4, -5.5, 5.5}}));
    EXPECT_EQ(during + trainer.Trained(), 1);
    ASSERT_TRUE(trainer.TrainInto(2));
    ASSERT_TRUE(trainer.WaitForModel(2));
    ASSERT_TRUE(trainer.block.Execute());
    EXPECT_EQ(ModelValue(trainer.Model(2), "nr_class"), "4");
    EXPECT_EQ(ModelValue(trainer.Model(2), "label"), "1 2 3 4");
}

TEST(SvmTrain, RowsCollectedAfterAFailedSaveJoinTheSetAfterTheNextSavedModel)
{
    Trainer trainer(2, 3);
    ASSERT_TRUE(trainer.Start());
    ASSERT_TRUE(trainer.Feed(TwoClasses(0)));
    ASSERT_TRUE(trainer.block.SetString("ModelFileName", trainer.folder.Path() + "/missing/model.txt"));
    ASSERT_TRUE(trainer.block.FireTrigger("TrainModel"));
    // The file and why it cannot be written.
    ASSERT_TRUE(trainer.block.WaitForMessage("CSVMTrain::Execute -- Error in saving the SVM model. \"" +
                                             trainer.folder.Path() + "/missing/model.txt\": the folder \"" +
                                             trainer.folder.Path() + "/missing\" does not exist\n"));
    // Collected apart while no model has been saved since.
    ASSERT_TRUE(trainer.Feed({{3, 5, 5}, {3, 5.5, 5.5}}));
    EXPECT_EQ(trainer.Trained(), 0);
    ASSERT_TRUE(trainer.TrainInto(1));
    ASSERT_TRUE(trainer.WaitForModel(1));
    ASSERT_TRUE(trainer.block.Execute());
    EXPECT_EQ(trainer.Trained(), 1);
    EXPECT_EQ(ModelValue(trainer.Model(1), "label"), "1 2");
    ASSERT_TRUE(trainer.TrainInto(2));
    ASSERT_TRUE(trainer.WaitForModel(2));
    EXPECT_EQ(ModelValue(trainer.Model(2), "label"), "1 2 3");
}

TEST(SvmTrain, ParametersThatLibsvmRefusesGiveItsTextAndNoModel)
{
    struct Case {
        const char* what;
        std::function<void(DrivenBlock&)> set;
        std::string text;
    };
    const Case cases[] = {
        {"C 0", [](DrivenBlock& b) { b.SetDouble("C", 0); }, "C <= 0"},
        {"cache 0", [](DrivenBlock& b) { b.SetDouble("CacheSize", 0); }, "cache_size <= 0"},
        {"epsilon 0", [](DrivenBlock& b) { b.SetDouble("Epsilon", 0); }, "eps <= 0"},
        {"nu 0", [](DrivenBlock& b) { b.SetInt("SVMType", 1), b.SetDouble("Nu", 0); }, "nu <= 0 or nu > 1"},
        {"nu 1.5", [](DrivenBlock& b) { b.SetInt("SVMType", 4), b.SetDouble("Nu", 1.5); }, "nu <= 0 or nu > 1"},
        {"one class with probabilities",
         [](DrivenBlock& b) { b.SetInt("SVMType", 2), b.SetBool("Probability", true); },
         "one-class SVM probability output not supported yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trainer trainer(2, 3);
        c.set(trainer.block);
        ASSERT_TRUE(trainer.Start());
        ASSERT_TRUE(trainer.Feed(TwoClasses(0)));
        ASSERT_TRUE(trainer.TrainInto(1));
        ASSERT_TRUE(trainer.block.WaitForMessage(c.text));
        ASSERT_TRUE(trainer.block.Execute());
        EXPECT_EQ(trainer.Trained(), 0);
        trainer.block.Finish();
        EXPECT_FALSE(Exists(trainer.Model(1)));
        const std::vector<std::string> messages = trainer.block.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "3: CSVMTrain::Execute -- LIBSVM refuses the parameters: " + c.text + ".\n");
    }
}

TEST(SvmTrain, AnEmptyTrainingSetIsReportedAndTrainsNothing)
{
    Trainer trainer(2, 3);
    ASSERT_TRUE(trainer.Start());
    ASSERT_TRUE(trainer.block.FireTrigger("TrainModel"));
    ASSERT_TRUE(trainer.block.WaitForMessage("3: CSVMTrain::Execute -- The training set is empty: no model is "
                                             "trained.\n"));
    // The rows that come next are trained on.
    ASSERT_TRUE(trainer.Feed(TwoClasses(0)));
    EXPECT_EQ(trainer.Trained(), 0);
    ASSERT_TRUE(trainer.TrainInto(1));
    ASSERT_TRUE(trainer.WaitForModel(1));
    ASSERT_TRUE(trainer.block.Execute());
    EXPECT_EQ(trainer.Trained(), 1);
}

// LIBSVM trains on a NaN or an infinite value without a word and saves a
// model of "rho nan" (with no support vector for a NaN feature): such a row
// is refused, with an error, and the others are trained on.
TEST(SvmTrain, ARowWithALabelOrAFeatureThatIsNotAFiniteNumberIsRefusedWithAnError)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const Rows cases[] = {
        {{3, nan, 5}}, {{3, 5, inf}}, {{3, -inf, 5}}, {{nan, 5, 5}}, {{inf, 5, 5}},
    };
    for (const Rows& bad : cases) {
        SCOPED_TRACE(::testing::PrintToString(bad));
        Trainer trainer(3, 3);
        ASSERT_TRUE(trainer.Start());
        ASSERT_TRUE(trainer.Feed({TwoClasses(0)[0], TwoClasses(0)[1], bad[0]}));
        EXPECT_EQ(trainer.block.Messages(),
                  std::vector<std::string>{"3: CSVMTrain::Execute -- 1 of the 3 input rows hold a label or a feature "
                                           "that is not a finite number: they are not added to the training set.\n"});
        ASSERT_TRUE(trainer.TrainInto(1));
        ASSERT_TRUE(trainer.WaitForModel(1));
        ASSERT_TRUE(trainer.block.Execute());
        EXPECT_EQ(trainer.Trained(), 1);
        EXPECT_EQ(ModelValue(trainer.Model(1), "label"), "1 2");
        EXPECT_EQ(ModelValue(trainer.Model(1), "total_sv"), "2");
        const std::string model = ReadText(trainer.Model(1));
        EXPECT_EQ(model.find("nan"), std::string::npos) << model;
        EXPECT_EQ(model.find("inf"), std::string::npos) << model;
        // Nor do the ranges take it in.
        EXPECT_EQ(trainer.Ranges(), (Rows{{-1, 1}, {-2, 2}}));
    }
}

TEST(SvmTrain, ALogThatCannotBeOpenedFailsInit)
{
    DrivenBlock block("SVMTrain", "QevML");
    tqc::testing::TestFolder folder;
    ASSERT_TRUE(block.SetString("LogFileName", folder.Path() + "/missing/log.txt"));
    block.FeedMatrix("InputMatrix", "double-matrix", 1, 3);
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    // The file and why, in the one message.
    EXPECT_EQ(block.messages[0].rfind("3: CSVMTrain::Init -- Could not open the specified log file. Please check if the "
                                      "path is correct. \"" +
                                          folder.Path() + "/missing/log.txt\"",
                                      0),
              0u)
        << block.messages[0];
    EXPECT_NE(block.messages[0].find("missing"), block.messages[0].rfind("missing")) << "no reason: " << block.messages[0];
}

// Rows of two overlapping classes along two features, some zero features.
Rows Overlapping(int count)
{
    Rows rows;
    for (int i = 0; i < count; ++i) {
        const double t = 0.37 * i;
        const double label = i % 2 ? 1 : -1;
        rows.push_back({label, label * 0.6 + std::sin(t) * 1.5, i % 7 == 0 ? 0.0 : std::cos(1.3 * t) * 4 + label});
    }
    return rows;
}

// The rows as the block trains on them: features brought into [-1, 1] by the
// ranges of all rows, zero features left out.
std::string ScaledDataFile(const Rows& rows)
{
    std::vector<double> minimum(rows[0].size(), 0), maximum(rows[0].size(), 0);
    for (std::size_t j = 1; j < rows[0].size(); ++j) {
        minimum[j] = maximum[j] = rows[0][j];
        for (const auto& row : rows) {
            minimum[j] = std::min(minimum[j], row[j]);
            maximum[j] = std::max(maximum[j], row[j]);
        }
    }
    std::string text;
    char item[64];
    for (const auto& row : rows) {
        std::snprintf(item, sizeof item, "%g", row[0]);
        text += item;
        for (std::size_t j = 1; j < row.size(); ++j) {
            if (row[j] == 0)
                continue;
            const double scaled = -1 + 2 * (row[j] - minimum[j]) / (maximum[j] - minimum[j]);
            std::snprintf(item, sizeof item, " %zu:%.17g", j, scaled);
            text += item;
        }
        text += "\n";
    }
    return text;
}

TEST(SvmTrain, ItsModelGivesInSvmPredictTheAccuracyThatSvmTrainGivesOnTheSameScaledData)
{
    constexpr int kRows = 200;
    const Rows rows = Overlapping(kRows);
    Trainer trainer(kRows, 3);
    ASSERT_TRUE(trainer.block.SetDouble("Gamma", 0.5));
    ASSERT_TRUE(trainer.block.SetDouble("C", 2));
    ASSERT_TRUE(trainer.block.SetBool("EnableMaxSize", false));
    ASSERT_TRUE(trainer.Start());
    ASSERT_TRUE(trainer.Feed(rows));
    ASSERT_TRUE(trainer.TrainInto(1));
    ASSERT_TRUE(trainer.WaitForModel(1));
    ASSERT_TRUE(trainer.block.Execute());
    trainer.block.Finish();

    const std::string data = trainer.folder.Path() + "/scaled.txt";
    std::ofstream(data) << ScaledDataFile(rows);
    const std::string reference = trainer.folder.Path() + "/reference.txt";
    RunTool({QEV_SVM_TRAIN, "-q", "-s", "0", "-t", "2", "-g", "0.5", "-c", "2", "-e", "0.001", "-m", "40", "-h", "1", "-b",
             "0", data, reference});
    const auto predict = [&](const std::string& model, const std::string& output) {
        const std::string text = RunTool({QEV_SVM_PREDICT, data, model, output});
        std::smatch accuracy;
        EXPECT_TRUE(std::regex_search(text, accuracy, std::regex(R"(Accuracy = [0-9.]+% \(\d+/\d+\))"))) << text;
        return accuracy.str();
    };
    const std::string ours = predict(trainer.Model(1), trainer.folder.Path() + "/ours.out");
    const std::string theirs = predict(reference, trainer.folder.Path() + "/theirs.out");
    EXPECT_EQ(ours, theirs);
    EXPECT_NE(ours.find("/200)"), std::string::npos) << ours;
    EXPECT_EQ(ReadText(trainer.folder.Path() + "/ours.out"), ReadText(trainer.folder.Path() + "/theirs.out"));
    // Neither trivially right nor wrong.
    EXPECT_EQ(ours.find("Accuracy = 100%"), std::string::npos) << ours;

    // The log: the start line, then LIBSVM's own lines.
    const std::string log = ReadText(trainer.Log());
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(^Training started on \d{4}-\d{1,2}-\d{1,2}, \d{1,2}:\d{1,2}:\d{1,2}\. \n)")))
        << log;
    EXPECT_NE(log.find("optimization finished, #iter = "), std::string::npos) << log;
    EXPECT_NE(log.find("Total nSV = " + ModelValue(trainer.Model(1), "total_sv")), std::string::npos) << log;
}

TEST(SvmTrain, WithoutScalingTheRangesOutputGoesAndTheRawValuesAreTrainedOn)
{
    Trainer trainer(2, 3);
    ASSERT_TRUE(trainer.block.SetBool("ScaleValues", false));
    EXPECT_FALSE(Pins(trainer.block.Block()).GetOutputs()->Contains("Ranges"));
    EXPECT_EQ(trainer.block.signatureChanges, 1);
    ASSERT_TRUE(trainer.block.SetBool("EnableLog", false));
    ASSERT_TRUE(trainer.Start());
    ASSERT_TRUE(trainer.Feed({{1, 30, 0}, {2, -30, 0}}));
    ASSERT_TRUE(trainer.TrainInto(1));
    ASSERT_TRUE(trainer.WaitForModel(1));
    ASSERT_TRUE(trainer.block.Execute());
    EXPECT_EQ(trainer.Trained(), 1);
    EXPECT_NE(ReadText(trainer.Model(1)).find("1:30 "), std::string::npos);
    EXPECT_FALSE(Exists(trainer.Log()));
}

}  // namespace svm_train_test
