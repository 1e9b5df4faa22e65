// glDraw in the kernel library beside the bare renderer, in the same run, on
// one space of 500 spheres and 1000 lines arrowed at both ends, at 640 x 480:
//   gldraw/execute     the block's activation: its context made current, the
//                      space rendered, read back into its image and the
//                      image exchanged with the output
//   renderer/bare      the same space rendered by the renderer into a frame
//                      buffer of its own and read back into a buffer
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/render/offscreen_target.h"
#include "catalogs/3d/render/space_renderer.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr int kSpheres = 500;
constexpr int kLines = 1000;

float Spread(int i, int salt) { return float(((i * 7919 + salt * 104729) % 2000) / 1000.0 - 1.0); }

Held<IObj3D> NewObject(std::int32_t vertices, std::int32_t lines, std::int32_t spheres)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("3D", "3D_object"));
    auto& counts = dynamic_cast<IObj3DInitInfo&>(*info.get());
    counts.SetVertexCount(vertices);
    counts.SetLineCount(lines);
    counts.SetSphereCount(spheres);
    Held<IObj3D> object(dynamic_cast<IObj3D*>(Services().CreateDatatype("3D", "3D_object")));
    object->Init(info.get());
    object->SetAlpha(1);
    return object;
}

void Fill(ISpace3D& space)
{
    space.SetBackgroundColor(PackColor(30, 30, 30, 255));
    Held<IObj3D> spheres = NewObject(kSpheres, 0, kSpheres);
    for (int i = 0; i < kSpheres; ++i) {
        spheres->GetVertices()[i] = {Spread(i, 4), Spread(i, 5), Spread(i, 6)};
        spheres->GetSpheres()[i] = {i, 0.03f, PackColor(0, 200, 0, 255)};
    }
    space.AddObject(spheres.get());
    Held<IObj3D> lines = NewObject(2 * kLines, kLines, 0);
    for (int i = 0; i < kLines; ++i) {
        lines->GetVertices()[2 * i] = {Spread(i, 7), Spread(i, 8), Spread(i, 9)};
        lines->GetVertices()[2 * i + 1] = {Spread(i, 10), Spread(i, 11), Spread(i, 12)};
        lines->GetLines()[i] = {2 * i, 2 * i + 1, 1.0f, PackColor(200, 0, 0, 255), kArrowsAtBothEnds};
    }
    space.AddObject(lines.get());
}

void BM_GlDraw(benchmark::State& state)
{
    DrivenBlock draw("glDraw", "3D");
    Fill(dynamic_cast<ISpace3D&>(*draw.Feed("Input3DSpace", "3D_space", "3D")));
    if (!draw.Start()) {
        state.SkipWithError("glDraw did not start");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(draw.Execute());
    draw.Finish();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BareRenderer(benchmark::State& state)
{
    Held<ISpace3D> space(dynamic_cast<ISpace3D*>(Services().CreateDatatype("3D", "3D_space")));
    Fill(*space.get());
    gl3d::COffscreenTarget target(kWidth, kHeight);
    const gl3d::COffscreenTarget::Current current(target);
    gl3d::CSpaceRenderer renderer;
    renderer.InitGLState();
    gl3d::CGLTexturesDynamic images;
    gl3d::CGlTextures files;
    std::vector<std::uint8_t> frame(std::size_t(kWidth) * kHeight * 4);
    // glDraw's defaults: axes and grid on, perspective, the camera at (0, 0, 3).
    gl3d::RenderSettings s;
    s.space = space.get();
    s.axisGrid = true;
    s.gridColor[0] = 0, s.gridColor[1] = 1, s.gridColor[2] = 0;
    s.aspect = double(kWidth) / kHeight;
    s.imageTextures = &images;
    s.fileTextures = &files;
    for (auto _ : state) {
        renderer.RenderSpace(s);
        gl3d::ReadFrameTopRowFirst(kWidth, kHeight, frame.data(), kWidth * 4);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_GlDraw)->Name("gldraw/execute")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareRenderer)->Name("renderer/bare")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
