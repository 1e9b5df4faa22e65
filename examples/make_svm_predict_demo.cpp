// Builds the SVM prediction example patch through the kernel library and
// saves it in the XML patch format, with the model it predicts with beside
// it (svm_predict_demo.model, trained by LIBSVM's svm-train on twenty points
// of two classes about (-2, -1) and (2, 1)):
//
//   points (8 x 3 double matrix at the patch's start: label, x, y)
//        -> save (LibSVM Save: svm_predict_demo_data.txt, overwritten)
//   features (the same 8 points without their labels)
//        -> svm (SVM Predict with svm_predict_demo.model) -> labels (the 8 x 1
//           predicted labels written to svm_predict_demo_labels.txt)
//
// The files are named relative to the patch. The kernel folder must have
// QevMachineLearning and QevBaseMath registered.
// Usage: qev_make_svm_predict_demo <kernel library> <output file>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/files/programs.h"
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kPoints = 8;
constexpr double kPoint[kPoints][3] = {{1, -2, -1}, {2, 2, 1},  {1, -1.5, -0.5}, {2, 2.5, 1.5},
                                       {1, -2.5, 0}, {2, 1.5, 0.5}, {1, -1, -1},   {2, 1, 1}};
constexpr std::int32_t kTrainingPointsPerClass = 10;

// The model beside the patch: svm-train (C-SVC, RBF, gamma 0.5) on ten
// points of each class on small circles about their centres.
bool WriteModel(const std::filesystem::path& folder)
{
    const std::filesystem::path data = folder / "svm_predict_demo_training.txt";
    {
        std::ofstream out(data);
        for (std::int32_t r = 0; r < 2 * kTrainingPointsPerClass; ++r) {
            const bool first = r < kTrainingPointsPerClass;
            const double angle = 0.6 * (r % kTrainingPointsPerClass);
            char line[96];
            std::snprintf(line, sizeof line, "%d 1:%.6f 2:%.6f\n", first ? 1 : 2,
                          (first ? -2 : 2) + 0.5 * std::cos(angle), (first ? -1 : 1) + 0.5 * std::sin(angle));
            out << line;
        }
    }
    const bool trained = tqc::RunProgram({QEV_SVM_TRAIN, "-q", "-s", "0", "-t", "2", "-g", "0.5", "-c", "1", data.string(),
                                          (folder / "svm_predict_demo.model").string()}) == 0;
    std::filesystem::remove(data);
    return trained;
}

counted_ref<IPatch> BuildSvmPredictDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* points = b.Add(p, "doublematrix_generator", "points");
    b.SetDoubleMatrix(p, points, "value", kPoints, 3, [](std::int32_t r, std::int32_t c) { return kPoint[r][c]; });
    IBlock* save = b.Add(p, "QevML", "LibSVMSave", "save");
    b.SetString(p, save, "FileName", "svm_predict_demo_data.txt");

    IBlock* features = b.Add(p, "doublematrix_generator", "features");
    b.SetDoubleMatrix(p, features, "value", kPoints, 2,
                      [](std::int32_t r, std::int32_t c) { return kPoint[r][c + 1]; });
    IBlock* svm = b.Add(p, "QevML", "SVM", "svm");
    b.SetString(p, svm, "ModelFileName", "svm_predict_demo.model");
    IBlock* labels = b.Add(p, "base", "doublematrix_to_file", "labels");
    b.SetString(p, labels, "filename", "svm_predict_demo_labels.txt");

    b.Link(p, points, "output", save, "InputMatrix");
    b.Link(p, features, "output", svm, "InputMatrix");
    b.Link(p, svm, "OutputVector", labels, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    const int written = Qev::examples::WritePatch(argc, argv, &BuildSvmPredictDemo);
    if (written != 0)
        return written;
    if (!WriteModel(std::filesystem::absolute(argv[2]).parent_path())) {
        std::fprintf(stderr, "svm-train did not write the model\n");
        return 1;
    }
    return 0;
}
