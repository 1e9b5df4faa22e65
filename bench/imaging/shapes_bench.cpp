// SelectMultipleTrackedShape (double) made by the kernel library and driven
// through its Execute: what a patch pays per activation for a labelled set of
// n = 10, 100 and 1000 rectangles of random areas and N = 4 slots (the largest
// areas), the same set at every activation, so that the four selected shapes
// are confirmed on their slots:
//   held      no autoreset: one pass that ends once the four are confirmed;
//   on_top_n  the "OnTopN" autoreset: a second, ordered pass over the set;
//   afresh    a reset before every activation (the trigger set included): the
//             whole set ordered as candidates and the slots filled again.
// There is no library peer; beside them, "plain_loop" picks the four largest
// of the same areas with std::partial_sort over (area, label) pairs, which
// the block's copies of the shapes and its outputs come on top of.
// Names: select_tracked/<n>/<case>.
//
// Before timing, the slots are checked to hold the four largest shapes; a
// case that differs is skipped with an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "qev/IInitInfos.h"
#include "qev/ILabelledSet.h"
#include "qev/IShapes2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace shapes_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kSlots = 4;
constexpr std::int32_t kSetSizes[] = {10, 100, 1000};
enum Case { kHeld, kOnTopN, kAfresh };
constexpr const char* kCaseNames[] = {"held", "on_top_n", "afresh"};

// The n rectangles of a case: label, corner and size, from one seed.
struct Rect {
    std::string label;
    double x, y, width, height;
};
std::vector<Rect> RandomRects(std::int32_t n)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> side(1.0, 100.0);
    std::vector<Rect> rects;
    for (std::int32_t i = 0; i < n; ++i) {
        char label[24];
        std::snprintf(label, sizeof label, "shape_%04d", i);
        Rect r{label, 0, 0, 0, 0};
        r.x = side(random), r.y = side(random), r.width = side(random), r.height = side(random);
        rects.push_back(r);
    }
    return rects;
}

// The (area, label) pairs, in the rectangles' order.
std::vector<std::pair<double, std::string>> AreasOf(const std::vector<Rect>& rects)
{
    std::vector<std::pair<double, std::string>> areas;
    for (const Rect& r : rects)
        areas.emplace_back(r.width * r.height, r.label);
    return areas;
}

void Bench(benchmark::State& state, std::int32_t n, Case which)
{
    DrivenBlock block("select_multiple_tracked_blobs");
    block.SetInt("num_blobs", kSlots);
    block.SetInt("order", 1);
    if (which == kOnTopN)
        block.SetInt("autoreset_on", 1);
    IDatatype* input = block.Feed("input", "labeled_set");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", "labeled_set"));
    dynamic_cast<ILabelledSetInitInfo&>(*info.get()).SetCatalogID("base");
    dynamic_cast<ILabelledSetInitInfo&>(*info.get()).SetClassID("rectangle_2d_double");
    input->Init(info.get());
    auto& set = dynamic_cast<ILabelledSet&>(*input);
    const std::vector<Rect> rects = RandomRects(n);
    for (const Rect& r : rects) {
        Held<IDatatype> shape(Services().CreateDatatype("base", "rectangle_2d_double"));
        dynamic_cast<IRectangle2DDouble&>(*shape.get()).SetRectangle(r.x, r.y, r.width, r.height);
        Held<ILabelledSet::iterator_type>(set.AddItem(r.label.c_str(), shape.get()));
    }
    std::vector<std::pair<double, std::string>> areas = AreasOf(rects);
    std::sort(areas.rbegin(), areas.rend());
    std::set<std::string> expected;
    for (std::int32_t i = 0; i < kSlots && i < n; ++i)
        expected.insert(areas[std::size_t(i)].second);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    std::set<std::string> selected;
    for (std::int32_t i = 0; i < kSlots; ++i)
        selected.insert(block.OutputString(("label_" + std::to_string(i)).c_str()));
    if (selected != expected) {
        state.SkipWithError("the slots do not hold the largest shapes");
        return;
    }
    for (auto _ : state) {
        if (which == kAfresh)
            block.FireTrigger("reset");
        block.Execute();
    }
    block.Finish();
    state.SetItemsProcessed(state.iterations() * n);
}

void PlainLoop(benchmark::State& state, std::int32_t n)
{
    const std::vector<std::pair<double, std::string>> areas = AreasOf(RandomRects(n));
    std::vector<std::pair<double, std::string>> work;
    for (auto _ : state) {
        work = areas;
        const auto top = work.begin() + std::min<std::ptrdiff_t>(kSlots, n);
        std::partial_sort(work.begin(), top, work.end(), std::greater<>());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

const bool kRegistered = [] {
    for (const std::int32_t n : kSetSizes)
        for (const Case which : {kHeld, kOnTopN, kAfresh})
            benchmark::RegisterBenchmark(
                ("select_tracked/" + std::to_string(n) + "/" + kCaseNames[which]).c_str(), Bench, n, which)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
    for (const std::int32_t n : kSetSizes)
        benchmark::RegisterBenchmark(("select_tracked/" + std::to_string(n) + "/plain_loop").c_str(), PlainLoop, n)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    return true;
}();

}  // namespace shapes_bench
