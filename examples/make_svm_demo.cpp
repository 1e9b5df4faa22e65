// Builds the support-vector machine example patch through the kernel library
// and saves it in the XML patch format: two classes of points apart from each
// other, trained on by SVM Train whenever a periodic bang fires its
// TrainModel trigger.
//
//   classes (20 x 3 double matrix at the patch's start: label, x, y; ten
//            points of class 1 about (-2, -1), ten of class 2 about (2, 1))
//        -> svm (SVM Train: C-SVC, RBF, features scaled into [-1, 1]; the
//           model written to svm_demo_model.txt, the training log to
//           svm_demo_log.txt, beside the patch)
//   train (a bang every 50 ms, the first after 50 ms) -> svm.TrainModel
//
// The kernel folder must have QevMachineLearning registered.
// Usage: qev_make_svm_demo <kernel library> <output file>
#include <cmath>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kPointsPerClass = 10;
constexpr TIME kTrainPeriod = 500000;  // 50 ms in 100-ns ticks

// Row r: class 1 for the first ten rows, class 2 for the others, on two small
// circles about their centres.
double ClassItem(std::int32_t r, std::int32_t c)
{
    const bool first = r < kPointsPerClass;
    const double angle = 0.6 * (r % kPointsPerClass);
    switch (c) {
    case 0: return first ? 1 : 2;
    case 1: return (first ? -2 : 2) + 0.5 * std::cos(angle);
    default: return (first ? -1 : 1) + 0.5 * std::sin(angle);
    }
}

counted_ref<IPatch> BuildSvmDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* classes = b.Add(p, "doublematrix_generator", "classes");
    b.SetDoubleMatrix(p, classes, "value", 2 * kPointsPerClass, 3, &ClassItem);

    IBlock* svm = b.Add(p, "QevML", "SVMTrain", "svm");
    b.SetString(p, svm, "ModelFileName", "svm_demo_model.txt");
    b.SetString(p, svm, "LogFileName", "svm_demo_log.txt");

    IBlock* train = b.Add(p, "bang_generator", "train");
    b.SetBool(p, train, "periodic", true);
    b.SetTime(p, train, "period", kTrainPeriod);
    b.SetTime(p, train, "phase", kTrainPeriod);

    b.Link(p, classes, "output", svm, "InputMatrix");
    b.LinkToParameter(p, train, "bang", svm, "TrainModel");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildSvmDemo); }
