// Draw2DSkeleton made by the kernel library and driven through its Execute on
// a 640 x 480 BGRA frame: the 24 bones of the Kinect SDK 2 table and its 25
// joints, lines 10 pixels wide and markers of 10, anti-aliased (Medium, the
// block's default, and High); the frame copied to the output first, as the
// block does. Beside it OpenCV on the same frame: the copy, then line and
// circle with LINE_AA, lines 10 wide and circles of radius 3 stroked 10 wide
// (a disc about as wide as the block's marker).
// Names: draw_2d_skeleton/24_bones_25_joints/<block_medium|block_high|opencv>.
//
// Before timing, the block's frame must differ from its input under every
// joint; a frame that does not skips the case with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/bones_list.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace draw_2d_skeleton_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The 25 joints of the table, spread over the frame (fractions of it).
std::vector<std::pair<std::string, std::array<double, 2>>> Joints()
{
    std::vector<std::string> labels;
    for (const rgbd::Bone& bone : rgbd::MakeDefaultBones(rgbd::kMicrosoftSdk2Labels))
        for (const std::string& label : {bone.first, bone.second})
            if (std::find(labels.begin(), labels.end(), label) == labels.end())
                labels.push_back(label);
    std::vector<std::pair<std::string, std::array<double, 2>>> joints;
    for (std::size_t i = 0; i < labels.size(); ++i)
        joints.push_back({labels[i], {0.1 + 0.8 * ((i * 7) % 25) / 24.0, 0.1 + 0.8 * i / 24.0}});
    return joints;
}

struct BlockRun {
    DrivenBlock block{"Draw2DSkeleton", "RGB-D_Common"};
    IDatatype* image = block.Feed("Input_Image", "image", "base");
    IDatatype* coordinates = block.Feed("Input_Coordinates", "geometric_labelled_set_2d_double", "base");

    explicit BlockRun(std::int32_t quality)
    {
        auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
        info->SetColorModel(COLOR_MODEL_BGRA);
        info->SetPixelModel(PIXEL_MODEL_8U);
        info->SetWidth(kWidth);
        info->SetHeight(kHeight);
        image->Init(info.get());
        static_cast<IMemoryBuffer&>(dynamic_cast<IImage&>(*image)).Fill(0x40);
        block.SetInt("Skeleton_Mode", rgbd::kMicrosoftSdk2Labels);
        block.SetInt("Draw_Quality", quality);
        auto& set = dynamic_cast<ILabelledSet&>(*coordinates);
        for (const auto& [label, xy] : Joints()) {
            Held<IDatatype> point(Services().CreateDatatype("base", "point_2d_double"));
            dynamic_cast<IPoint2DDouble&>(*point.get()).SetPoint(xy[0], xy[1]);
            Held<ILabelledSet::iterator_type> added(set.AddItem(label.c_str(), point.get()));
        }
        block.Start();
    }
    ~BlockRun() { block.Finish(); }
    void Step()
    {
        Renew(image);
        Renew(coordinates);
        block.Execute();
    }
    bool DrewEveryJoint() const
    {
        auto& output = dynamic_cast<IImage&>(*block.Output("Output_Image"));
        for (const auto& [label, xy] : Joints()) {
            const auto x = static_cast<int>(xy[0] * kWidth), y = static_cast<int>(xy[1] * kHeight);
            const auto* pixel = static_cast<const std::uint8_t*>(output.GetBuffer()) + y * output.GetStep() + 4 * x;
            if (pixel[2] != 255)
                return false;
        }
        return true;
    }
};

void RunBlock(benchmark::State& state, std::int32_t quality)
{
    BlockRun run(quality);
    run.Step();
    if (!run.DrewEveryJoint()) {
        state.SkipWithError("a joint was not drawn");
        return;
    }
    for (auto _ : state)
        run.Step();
    state.SetItemsProcessed(state.iterations());
}

void BM_BlockMedium(benchmark::State& state) { RunBlock(state, 1); }
void BM_BlockHigh(benchmark::State& state) { RunBlock(state, 0); }

void BM_OpenCV(benchmark::State& state)
{
    const cv::Mat input(kHeight, kWidth, CV_8UC4, cv::Scalar(0x40, 0x40, 0x40, 0x40));
    cv::Mat output;
    const auto joints = Joints();
    std::vector<std::array<cv::Point, 2>> bones;
    const auto at = [&](const std::string& label) {
        for (const auto& [name, xy] : joints)
            if (name == label)
                return cv::Point(static_cast<int>(xy[0] * kWidth), static_cast<int>(xy[1] * kHeight));
        return cv::Point();
    };
    for (const rgbd::Bone& bone : rgbd::MakeDefaultBones(rgbd::kMicrosoftSdk2Labels))
        bones.push_back({at(bone.first), at(bone.second)});
    const cv::Scalar black(0, 0, 0, 255), red(0, 0, 255, 255);
    for (auto _ : state) {
        input.copyTo(output);
        for (const auto& [a, b] : bones)
            cv::line(output, a, b, black, 10, cv::LINE_AA);
        for (const auto& [name, xy] : joints)
            cv::circle(output, at(name), 3, red, 10, cv::LINE_AA);
        benchmark::DoNotOptimize(output.data);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BlockMedium)->Name("draw_2d_skeleton/24_bones_25_joints/block_medium")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockHigh)->Name("draw_2d_skeleton/24_bones_25_joints/block_high")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCV)->Name("draw_2d_skeleton/24_bones_25_joints/opencv")->Unit(benchmark::kMicrosecond);

}  // namespace draw_2d_skeleton_bench

BENCHMARK_MAIN();
