// SVM Predict made by class id in the kernel library and driven through its
// hooks, on models that LIBSVM's own svm-train writes: its outputs against
// svm-predict's on the same rows, the probability and one-class refusals, the
// model kept when a refreshed one cannot be read, and a model file of the
// older form with an integer degree.
#include <gtest/gtest.h>

#include <libsvm/svm.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qev/IMatrix.h"
#include "catalogs/machine_learning/testing/ml_test_files.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace svm_predict_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::ml::testing;
using Rows = std::vector<std::vector<double>>;

// Four classes about the corners (+-2, +-2), a few rows a class; label first.
Rows Corners()
{
    Rows rows;
    for (int i = 0; i < 40; ++i) {
        const int label = i % 4 + 1;
        const double x = (label % 2 ? -2 : 2) + 0.9 * std::sin(1.7 * i);
        const double y = (label <= 2 ? -2 : 2) + 0.9 * std::cos(2.3 * i);
        rows.push_back({double(label), x, i % 9 == 0 ? 0.0 : y});
    }
    return rows;
}

// A target of two features for the regression models.
Rows Curve()
{
    Rows rows;
    for (int i = 0; i < 40; ++i) {
        const double x = -1 + 0.05 * i, y = std::cos(0.4 * i);
        rows.push_back({0.5 * x * x + 0.3 * y, x, y});
    }
    return rows;
}

std::string DataFile(const Rows& rows)
{
    std::string text;
    char item[64];
    for (const auto& row : rows) {
        std::snprintf(item, sizeof item, "%.17g", row[0]);
        text += item;
        for (std::size_t j = 1; j < row.size(); ++j)
            if (row[j] != 0) {
                std::snprintf(item, sizeof item, " %zu:%.17g", j, row[j]);
                text += item;
            }
        text += "\n";
    }
    return text;
}

// A model trained by svm-train on the rows, and what svm-predict says of them.
struct Reference {
    std::string model;
    std::vector<std::vector<std::string>> predicted;  // the words of each line
};

Reference Trained(const tqc::testing::TestFolder& folder, const std::string& name, const Rows& rows,
                  const std::string& options, bool probabilities)
{
    const std::string data = folder.Path() + "/" + name + ".data";
    std::ofstream(data) << DataFile(rows);
    Reference reference{folder.Path() + "/" + name + ".model", {}};
    std::vector<std::string> train = {QEV_SVM_TRAIN, "-q"};
    for (std::string& word : Words(options))
        train.push_back(std::move(word));
    train.insert(train.end(), {data, reference.model});
    RunTool(std::move(train));
    const std::string output = folder.Path() + "/" + name + ".out";
    if (probabilities)
        RunTool({QEV_SVM_PREDICT, "-b", "1", data, reference.model, output});
    else
        RunTool({QEV_SVM_PREDICT, data, reference.model, output});
    std::istringstream lines(ReadText(output));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("labels", 0) == 0)
            continue;
        std::istringstream words(line);
        std::vector<std::string> items;
        for (std::string word; words >> word;)
            items.push_back(word);
        reference.predicted.push_back(items);
    }
    return reference;
}

std::string G(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// One SVM Predict on the features of `rows` (their label column left out).
class Predictor {
public:
    Predictor(const Rows& rows, const std::string& model, bool probabilities)
        : m_rows(static_cast<std::int32_t>(rows.size())), m_columns(static_cast<std::int32_t>(rows[0].size() - 1))
    {
        EXPECT_TRUE(block.SetString("ModelFileName", model));
        EXPECT_TRUE(block.SetBool("Probabilities", probabilities));
        m_input = block.FeedMatrix("InputMatrix", "double-matrix", m_rows, m_columns);
        auto& matrix = dynamic_cast<IMatrix<double>&>(*m_input);
        for (std::int32_t r = 0; r < m_rows; ++r)
            for (std::int32_t c = 0; c < m_columns; ++c)
                matrix.SetValue(r, c, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c) + 1]);
    }
    bool Start()
    {
        if (!block.Start())
            return false;
        SetRunning(block, true);
        return true;
    }
    bool Execute()
    {
        Renew(m_input);
        return block.Execute();
    }
    IMatrix<double>& Output(const char* id) const { return dynamic_cast<IMatrix<double>&>(*block.Output(id)); }
    std::vector<double> Values() const
    {
        std::vector<double> values;
        for (std::int32_t r = 0; r < Output("OutputVector").GetRows(); ++r)
            values.push_back(Output("OutputVector").GetValue(r, 0));
        return values;
    }

    DrivenBlock block{"SVM", "QevML"};

private:
    std::int32_t m_rows;
    std::int32_t m_columns;
    IDatatype* m_input = nullptr;
};

TEST(SvmPredict, ItsOutputsAreThoseOfSvmPredictOnTheSameRows)
{
    struct Case {
        const char* what;
        Rows rows;
        std::string options;
        bool probabilities;
        bool regression;
    };
    const Case cases[] = {
        {"C-SVC with probabilities", Corners(), "-s 0 -t 2 -c 4 -b 1", true, false},
        {"C-SVC", Corners(), "-s 0 -t 1 -d 2", false, false},
        {"one-class", Corners(), "-s 2 -n 0.3", false, false},
        {"epsilon-SVR", Curve(), "-s 3 -p 0.01 -c 10", false, true},
        {"nu-SVR", Curve(), "-s 4 -n 0.4", false, true},
    };
    tqc::testing::TestFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reference reference = Trained(folder, "case" + std::to_string(n++), c.rows, c.options, c.probabilities);
        ASSERT_EQ(reference.predicted.size(), c.rows.size());
        Predictor predictor(c.rows, reference.model, c.probabilities);
        ASSERT_TRUE(predictor.Start());
        ASSERT_TRUE(predictor.Execute());
        EXPECT_TRUE(predictor.block.messages.empty());
        const std::vector<double> values = predictor.Values();
        ASSERT_EQ(values.size(), c.rows.size());
        for (std::size_t r = 0; r < values.size(); ++r) {
            const std::vector<std::string>& expected = reference.predicted[r];
            if (c.regression)
                EXPECT_NEAR(values[r], std::stod(expected[0]), 1e-12) << r;
            else
                EXPECT_EQ(values[r], std::stod(expected[0])) << r;
            if (!c.probabilities)
                continue;
            IMatrix<double>& probabilities = predictor.Output("ProbVector");
            ASSERT_EQ(probabilities.GetCols(), 4);
            ASSERT_EQ(expected.size(), 5u);
            for (std::int32_t k = 0; k < 4; ++k)
                EXPECT_EQ(G(probabilities.GetValue(static_cast<std::int32_t>(r), k)), expected[k + 1u]) << r;
        }
    }
}

TEST(SvmPredict, RowsOfZerosPredictFromTheTerminatorAloneAndEachRowHasItsProbabilities)
{
    tqc::testing::TestFolder folder;
    const Reference reference = Trained(folder, "corners", Corners(), "-s 0 -b 1", true);
    // Three rows: one of zeros, two near the corners of classes 1 and 4.
    const Rows rows = {{0, 0, 0}, {0, -2, -2}, {0, 2, 2}};
    std::ofstream(folder.Path() + "/three.data") << DataFile(rows);
    RunTool({QEV_SVM_PREDICT, "-b", "1", folder.Path() + "/three.data", reference.model, folder.Path() + "/three.out"});
    Predictor predictor(rows, reference.model, true);
    ASSERT_TRUE(predictor.Start());
    ASSERT_TRUE(predictor.Execute());
    EXPECT_EQ(predictor.Output("OutputVector").GetRows(), 3);
    EXPECT_EQ(predictor.Output("OutputVector").GetCols(), 1);
    IMatrix<double>& probabilities = predictor.Output("ProbVector");
    ASSERT_EQ(probabilities.GetRows(), 3);
    ASSERT_EQ(probabilities.GetCols(), 4);
    std::string text = "labels 1 2 3 4\n";
    for (std::int32_t r = 0; r < 3; ++r) {
        text += G(predictor.Values()[static_cast<std::size_t>(r)]);
        for (std::int32_t k = 0; k < 4; ++k)
            text += " " + G(probabilities.GetValue(r, k));
        text += "\n";
    }
    EXPECT_EQ(text, ReadText(folder.Path() + "/three.out"));
    EXPECT_EQ(predictor.Values()[1], 1);
    EXPECT_EQ(predictor.Values()[2], 4);
    // Beyond the six digits svm-predict prints: LIBSVM's own probabilities.
    svm_model* model = svm_load_model(reference.model.c_str());
    ASSERT_NE(model, nullptr);
    for (std::int32_t r = 0; r < 3; ++r) {
        const std::vector<double>& row = rows[static_cast<std::size_t>(r)];
        std::vector<svm_node> nodes;
        for (std::size_t j = 1; j < row.size(); ++j)
            if (row[j] != 0)
                nodes.push_back({static_cast<int>(j), row[j]});
        nodes.push_back({-1, 0});
        double expected[4] = {};
        EXPECT_EQ(svm_predict_probability(model, nodes.data(), expected),
                  predictor.Values()[static_cast<std::size_t>(r)]);
        for (std::int32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(probabilities.GetValue(r, k), expected[k], 1e-12) << r << " " << k;
    }
    svm_free_and_destroy_model(&model);
}

TEST(SvmPredict, ANotANumberIsPassedOnAsAnyNonZeroValue)
{
    tqc::testing::TestFolder folder;
    const Reference reference = Trained(folder, "linear", Corners(), "-s 0 -t 0", false);
    const double nan = std::nan("");
    Predictor predictor({{0, nan, 1}, {0, 0, nan}}, reference.model, false);
    ASSERT_TRUE(predictor.Start());
    ASSERT_TRUE(predictor.Execute());
    svm_model* model = svm_load_model(reference.model.c_str());
    ASSERT_NE(model, nullptr);
    const svm_node first[] = {{1, nan}, {2, 1}, {-1, 0}};
    const svm_node second[] = {{2, nan}, {-1, 0}};
    EXPECT_EQ(predictor.Values(), (std::vector<double>{svm_predict(model, first), svm_predict(model, second)}));
    svm_free_and_destroy_model(&model);
}

TEST(SvmPredict, ProbabilitiesOfAOneClassOrAPlainModelAreRefusedOnceAndItPredictsWithoutThem)
{
    struct Case {
        const char* options;
        std::string error;
        std::int32_t width;
    };
    const Case cases[] = {
        {"-s 2",
         "3: CSVMBlock::Init -- Cannot return probability values. The loaded model is a one-class model.\n", 2},
        {"-s 0",
         "3: CSVMBlock::Init -- Cannot return probability values. The loaded model does not contain probability "
         "information.\n",
         4},
    };
    tqc::testing::TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const Reference reference = Trained(folder, "plain", Corners(), c.options, false);
        Predictor predictor(Corners(), reference.model, true);
        ASSERT_TRUE(predictor.Start());
        ASSERT_EQ(predictor.block.messages, std::vector<std::string>{c.error});
        EXPECT_EQ(predictor.Output("ProbVector").GetCols(), c.width);
        ASSERT_TRUE(predictor.Execute());
        EXPECT_FALSE(predictor.block.Renewed("ProbVector"));
        EXPECT_TRUE(predictor.block.Renewed("OutputVector"));
        EXPECT_EQ(predictor.Values()[0], std::stod(reference.predicted[0][0]));
        EXPECT_EQ(predictor.block.messages.size(), 1u);
    }
}

TEST(SvmPredict, AModelFileThatCannotBeReadFailsInitAndOnRefreshKeepsTheOldModel)
{
    tqc::testing::TestFolder folder;
    const std::string missing = folder.Path() + "/missing.txt";
    {
        Predictor predictor(Corners(), missing, false);
        EXPECT_FALSE(predictor.Start());
        ASSERT_FALSE(predictor.block.messages.empty());
        EXPECT_EQ(predictor.block.messages[0],
                  "3: CSVMBlock::Init -- Cannot open model file: " + missing + ". No such file or directory\n");
    }
    const Reference linear = Trained(folder, "linear", Corners(), "-s 0 -t 0", false);
    const Reference rbf = Trained(folder, "rbf", Corners(), "-s 2 -n 0.5", false);
    Predictor predictor(Corners(), linear.model, false);
    ASSERT_TRUE(predictor.Start());
    ASSERT_TRUE(predictor.Execute());
    const std::vector<double> before = predictor.Values();
    ASSERT_TRUE(predictor.block.SetString("ModelFileName", missing));
    ASSERT_TRUE(predictor.block.FireTrigger("RefreshModel"));
    EXPECT_EQ(predictor.block.messages,
              (std::vector<std::string>{"3: CSVMBlock::OnChangedParameter -- Cannot open model file: " + missing +
                                        ". The old model will be kept. No such file or directory\n"}));
    ASSERT_TRUE(predictor.Execute());
    EXPECT_EQ(predictor.Values(), before);
    // A model that can be read replaces it.
    predictor.block.messages.clear();
    ASSERT_TRUE(predictor.block.SetString("ModelFileName", rbf.model));
    ASSERT_TRUE(predictor.block.FireTrigger("RefreshModel"));
    EXPECT_EQ(predictor.block.messages,
              std::vector<std::string>{"1: CSVMBlock::OnChangedParameter -- SVM model updated.\n"});
    ASSERT_TRUE(predictor.Execute());
    for (std::size_t r = 0; r < before.size(); ++r)
        EXPECT_EQ(predictor.Values()[r], std::stod(rbf.predicted[r][0])) << r;
}

TEST(SvmPredict, AModelRefreshedInALoopWhileAnotherThreadPredictsNeverLeavesItWithoutOne)
{
    tqc::testing::TestFolder folder;
    const Reference reference = Trained(folder, "corners", Corners(), "-s 0", false);
    Predictor predictor(Corners(), reference.model, false);
    ASSERT_TRUE(predictor.Start());
    std::atomic<bool> done{false};
    std::thread refresher([&] {
        TIME time = 1'000'000'000;
        for (int k = 0; k < 200; ++k)
            SetParameter(predictor.block.Block(), "RefreshModel", "trigger",
                         [&](IDatatype* trigger) { trigger->SetCreationTime(++time); });
        done = true;
    });
    int executions = 0;
    while (!done || executions < 50) {
        ASSERT_TRUE(predictor.Execute());
        ++executions;
    }
    refresher.join();
    for (std::size_t r = 0; r < reference.predicted.size(); ++r)
        EXPECT_EQ(predictor.Values()[r], std::stod(reference.predicted[r][0])) << r;
    const std::vector<std::string> messages = predictor.block.Messages();
    // (The block base posts a text that repeats once an activation.)
    EXPECT_FALSE(messages.empty());
    for (const std::string& message : messages)
        EXPECT_EQ(message, "1: CSVMBlock::OnChangedParameter -- SVM model updated.\n");
}

TEST(SvmPredict, AModelFileOfTheOlderFormWithAnIntegerDegreeLoads)
{
    tqc::testing::TestFolder folder;
    const std::string model = folder.Path() + "/older.txt";
    // Two support vectors, (1) and (-1), of a cubic kernel: the sign of x.
    std::ofstream(model) << "svm_type c_svc\nkernel_type polynomial\ndegree 3\ngamma 1\ncoef0 0\nnr_class 2\n"
                            "total_sv 2\nrho 0\nlabel 1 -1\nnr_sv 1 1\nSV\n1 1:1 \n-1 1:-1 \n";
    Predictor predictor({{0, 2}, {0, -0.5}, {0, 0.25}}, model, false);
    ASSERT_TRUE(predictor.Start());
    ASSERT_TRUE(predictor.Execute());
    EXPECT_EQ(predictor.Values(), (std::vector<double>{1, -1, 1}));
}

}  // namespace svm_predict_test
