// Builds the base blocks example patch through the kernel library and saves
// it in the XML patch format: a set-reset flip-flop latched by a bool
// generator, and a circular real counter of bangs watched by a threshold
// crossing detector.
//
//   arm (true) ----> latch (SetReset).Set          latch.Output: true
//   disarm (false) -> latch.Reset
//   tick (every 10 ms) -> count (Counter: real, 0 to 1 by 0.25, circular)
//                      -> cross (ThresholdCrossing, threshold 0.6, upward):
//                         fires once per turn of the counter
//   tick -> dice (RandomGenerator: uniform 1 to 7, integer output)
//        -> dedupe (RemoveDuplicates): the throws that differ from the last
//   tick -> steps (Accumulator: 1, 2, 3, 4 round, an upper loop from 0 to 4)
//        -> route (Demultiplexer, 2 outputs): the steps in turn
//
// The dice keeps the parameters of its distributions in its private data,
// which the saved file holds.
//
// The kernel folder must have QevBaseDatatypes and QevBase registered.
// Usage: qev_make_base_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kSetWins = 1;
constexpr TIME kTickPeriod = 100000;  // 10 ms in 100-ns ticks
constexpr std::int32_t kReal = 1;
constexpr std::int32_t kCircular = 2;
constexpr double kCountBegin = 0.0;
constexpr double kCountEnd = 1.0;
constexpr double kCountStep = 0.25;
constexpr std::int32_t kUpward = 1;
constexpr double kThreshold = 0.6;
constexpr std::int32_t kIntegerOutput = 1;
constexpr double kDiceLow = 1.0;
constexpr double kDiceHigh = 7.0;
constexpr std::int32_t kLoop = 2;
constexpr std::int32_t kStepsTop = 4;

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

    IBlock* tick = b.Add(p, "bang_generator", "tick");
    SetBool(b, p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* count = b.Add(p, "base", "Counter", "count");
    b.SetInt(p, count, "Type", kReal);
    b.SetInt(p, count, "TypeCounter", kCircular);
    b.SetDouble(p, count, "Begin", kCountBegin);
    b.SetDouble(p, count, "End", kCountEnd);
    b.SetDouble(p, count, "Step", kCountStep);
    b.Link(p, tick, "bang", count, "Input");
    IBlock* cross = b.Add(p, "base", "ThresholdCrossing", "cross");
    b.SetInt(p, cross, "Mode", kUpward);
    b.SetDouble(p, cross, "Threshold", kThreshold);
    b.Link(p, count, "Output", cross, "Input");

    IBlock* dice = b.Add(p, "base", "RandomGenerator", "dice");
    b.SetInt(p, dice, "OutputType", kIntegerOutput);
    b.SetDouble(p, dice, "MaxOutput", kDiceHigh);
    b.SetDouble(p, dice, "MinOutput", kDiceLow);
    b.Link(p, tick, "bang", dice, "SyncIn");
    IBlock* dedupe = b.Add(p, "base", "remove_duplicates", "dedupe");
    b.Link(p, dice, "RandomOutput", dedupe, "Input");

    IBlock* steps = b.Add(p, "base", "CAccumulator", "steps");
    b.SetInt(p, steps, "upper_bound_mode", kLoop);
    b.SetInt(p, steps, "max_value", kStepsTop);
    b.Link(p, tick, "bang", steps, "input");
    IBlock* route = b.Add(p, "base", "Demux", "route");
    b.Link(p, steps, "output", route, "Input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildBaseDemo); }
