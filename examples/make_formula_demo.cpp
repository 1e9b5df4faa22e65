// Builds the formula example patch through the kernel library and saves it
// in the XML patch format: a counter of bangs from 1 to 4 into the function
// evaluator's sqrt(x1)/(x1^2), beside an evaluator without inputs that
// computes 2*pi when the patch starts, both gathered into a row written to a
// text file beside the patch.
//
//   tick (every 10 ms) -> count (Counter: real, bounded, 1 to 4 by 1)
//                      -> root (FunctionEvaluator: sqrt(x1)/(x1^2)) -> row.input_00
//   turn (FunctionEvaluator: no inputs, 2*pi)                       -> row.input_01
//   row (Matrix Composer: 1 x 2, By row) -> file ("formula_demo.txt")
//
// Once the count has reached 4 the file holds the row [0.125 6.283185307179586].
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevSystem registered.
// Usage: qev_make_formula_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 100000;  // 10 ms in 100-ns ticks
constexpr double kFirst = 1.0;
constexpr double kLast = 4.0;
constexpr std::int32_t kByRow = 0;

counted_ref<IPatch> BuildFormulaDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* count = b.AddTickedCount(p, kTickPeriod, kFirst, kLast);
    IBlock* root = b.Add(p, "system", "function_evaluator", "root");
    b.SetString(p, root, "expression", "sqrt(x1)/(x1^2)");
    IBlock* turn = b.Add(p, "system", "function_evaluator", "turn");
    b.SetInt(p, turn, "num_inputs", 0);
    b.SetString(p, turn, "expression", "2*pi");
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kByRow);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", 2);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "formula_demo.txt");

    b.Link(p, count, "Output", root, "input_1");
    b.Link(p, root, "output", row, "input_00");
    b.Link(p, turn, "output", row, "input_01");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildFormulaDemo); }
