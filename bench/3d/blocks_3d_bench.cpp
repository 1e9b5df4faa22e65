// The object generator and the labelled-set block in the kernel library,
// each beside what it cannot do with less, in the same run:
//   objectgenerator/bgr    a 640 x 480 BGR input image copied into the
//                          texture record at each activation
//   memcpy/bgr             the same 480 rows copied by memcpy
//   objectgenerator/yuv    a 640 x 480 YUV input converted to RGB and copied
//   opencv/yuv             the same frame converted by cv::cvtColor
//   labelledset/points     1000 points of a labelled set appended to the
//                          space as spheres
//   addobject/points       1000 sphere objects, prepared once, appended by
//                          AddObject
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/ILabelledSet.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr int kPoints = 1000;

IImage& FeedFrame(DrivenBlock& generator, std::int32_t colorModel)
{
    auto& image = dynamic_cast<IImage&>(*generator.Feed("InputImage", "image", "base"));
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& format = dynamic_cast<IImageInitInfo&>(*info.get());
    format.SetColorModel(colorModel);
    format.SetPixelModel(PIXEL_MODEL_8U);
    format.SetWidth(kWidth);
    format.SetHeight(kHeight);
    image.Init(info.get());
    auto* pixels = static_cast<std::uint8_t*>(image.GetBuffer());
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth * 3; ++x)
            pixels[std::ptrdiff_t(y) * image.GetStep() + x] = std::uint8_t(x * 7 + y * 13);
    return image;
}

void ObjectGenerator(benchmark::State& state, std::int32_t colorModel)
{
    DrivenBlock generator("Obj3DGenerator", "3D");
    IImage& frame = FeedFrame(generator, colorModel);
    if (!generator.SetInt("ObjSlices", 1) || !generator.Start()) {
        state.SkipWithError("Obj3DGenerator did not start");
        return;
    }
    for (auto _ : state) {
        Renew(&frame);
        benchmark::DoNotOptimize(generator.Execute());
    }
    generator.Finish();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight * 3);
}

void BM_ObjectGeneratorBgr(benchmark::State& state) { ObjectGenerator(state, COLOR_MODEL_BGR); }
void BM_ObjectGeneratorYuv(benchmark::State& state) { ObjectGenerator(state, COLOR_MODEL_YUV); }

void BM_MemcpyBgr(benchmark::State& state)
{
    const std::size_t row = std::size_t(kWidth) * 3;
    std::vector<std::uint8_t> from(row * kHeight + 64 * kHeight, 1), to(row * kHeight);
    for (auto _ : state) {
        for (std::int32_t y = 0; y < kHeight; ++y)
            std::memcpy(to.data() + row * std::size_t(y), from.data() + (row + 64) * std::size_t(y), row);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight * 3);
}

void BM_OpenCvYuv(benchmark::State& state)
{
    cv::Mat from(kHeight, kWidth, CV_8UC3, cv::Scalar(100, 128, 128)), to;
    for (auto _ : state) {
        cv::cvtColor(from, to, cv::COLOR_YUV2RGB);
        benchmark::DoNotOptimize(to.data);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight * 3);
}

void BM_LabelledSetPoints(benchmark::State& state)
{
    DrivenBlock block("SpaceAddLabelledSetDouble", "3D");
    auto& space = dynamic_cast<ISpace3D&>(*block.Feed("InputSpace", "3D_space", "3D"));
    auto& set = dynamic_cast<ILabelledSet&>(
        *block.Feed("input_labeled_set_3d", "base_geometric_labelled_set_3d_double", "base"));
    for (int i = 0; i < kPoints; ++i) {
        Held<IGeometricPoint3DDouble> point(dynamic_cast<IGeometricPoint3DDouble*>(
            Services().CreateDatatype("base", "base_geometric_point_3d_double")));
        point->SetPoint(i * 0.001, 0, 0);
        const Held<ILabelledSet::iterator_type> inserted(set.AddItem(std::to_string(100000 + i).c_str(), point.get()));
    }
    if (!block.Start()) {
        state.SkipWithError("SpaceAddLabelledSetDouble did not start");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(block.Execute());
        state.PauseTiming();
        space.Clear();
        state.ResumeTiming();
    }
    block.Finish();
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kPoints);
}

void BM_AddObjectPoints(benchmark::State& state)
{
    Held<ISpace3D> space(dynamic_cast<ISpace3D*>(Services().CreateDatatype("3D", "3D_space")));
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("3D", "3D_object"));
    auto& counts = dynamic_cast<IObj3DInitInfo&>(*info.get());
    counts.SetVertexCount(1);
    counts.SetSphereCount(1);
    std::vector<Held<IObj3D>> spheres;
    for (int i = 0; i < kPoints; ++i) {
        Held<IObj3D> sphere(dynamic_cast<IObj3D*>(Services().CreateDatatype("3D", "3D_object")));
        sphere->Init(info.get());
        sphere->MakeSpherePrimitive(float(i * 0.001), 0, 0, 5, PackColor(255, 0, 0, 204));
        sphere->SetAlpha(1);
        spheres.push_back(sphere);
    }
    for (auto _ : state) {
        for (const Held<IObj3D>& sphere : spheres)
            space->AddObject(sphere.get());
        state.PauseTiming();
        space->Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kPoints);
}

}  // namespace

BENCHMARK(BM_ObjectGeneratorBgr)->Name("objectgenerator/bgr")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyBgr)->Name("memcpy/bgr")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectGeneratorYuv)->Name("objectgenerator/yuv")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCvYuv)->Name("opencv/yuv")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelledSetPoints)->Name("labelledset/points")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddObjectPoints)->Name("addobject/points")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
