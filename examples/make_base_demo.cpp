// Builds the base blocks example patch through the kernel library and saves
// it in the XML patch format: a set-reset flip-flop latched by a bool
// generator, and a threshold crossing detector on a double generator.
//
//   arm (true) ----> latch (SetReset).Set          latch.Output: true
//   disarm (false) -> latch.Reset
//   level (2.5) -> cross (ThresholdCrossing, threshold 1, upward)
//
// The kernel folder must have QevBaseDatatypes and QevBase registered.
// Usage: qev_make_base_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr double kLevel = 2.5;
constexpr double kThreshold = 1.0;
constexpr std::int32_t kUpward = 1;
constexpr std::int32_t kSetWins = 1;

void SetBool(examples::PatchBuilder& b, IPatch& patch, IBlock* block, const char* id, bool value)
{
    counted_ref<IDatatype> datatype(b.Services().CreateDatatype("kernel", "bool"));
    dynamic_cast<IBool&>(*datatype.get()).SetValue(value);
    if (!patch.SetBlockParameterValue(block, id, datatype.get()))
        throw std::runtime_error(std::string("Parameter refused: ") + id);
}

counted_ref<IPatch> BuildBaseDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* arm = b.Add(p, "bool_generator", "arm");
    SetBool(b, p, arm, "value", true);
    IBlock* latch = b.Add(p, "base", "SetReset", "latch");
    b.SetInt(p, latch, "UndefinedBehaviour", kSetWins);
    b.Link(p, arm, "output", latch, "Set");
    IBlock* disarm = b.Add(p, "bool_generator", "disarm");
    SetBool(b, p, disarm, "value", false);
    b.Link(p, disarm, "output", latch, "Reset");

    IBlock* level = b.Add(p, "double_generator", "level");
    b.SetDouble(p, level, "value", kLevel);
    IBlock* cross = b.Add(p, "base", "ThresholdCrossing", "cross");
    b.SetInt(p, cross, "Mode", kUpward);
    b.SetDouble(p, cross, "Threshold", kThreshold);
    b.Link(p, level, "output", cross, "Input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildBaseDemo); }
