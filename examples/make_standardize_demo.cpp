// Builds the feature standardiser example patch through the kernel library
// and saves it in the XML patch format, with the training set it reads beside
// it (standardize_demo_training.txt: a size line, comments, CR LF line ends).
//
//   vector (1 x 3 double matrix [4 12 -1]) -> standardize (Standardize,
//        file variant: the training set's five instances of three attributes)
//        -> file (standardize_demo.txt, beside the patch)
//
// Each attribute of the vector becomes its distance from the mean of its
// column of the training set and the vector together, in sample deviations
// of that column.
// The kernel folder must have QevBaseMath and QevMachineLearning registered.
// Usage: qev_make_standardize_demo <kernel library> <output file>
#include <filesystem>
#include <fstream>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr double kVector[] = {4, 12, -1};
constexpr std::int32_t kAttributes = 3;
constexpr const char* kTrainingFile = "standardize_demo_training.txt";
constexpr const char* kTraining =
    "// The training set of the feature standardiser example:\r\n"
    "// five instances (rows) of three attributes (columns).\r\n"
    "5x3\r\n"
    "1 10 -2\r\n"
    "2 14 0.5\r\n"
    "# the third attribute is constant but for this row\r\n"
    "3 9 0\r\n"
    "4 13 0\r\n"
    "5 11.5 0\r\n";

counted_ref<IPatch> BuildStandardizeDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* vector = b.Add(p, "doublematrix_generator", "vector");
    b.SetDoubleMatrix(p, vector, "value", 1, kAttributes, [](std::int32_t, std::int32_t c) { return kVector[c]; });
    IBlock* standardize = b.Add(p, "QevML", "Standardize2", "standardize");
    b.SetString(p, standardize, "TrainingSetFile", kTrainingFile);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "standardize_demo.txt");
    b.Link(p, vector, "output", standardize, "InFeatureVector");
    b.Link(p, standardize, "OutFeatureVector", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3) {
        const std::filesystem::path training = std::filesystem::path(argv[2]).parent_path() / kTrainingFile;
        std::ofstream(training, std::ios::binary) << kTraining;
    }
    return Qev::examples::WritePatch(argc, argv, &BuildStandardizeDemo);
}
