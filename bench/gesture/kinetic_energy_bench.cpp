// The kinetic energy index made by the kernel library and driven through its
// Execute on a 20-joint skeleton (Microsoft SDK labels, their default
// weights), 10^5 frames a run: what a patch pays per frame, the labelled
// set's per-label look-ups and the copy of the previous skeleton included.
// Beside it a plain loop over two arrays of 20 joints computing the same sum
// and keeping the frame as the previous one, and, for what one execution
// through the kernel costs whatever the block computes, the motion duration
// block on a scalar, and what a walk over the set's items reading each one
// costs, item by item or through the set's bulk faces.
// Names: kinetic_energy/20_joints/<block|plain_loop|set_walk|set_bulk_walk>,
// kinetic_energy/execution_floor/motion_duration.
//
// Before timing, the block's energy of a moved skeleton is compared with the
// loop's; a relative difference of more than 1e-12 skips the case with an
// error.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "catalogs/gesture/body_movement/skeleton_label_presets.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace kinetic_energy_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kJoints = 20;
constexpr int kFrames = 100'000;
constexpr const char* kPointClass = "base_geometric_point_3d_double";

using Skeleton = std::array<std::array<double, 3>, kJoints>;

Skeleton RandomSkeleton(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    Skeleton joints;
    for (auto& joint : joints)
        for (double& c : joint)
            c = coordinate(random);
    return joints;
}

// The default weights as the block lists them, in the preset's order.
std::array<double, kJoints> Weights(DrivenBlock& block)
{
    std::array<double, kJoints> weights;
    for (int j = 0; j < kJoints; ++j)
        weights[j] = dynamic_cast<IDouble&>(*Pins(block.Block()).GetParameters()
                                                 ->GetItem(gesture::kMicrosoftSdkJoints[j].label)
                                                 ->GetDatatype())
                         .GetValue();
    return weights;
}

// The plain formulation: sum of w * 0.5 * |now - before|^2, then the frame
// becomes the previous one.
double PlainEnergy(const std::array<double, kJoints>& weights, const Skeleton& now, Skeleton& before)
{
    double energy = 0.0;
    for (int j = 0; j < kJoints; ++j) {
        const double dx = now[j][0] - before[j][0];
        const double dy = now[j][1] - before[j][1];
        const double dz = now[j][2] - before[j][2];
        energy += weights[j] * 0.5 * (dx * dx + dy * dy + dz * dz);
    }
    before = now;
    return energy;
}

struct BlockRun {
    DrivenBlock block{"KineticEnergyIndex", "QevGP"};
    ILabelledSet* input = nullptr;
    std::array<IGeometricPoint3DDouble*, kJoints> points{};
    // The output as the next block reads it: taken once, not looked up by id
    // each frame.
    IDouble* output = nullptr;

    BlockRun()
    {
        block.SetInt("KineticEnergyIndexInputType", gesture::MicrosoftSdkLabels);
        input = &dynamic_cast<ILabelledSet&>(*block.Feed("KineticEnergyIndexInput",
                                                          "base_geometric_labelled_set_3d_double", "base"));
        for (int j = 0; j < kJoints; ++j) {
            Held<IDatatype> point(Services().CreateDatatype("base", kPointClass));
            Held<ILabelledSet::iterator_type> at(input->AddItem(gesture::kMicrosoftSdkJoints[j].label, point.get()));
            points[j] = &dynamic_cast<IGeometricPoint3DDouble&>(*input->GetItem(gesture::kMicrosoftSdkJoints[j].label));
        }
        block.Start();
        output = &dynamic_cast<IDouble&>(*block.Output("KineticEnergyIndexOutput"));
    }
    void Set(const Skeleton& joints)
    {
        for (int j = 0; j < kJoints; ++j)
            points[j]->SetPoint(joints[j][0], joints[j][1], joints[j][2]);
    }
    double Step()
    {
        Renew(input);
        block.Execute();
        return output->GetValue();
    }
};

void BM_Block(benchmark::State& state)
{
    BlockRun run;
    const Skeleton first = RandomSkeleton(1), second = RandomSkeleton(2);
    Skeleton before = first;
    const double expected = PlainEnergy(Weights(run.block), second, before);
    run.Set(first);
    run.Step();
    run.Set(second);
    const double energy = run.Step();
    if (!(std::fabs(energy - expected) <= 1e-12 * expected) || !(expected > 0.0)) {
        state.SkipWithError("the energies differ");
        return;
    }
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
            benchmark::DoNotOptimize(run.Step());
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_PlainLoop(benchmark::State& state)
{
    BlockRun weightsOnly;
    const std::array<double, kJoints> weights = Weights(weightsOnly.block);
    const Skeleton frame = RandomSkeleton(2);
    Skeleton before = RandomSkeleton(1);
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f) {
            benchmark::DoNotOptimize(frame.data());
            benchmark::DoNotOptimize(PlainEnergy(weights, frame, before));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_ExecutionFloor(benchmark::State& state)
{
    DrivenBlock block("MotionDuration", "QevGP");
    auto* input = block.Feed("SegmentationSignal", "double");
    block.Start();
    auto& output = dynamic_cast<IDouble&>(*block.Output("MotionDuration"));
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame) {
            Renew(input);
            block.Execute();
            benchmark::DoNotOptimize(output.GetValue());
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// What reading the skeleton costs through the labelled set's interface alone,
// whatever a block does with it: the items visited in label order, each
// one's class asked and its coordinates read through the face cast on the
// first walk, nothing else.
void BM_SetWalk(benchmark::State& state)
{
    BlockRun run;
    run.Set(RandomSkeleton(2));
    class Reader final : public ILabelledCollectionConstVisitor<IDatatype> {
    public:
        bool Visit(const char*, IDatatype* item) override
        {
            benchmark::DoNotOptimize(item->GetClass());
            if (at == faces.size())
                faces.push_back(&dynamic_cast<IGeometricPoint3DDouble&>(*item));
            faces[at++]->GetPoint(xyz);
            sum += xyz[0] + xyz[1] + xyz[2];
            return true;
        }
        std::vector<IGeometricPoint3DDouble*> faces;
        std::size_t at = 0;
        double xyz[3] = {};
        double sum = 0.0;
    } reader;
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame) {
            reader.at = 0;
            run.input->Accept(&reader);
            benchmark::DoNotOptimize(reader.sum);
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// The same read through the set's bulk faces, as a block does while the
// skeleton keeps its items: the items version asked, the points in one call.
void BM_SetBulkWalk(benchmark::State& state)
{
    BlockRun run;
    run.Set(RandomSkeleton(2));
    const auto& items = dynamic_cast<const ILabelledItemArrays&>(*run.input);
    const auto& points = dynamic_cast<const I3DPointArrayDouble&>(*run.input);
    std::array<double, 3 * kJoints> xyz{};
    std::uint64_t versions = 0;
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame) {
            versions += items.GetItemsVersion();
            points.GetPoints(xyz.data(), nullptr, kJoints);
            benchmark::DoNotOptimize(xyz.data());
            benchmark::ClobberMemory();
        }
    benchmark::DoNotOptimize(versions);
    state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_Block)->Name("kinetic_energy/20_joints/block")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Name("kinetic_energy/20_joints/plain_loop")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetWalk)->Name("kinetic_energy/20_joints/set_walk")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetBulkWalk)->Name("kinetic_energy/20_joints/set_bulk_walk")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecutionFloor)->Name("kinetic_energy/execution_floor/motion_duration")->Unit(benchmark::kMillisecond);

}  // namespace kinetic_energy_bench

BENCHMARK_MAIN();
