// Builds the demo patch in memory through the kernel library and saves it in
// the XML patch format, so that examples/demo.qevx carries every block's full
// signature, as the editor would write it:
//
//   generator (2.5) -> scale (x 4) -> delay (0.5 s) -> offset [ in -> add (+1) -> out ]
//
// Usage: qev_make_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "qev/ISubpatchPinBlocks.h"

namespace {

using namespace Qev;

constexpr double kGeneratorValue = 2.5;
constexpr double kScale = 4.0;
constexpr double kOffset = 1.0;
constexpr TIME kDelay = 5'000'000;  // 0.5 s in 100-ns ticks
constexpr std::int32_t kMultiply = 3;

counted_ref<IPatch> BuildDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IBlock* generator = b.Add(*patch.get(), "double_generator", "generator");
    b.SetDouble(*patch.get(), generator, "value", kGeneratorValue);
    IBlock* scale = b.Add(*patch.get(), "scalar_arith_op_double", "scale");
    b.SetInt(*patch.get(), scale, "op_type", kMultiply);
    b.SetDouble(*patch.get(), scale, "scalar_value", kScale);
    IBlock* delay = b.Add(*patch.get(), "delay", "delay");
    b.SetTime(*patch.get(), delay, "delay", kDelay);

    // The inner patch: its pin blocks become the subpatch's pins "in" and "out".
    counted_ref<IPatch> inner(b.Kernel().CreatePatch());
    IBlock* in = b.Add(*inner.get(), "subpatch_input_pin", "in");
    IBlock* add = b.Add(*inner.get(), "scalar_arith_op_double", "add");
    b.SetDouble(*inner.get(), add, "scalar_value", kOffset);
    IBlock* out = b.Add(*inner.get(), "subpatch_output_pin", "out");
    b.Link(*inner.get(), in, "output", add, "input");
    b.Link(*inner.get(), add, "output", out, "input");
    dynamic_cast<IIDBase&>(*in).SetID("in");
    dynamic_cast<IIDBase&>(*out).SetID("out");

    IBlock* offset = b.Add(*patch.get(), "subpatch", "offset");
    dynamic_cast<ISubpatchBlockOperations&>(*offset).SetPatch(inner.get());

    b.Link(*patch.get(), generator, "output", scale, "input");
    b.Link(*patch.get(), scale, "output", delay, "input");
    b.Link(*patch.get(), delay, "output", offset, "in");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    return Qev::examples::WritePatch(argc, argv, &BuildDemo);
}
