// The 3D skeleton manipulator made by the kernel library and driven through
// its Execute on a 20-joint skeleton (Microsoft SDK labels), scaling by 1.5
// and rotating by (0.3, -0.7, 1.1) about the shoulder centre, 10^5 frames a
// run: what a patch pays per frame, the labelled set's copy and its per-point
// access included. Beside it the same scaling and rotation of a 3 x 20 Eigen
// matrix copied from the frame's coordinates, and what reading the skeleton
// from one set and writing it into another costs through their interfaces.
// The same read and write through the sets' bulk faces (items version and
// points in one call each way).
// Names: skeleton_manipulator/20_joints/<block|eigen|set_read_write|set_bulk_read_write>.
//
// Before timing, the block's output is compared with the matrix's; a
// difference of more than 1e-12 skips the case with an error.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/gesture/body_movement/skeleton_label_presets.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "sdk/testing/catalog_kernel.h"

namespace skeleton_manipulator_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kJoints = 20;
constexpr int kFrames = 100'000;
constexpr double kScale = 1.5;
constexpr double kAngles[3] = {0.3, -0.7, 1.1};
constexpr const char* kCentre = "shoulder_center";
constexpr const char* kPointClass = "base_geometric_point_3d_double";

using Skeleton = Eigen::Matrix<double, 3, kJoints>;

// The joints in the preset's order, at random places.
Skeleton RandomSkeleton()
{
    std::mt19937 random(20);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    Skeleton joints;
    for (int j = 0; j < kJoints; ++j)
        for (int axis = 0; axis < 3; ++axis)
            joints(axis, j) = coordinate(random);
    return joints;
}

int CentreColumn()
{
    for (int j = 0; j < kJoints; ++j)
        if (std::string(gesture::kMicrosoftSdkJoints[j].label) == kCentre)
            return j;
    return 0;
}

Eigen::Matrix3d Rotation()
{
    return (Eigen::AngleAxisd(kAngles[2], Eigen::Vector3d::UnitZ()) *
            Eigen::AngleAxisd(kAngles[0], Eigen::Vector3d::UnitX()) *
            Eigen::AngleAxisd(kAngles[1], Eigen::Vector3d::UnitY()))
        .toRotationMatrix();
}

// Scaled about the origin, then turned about the scaled centre joint.
void Manipulate(const Skeleton& input, const Eigen::Matrix3d& rotation, int centre, Skeleton& output)
{
    output = kScale * input;
    const Eigen::Vector3d c = output.col(centre);
    output = (rotation * (output.colwise() - c)).colwise() + c;
}

struct BlockRun {
    DrivenBlock block{"SkeletonManipulator3D", "QevGP"};
    ILabelledSet* input = nullptr;

    explicit BlockRun(const Skeleton& joints)
    {
        block.SetInt("Skeleton_normalization", 2);
        block.SetDouble("Normalize_To", kScale);
        block.SetString("Reference_Label", kCentre);
        block.SetInt("Skeleton_Rotation", 2);
        block.SetValue(
            "Rotate_To", kPointClass, nullptr,
            [](IDatatype* d) {
                dynamic_cast<IGeometricPoint3DDouble&>(*d).SetPoint(kAngles[0], kAngles[1], kAngles[2]);
            },
            "base");
        input = &dynamic_cast<ILabelledSet&>(*block.Feed("Input_skeleton", "base_geometric_labelled_set_3d_double",
                                                          "base"));
        for (int j = 0; j < kJoints; ++j) {
            Held<IDatatype> point(Services().CreateDatatype("base", kPointClass));
            dynamic_cast<IGeometricPoint3DDouble&>(*point.get()).SetPoint(joints(0, j), joints(1, j), joints(2, j));
            Held<ILabelledSet::iterator_type> at(input->AddItem(gesture::kMicrosoftSdkJoints[j].label, point.get()));
        }
        block.Start();
    }
    void Step()
    {
        Renew(input);
        block.Execute();
    }
    double LargestDifference(const Skeleton& expected) const
    {
        auto& output = dynamic_cast<ILabelledSet&>(*block.Output("Output_Skeleton"));
        double largest = 0.0;
        for (int j = 0; j < kJoints; ++j) {
            auto& p = dynamic_cast<IGeometricPoint3DDouble&>(*output.GetItem(gesture::kMicrosoftSdkJoints[j].label));
            const double xyz[3] = {p.GetX(), p.GetY(), p.GetZ()};
            for (int axis = 0; axis < 3; ++axis)
                largest = std::max(largest, std::fabs(xyz[axis] - expected(axis, j)));
        }
        return largest;
    }
};

void BM_Block(benchmark::State& state)
{
    const Skeleton joints = RandomSkeleton();
    Skeleton expected;
    Manipulate(joints, Rotation(), CentreColumn(), expected);
    BlockRun run(joints);
    run.Step();
    if (!(run.LargestDifference(expected) <= 1e-12)) {
        state.SkipWithError("the manipulated skeletons differ");
        return;
    }
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
            run.Step();
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_Eigen(benchmark::State& state)
{
    const Skeleton joints = RandomSkeleton();
    const Eigen::Matrix3d rotation = Rotation();
    const int centre = CentreColumn();
    // The frame's coordinates as the matrix reads them from the skeleton.
    std::array<double, 3 * kJoints> frame;
    Eigen::Map<Skeleton>(frame.data()) = joints;
    Skeleton input, output;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f) {
            benchmark::DoNotOptimize(frame.data());
            input = Eigen::Map<const Skeleton>(frame.data());
            Manipulate(input, rotation, centre, output);
            benchmark::DoNotOptimize(output.data());
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// What reading a skeleton from one labelled set and writing it into another
// costs through their interfaces alone, whatever a block computes: the
// input's items visited reading each point and its angles, the output's
// visited writing each point, through faces cast on the first walk, without
// any label compared.
template <class Face, class Use>
class FaceWalk final : public ILabelledCollectionConstVisitor<IDatatype> {
public:
    explicit FaceWalk(Use use) : m_use(use) {}
    bool Visit(const char*, IDatatype* item) override
    {
        if (m_at == m_faces.size())
            m_faces.push_back({&dynamic_cast<Face&>(*item), &dynamic_cast<I3DRotate&>(*item)});
        const auto& [face, rotate] = m_faces[m_at];
        m_use(m_at++, *face, *rotate);
        return true;
    }
    void Walk(ILabelledSet& set)
    {
        m_at = 0;
        set.Accept(this);
    }

private:
    Use m_use;
    std::vector<std::pair<Face*, I3DRotate*>> m_faces;
    std::size_t m_at = 0;
};

void BM_SetReadWrite(benchmark::State& state)
{
    BlockRun run(RandomSkeleton());
    run.Step();
    auto& output = dynamic_cast<ILabelledSet&>(*run.block.Output("Output_Skeleton"));
    std::array<double, 6 * kJoints> frame{};
    const auto read = [&frame](std::size_t k, IGeometricPoint3DDouble& p, I3DRotate& r) {
        p.GetPoint(&frame[6 * k]);
        r.GetAngles(&frame[6 * k + 3]);
    };
    const auto write = [&frame](std::size_t k, IGeometricPoint3DDouble& p, I3DRotate&) {
        p.SetPoint(frame[6 * k], frame[6 * k + 1], frame[6 * k + 2]);
    };
    FaceWalk<IGeometricPoint3DDouble, decltype(read)> reader(read);
    FaceWalk<IGeometricPoint3DDouble, decltype(write)> writer(write);
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f) {
            reader.Walk(*run.input);
            benchmark::DoNotOptimize(frame.data());
            writer.Walk(output);
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// The read and write as a block does it through the bulk faces: each set's
// items version asked, then its points (and the input's angles) in one call.
void BM_SetBulkReadWrite(benchmark::State& state)
{
    BlockRun run(RandomSkeleton());
    run.Step();
    auto& output = dynamic_cast<ILabelledSet&>(*run.block.Output("Output_Skeleton"));
    const auto& inputItems = dynamic_cast<const ILabelledItemArrays&>(*run.input);
    const auto& inputPoints = dynamic_cast<const I3DPointArrayDouble&>(*run.input);
    const auto& outputItems = dynamic_cast<const ILabelledItemArrays&>(output);
    auto& outputPoints = dynamic_cast<I3DPointArrayDouble&>(output);
    std::array<double, 3 * kJoints> xyz{}, angles{};
    std::uint64_t versions = 0;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f) {
            versions += inputItems.GetItemsVersion();
            inputPoints.GetPoints(xyz.data(), angles.data(), kJoints);
            benchmark::DoNotOptimize(xyz.data());
            versions += outputItems.GetItemsVersion();
            outputPoints.SetPoints(xyz.data(), angles.data(), kJoints);
        }
    benchmark::DoNotOptimize(versions);
    state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_Block)->Name("skeleton_manipulator/20_joints/block")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Eigen)->Name("skeleton_manipulator/20_joints/eigen")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetReadWrite)->Name("skeleton_manipulator/20_joints/set_read_write")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetBulkReadWrite)
    ->Name("skeleton_manipulator/20_joints/set_bulk_read_write")
    ->Unit(benchmark::kMillisecond);

}  // namespace skeleton_manipulator_bench

BENCHMARK_MAIN();
