// Builds the legacy example patch through the kernel library and saves it in
// the XML patch format: a ramp of five double generators, each through the
// converters into a threshold block of the previous generation (the legacy
// catalog's test threshold component, threshold 0.5, "Above") and back to
// doubles, gathered into a row written to a text file beside the patch.
//
//   at_<k> (DoubleGenerator: 0.1, 0.3, 0.5, 0.7, 0.9)
//     -> threshold_<k> (legacy threshold: 1 above 0.5, else 0)
//     -> row.input_0<k> (Matrix Composer: 1 x 5, By row)
//   row -> file (WriteMatrixToFile - double: "legacy_demo.txt")
//
// The file holds the row [0 0 0 1 1]. The legacy blocks are the in-tree
// simulated components (QEV_LEGACY_SIMULATED=1, which the writer sets for
// itself); without the switch the legacy catalog lists no such class. The
// kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevLegacy registered.
// Usage: qev_make_legacy_demo <kernel library> <output file>
#include <cstdlib>
#include <string>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

// The threshold component of the simulated legacy components.
constexpr const char* kThresholdClass = "{6E1B0C52-3D7A-4F18-9B2E-5A0C7D41E963}";
constexpr double kRamp[] = {0.1, 0.3, 0.5, 0.7, 0.9};
constexpr double kThreshold = 0.5;
constexpr std::int32_t kAbove = 0;
constexpr std::int32_t kByRow = 0;

counted_ref<IPatch> BuildLegacyDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    constexpr auto kCount = static_cast<std::int32_t>(std::size(kRamp));
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kByRow);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", kCount);
    for (std::int32_t k = 0; k < kCount; ++k) {
        const std::string at = "at_" + std::to_string(k);
        IBlock* value = b.Add(p, "double_generator", at.c_str());
        b.SetDouble(p, value, "value", kRamp[k]);
        const std::string label = "threshold_" + std::to_string(k);
        IBlock* threshold = b.Add(p, "legacy", kThresholdClass, label.c_str());
        b.SetDouble(p, threshold, "0", kThreshold);
        b.SetInt(p, threshold, "1", kAbove);
        const std::string input = "input_0" + std::to_string(k);
        b.Link(p, value, "output", threshold, "Input 0");
        b.Link(p, threshold, "Output 0", row, input.c_str());
    }
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "legacy_demo.txt");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    // The simulated components are what the example is made of.
    setenv("QEV_LEGACY_SIMULATED", "1", 1);
    return Qev::examples::WritePatch(argc, argv, &BuildLegacyDemo);
}
