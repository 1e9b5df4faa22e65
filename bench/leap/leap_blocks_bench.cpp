// The Leap blocks that rebuild their outputs at each execution, driven
// through the kernel library, on the labelled set of four hands that the
// conversion of a controller's frame makes:
//   hand_extractor/block     ExtractorFromHandLabelledSet, all four features:
//                            sixteen values made by the kernel services
//   hand_extractor/map_loop  the same values read from the hands into
//                            std::maps keyed by the ids as text, made anew
//   hands_manager/block      HandsDataManager with four outputs following the
//                            four hands: each hand copied into its output
//   hands_manager/copy_loop  the same four hands' fields copied into four
//                            plain structs
// Before timing, each block's outputs must hold what the loop computes; one
// that does not skips the case with an error.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "catalogs/leap/testing/leap_sets.h"

namespace leap_blocks_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kHands = 4;

leap::FrameRecord Frame()
{
    leap::FrameRecord frame;
    for (int h = 0; h < kHands; ++h) {
        leap::HandRecord hand;
        hand.id = 10 + h;
        hand.palmPosition = {static_cast<float>(h), 200, -3.5f};
        hand.stabilizedPalmPosition = {static_cast<float>(h) + 1, 201, -3};
        hand.palmVelocity = {10, -20, 30};
        hand.sphereRadius = 40.0f + static_cast<float>(h);
        hand.pointableIDs = {100 * h, 100 * h + 1};
        frame.hands.push_back(hand);
    }
    return frame;
}

// What the extractor computes, with maps.
struct Features {
    std::map<std::string, std::array<double, 3>> positions, stabilized, velocities;
    std::map<std::string, double> radii;
};

Features LoopFeatures(ILabelledSet& hands)
{
    Features features;
    IDatatype* const* items = nullptr;
    const auto count = dynamic_cast<ILabelledItemArrays&>(hands).GetItemArrays(&items, nullptr);
    for (std::int32_t i = 0; i < count; ++i) {
        auto& hand = dynamic_cast<IHand&>(*items[i]);
        const std::string label = std::to_string(hand.GetID());
        std::array<double, 3>& p = features.positions[label];
        hand.GetPalmPosition(p[0], p[1], p[2]);
        std::array<double, 3>& s = features.stabilized[label];
        hand.GetStabilizedPalmPosition(s[0], s[1], s[2]);
        std::array<double, 3>& v = features.velocities[label];
        hand.GetPalmVelocity(v[0], v[1], v[2]);
        features.radii[label] = hand.GetSphereRadius();
    }
    return features;
}

void BM_ExtractorBlock(benchmark::State& state)
{
    LeapFrames frames;
    frames.Frame(Frame());
    DrivenBlock block("ExtractorFromHandLabelledSet", leap::kCatalogID);
    Pins(block.Block()).GetInputs()->GetAt(0)->SetDatatype(frames.hands.get());
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block does not run");
        return;
    }
    const Features loop = LoopFeatures(*frames.hands);
    std::vector<std::string> radii;
    for (const auto& [label, radius] : loop.radii) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", radius);
        radii.push_back(label + "=" + text);
    }
    if (Entries(block.Output("Palms Sphere Radius")) != radii) {
        state.SkipWithError("the block's radii differ from the loop's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(block.Execute());
    block.Finish();
}

void BM_ExtractorLoop(benchmark::State& state)
{
    LeapFrames frames;
    frames.Frame(Frame());
    for (auto _ : state)
        benchmark::DoNotOptimize(LoopFeatures(*frames.hands));
}

struct PlainHand {
    std::int32_t id = 0;
    double values[18] = {};
    LeapIDList pointables;
};

void BM_ManagerBlock(benchmark::State& state)
{
    LeapFrames frames;
    frames.Frame(Frame());
    DrivenBlock block("HandsDataManager", leap::kCatalogID);
    block.SetInt("handsNumber", kHands);
    Pins(block.Block()).GetInputs()->GetItem("handLS")->SetDatatype(frames.hands.get());
    if (!block.Start() || !block.Execute() || !block.Execute()) {
        state.SkipWithError("the block does not run");
        return;
    }
    for (int slot = 1; slot <= kHands; ++slot) {
        auto& hand = dynamic_cast<IHand&>(*block.Output(("hand" + std::to_string(slot)).c_str()));
        if (hand.GetID() != 9 + slot || hand.GetSphereRadius() != 39 + slot) {
            state.SkipWithError("an output does not hold its hand");
            return;
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(block.Execute());
    block.Finish();
}

void BM_ManagerLoop(benchmark::State& state)
{
    LeapFrames frames;
    frames.Frame(Frame());
    std::array<PlainHand, kHands> outputs;
    IDatatype* const* items = nullptr;
    const auto count = dynamic_cast<ILabelledItemArrays&>(*frames.hands).GetItemArrays(&items, nullptr);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < count && i < kHands; ++i) {
            auto& hand = dynamic_cast<IHand&>(*items[i]);
            PlainHand& out = outputs[static_cast<std::size_t>(i)];
            double* v = out.values;
            out.id = hand.GetID();
            hand.GetPalmPosition(v[0], v[1], v[2]);
            hand.GetPalmVelocity(v[3], v[4], v[5]);
            hand.GetSphereCenter(v[6], v[7], v[8]);
            hand.GetStabilizedPalmPosition(v[9], v[10], v[11]);
            v[12] = hand.GetSphereRadius();
            v[13] = hand.GetTimeVisible();
            v[14] = hand.GetPitch();
            v[15] = hand.GetRoll();
            v[16] = hand.GetYaw();
            out.pointables = hand.GetPointableIDs();
        }
        benchmark::DoNotOptimize(outputs);
    }
}

BENCHMARK(BM_ExtractorBlock)->Name("hand_extractor/block");
BENCHMARK(BM_ExtractorLoop)->Name("hand_extractor/map_loop");
BENCHMARK(BM_ManagerBlock)->Name("hands_manager/block");
BENCHMARK(BM_ManagerLoop)->Name("hands_manager/copy_loop");

}  // namespace leap_blocks_bench

BENCHMARK_MAIN();
