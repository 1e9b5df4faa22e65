// The SVM blocks of the machine-learning catalog beside LIBSVM called
// directly on the same work, one thread each.
//
// One C-SVC training with the RBF kernel on 2,000 rows of 20 features (two
// overlapping classes), one model file written per iteration:
//   svm_train/block   SVM Train made by the kernel library: the rows taken from
//                     its input, scaled into [-1, 1], trained on its worker and
//                     saved, the next activation waiting for the training's end
//   svm_train/libsvm  svm_train and svm_save_model called directly on the same
//                     scaled problem with the same parameters
// Before timing, both write a model of the same text, or the case is skipped
// with an error.
//
// The prediction of 10,000 rows of 20 features with an RBF model of about 500
// support vectors, per iteration:
//   svm_predict/block   SVM Predict made by the kernel library: a new input,
//                       one activation, the 10,000 labels on its output
//   svm_predict/libsvm  svm_predict called directly on each row (what
//                       svm-predict does)
// Both give the same labels before timing, or the case is skipped with an
// error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/machine_learning/svm/svm_library.h"
#include "catalogs/machine_learning/testing/svm_parameters.h"
#include "common/files/test_folder.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace svm_bench {

using namespace Qev;

constexpr int kRows = 2000;
constexpr int kFeatures = 20;

// Label and features of each row, as the block's input holds them.
const std::vector<double>& Data()
{
    static const std::vector<double> data = [] {
        std::vector<double> values;
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 1.0);
        for (int r = 0; r < kRows; ++r) {
            const double label = r % 2 ? 1 : 2;
            values.push_back(label);
            for (int j = 0; j < kFeatures; ++j)
                values.push_back(noise(random) + (label == 1 ? 0.35 : -0.35) * (j % 3 == 0 ? 1 : 0));
        }
        return values;
    }();
    return data;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

svm_parameter Parameters() { return ml::testing::DefaultParameters(1.0 / kFeatures); }

// The problem as the block scales it.
struct ScaledProblem {
    ScaledProblem()
    {
        ml::FeatureRanges ranges;
        ranges.resize(kFeatures);
        int largest = 0;
        std::vector<ml::NodeArray> raw;
        for (int r = 0; r < kRows; ++r) {
            const double* row = Data().data() + r * (kFeatures + 1);
            raw.push_back(ml::MakeNodes(row, kFeatures + 1, largest, &ranges));
            labels.push_back(row[0]);
        }
        for (const ml::NodeArray& nodes : raw) {
            rows.push_back(ml::ScaledNodes(nodes.get(), ranges, -1, 1));
            x.push_back(rows.back().get());
        }
        problem = {kRows, labels.data(), x.data()};
    }
    std::vector<double> labels;
    std::vector<ml::NodeArray> rows;
    std::vector<svm_node*> x;
    svm_problem problem{};
};

bool TrainDirectly(const ScaledProblem& scaled, const std::string& path)
{
    const svm_parameter parameters = Parameters();
    ml::Model model(svm_train(&scaled.problem, &parameters));
    return model && svm_save_model(path.c_str(), model.get()) == 0;
}

class BlockTrainer {
public:
    BlockTrainer()
    {
        block.SetString("ModelFileName", Model());
        block.SetBool("EnableLog", false);
        block.SetBool("EnableMaxSize", false);
        block.SetInt("TrainingMode", 1);  // One shot: each training on the rows fed since
        m_input = block.FeedMatrix("InputMatrix", "double-matrix", kRows, kFeatures + 1);
        dynamic_cast<IMatrix<double>&>(*m_input).SetData(Data().data());
        started = block.Start();
        testing::SetRunning(block, true);
    }
    std::string Model() const { return folder.Path() + "/model.txt"; }
    // Rows in, a training asked for, its end awaited: true when it saved a model.
    bool Train()
    {
        std::filesystem::remove(Model());
        testing::Renew(m_input);
        block.Execute();
        block.FireTrigger("TrainModel");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(Model())) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        // Waits for the training's end and gives TrainedFlag 1 (the input has
        // no new value: its rows are not taken again).
        block.Execute();
        return dynamic_cast<IInt*>(block.Output("TrainedFlag"))->GetValue() == 1;
    }

    tqc::testing::TestFolder folder;
    testing::DrivenBlock block{"SVMTrain", "QevML"};
    bool started = false;

private:
    IDatatype* m_input = nullptr;
};

// The model that LIBSVM writes directly, for the checks.
const std::string& DirectModelText()
{
    static const std::string text = [] {
        const ml::ProgressToLog quiet(nullptr);
        tqc::testing::TestFolder folder;
        const std::string path = folder.Path() + "/direct.txt";
        return TrainDirectly(ScaledProblem(), path) ? ReadFile(path) : std::string();
    }();
    return text;
}

void BlockTraining(benchmark::State& state)
{
    BlockTrainer trainer;
    if (!trainer.started || !trainer.Train() || ReadFile(trainer.Model()) != DirectModelText()) {
        state.SkipWithError("the block's model is not LIBSVM's own");
        return;
    }
    for (auto _ : state) {
        if (!trainer.Train()) {
            state.SkipWithError("no model saved");
            return;
        }
    }
}
BENCHMARK(BlockTraining)->Name("svm_train/block")->Unit(benchmark::kMillisecond)->UseRealTime();

void DirectTraining(benchmark::State& state)
{
    const ml::ProgressToLog quiet(nullptr);
    const ScaledProblem scaled;
    tqc::testing::TestFolder folder;
    const std::string path = folder.Path() + "/model.txt";
    if (!TrainDirectly(scaled, path) || ReadFile(path) != DirectModelText()) {
        state.SkipWithError("no model saved");
        return;
    }
    for (auto _ : state) {
        if (!TrainDirectly(scaled, path)) {
            state.SkipWithError("no model saved");
            return;
        }
    }
}
BENCHMARK(DirectTraining)->Name("svm_train/libsvm")->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kPredictedRows = 10000;

// The rows to predict: features of the training kind, without labels.
const std::vector<double>& Features()
{
    static const std::vector<double> features = [] {
        std::vector<double> values;
        std::mt19937 random(13);
        std::normal_distribution<double> noise(0.0, 1.0);
        for (int r = 0; r < kPredictedRows * kFeatures; ++r)
            values.push_back(noise(random));
        return values;
    }();
    return features;
}

// A model of some 500 support vectors, trained on the first 1,000 rows of
// the training problem (its classes overlap).
struct PredictionModel {
    PredictionModel() : path(folder.Path() + "/model.txt")
    {
        const ml::ProgressToLog quiet(nullptr);
        const ScaledProblem scaled;
        svm_problem part = scaled.problem;
        part.l = 1000;
        const svm_parameter parameters = Parameters();
        ml::Model trained(svm_train(&part, &parameters));
        saved = trained && svm_save_model(path.c_str(), trained.get()) == 0;
        std::string refusal;
        model = ml::LoadModel(path, refusal);
    }
    tqc::testing::TestFolder folder;
    std::string path;
    bool saved = false;
    ml::SharedModel model;
};

const PredictionModel& TheModel()
{
    static const PredictionModel model;
    return model;
}

std::vector<double> PredictDirectly(const svm_model& model)
{
    std::vector<double> labels(kPredictedRows);
    std::vector<svm_node> nodes(kFeatures + 1);
    for (int r = 0; r < kPredictedRows; ++r) {
        ml::FillFeatureNodes(Features().data() + r * kFeatures, kFeatures, nodes.data());
        labels[static_cast<std::size_t>(r)] = svm_predict(&model, nodes.data());
    }
    return labels;
}

void BlockPrediction(benchmark::State& state)
{
    const PredictionModel& model = TheModel();
    testing::DrivenBlock block("SVM", "QevML");
    block.SetString("ModelFileName", model.path);
    IDatatype* input = block.FeedMatrix("InputMatrix", "double-matrix", kPredictedRows, kFeatures);
    dynamic_cast<IMatrix<double>&>(*input).SetData(Features().data());
    if (!model.saved || !model.model || !block.Start()) {
        state.SkipWithError("no model");
        return;
    }
    testing::Renew(input);
    block.Execute();
    auto& output = dynamic_cast<IMatrix<double>&>(*block.Output("OutputVector"));
    const std::vector<double> labels(output.GetData(), output.GetData() + kPredictedRows);
    if (labels != PredictDirectly(*model.model)) {
        state.SkipWithError("the block's labels are not LIBSVM's own");
        return;
    }
    state.counters["support_vectors"] = model.model->l;
    for (auto _ : state) {
        testing::Renew(input);
        block.Execute();
        benchmark::DoNotOptimize(output.GetData());
    }
}
BENCHMARK(BlockPrediction)->Name("svm_predict/block")->Unit(benchmark::kMillisecond)->UseRealTime();

void DirectPrediction(benchmark::State& state)
{
    const PredictionModel& model = TheModel();
    if (!model.saved || !model.model) {
        state.SkipWithError("no model");
        return;
    }
    state.counters["support_vectors"] = model.model->l;
    for (auto _ : state)
        benchmark::DoNotOptimize(PredictDirectly(*model.model));
}
BENCHMARK(DirectPrediction)->Name("svm_predict/libsvm")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace svm_bench

BENCHMARK_MAIN();
