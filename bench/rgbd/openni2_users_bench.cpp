// The OpenNI 2 extractor's work per user of a tracker frame: on a 640 x 480
// map of 16-bit user ids with six users, each user's silhouette cut from its
// bounding box into its blob (the mask of the whole ids within the box, its
// pixel count) and the blob's moments, the blob a K_User's made by the kernel
// library. Beside it OpenCV on the same boxes: compare, boundingRect,
// countNonZero and moments of the mask.
// Names: openni2_user_blobs/640x480_6_users/<extractor|opencv>.
//
// And the rotation angles of 10^6 joint orientations: the extractors'
// QuaternionToEuler beside Eigen's toRotationMatrix().eulerAngles(0, 1, 2),
// the largest difference between the rotation the angles give and the
// quaternion's printed, apart for the joints near the poles, where the
// angles snap to them (angle sets differ where a rotation has two, so the
// rotation matrices are compared).
// Names: joint_rotation/1000000/<extractors|eigen>.
//
// Before timing, both sides must agree: the same count and centroid for each
// user, and rotations within 1e-4; a case where they differ skips with an
// error.
#include <benchmark/benchmark.h>

#include <Eigen/Geometry>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/label_blobs.h"
#include "catalogs/rgbd_common/sensor/joint_rotation.h"
#include "catalogs/rgbd_common/testing/users.h"
#include "sdk/testing/catalog_kernel.h"

namespace openni2_users_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kUsers = 6;
constexpr int kQuaternions = 1000000;

struct Box {
    std::uint16_t id;
    int x, y, w, h;
};

// Six users side by side, ids 1, 2, 3, 300, 301, 302 (the last three share
// their low bytes with the first), each a body and a round head in a box of
// its own column.
std::vector<Box> Boxes()
{
    std::vector<Box> boxes;
    const std::uint16_t ids[kUsers] = {1, 2, 3, 300, 301, 302};
    for (int u = 0; u < kUsers; ++u)
        boxes.push_back({ids[u], u * (kWidth / kUsers) + 10, 60 + 8 * u, 86, 400 - 8 * u});
    return boxes;
}

std::vector<std::uint16_t> Map(const std::vector<Box>& boxes)
{
    std::vector<std::uint16_t> map(static_cast<std::size_t>(kWidth) * kHeight, 0);
    for (const Box& b : boxes)
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) {
                const int cx = x - (b.x + b.w / 2), cy = y - (b.y + 25);
                const bool head = cx * cx + cy * cy <= 400;
                const bool body = y >= b.y + 50 && x >= b.x + 10 && x < b.x + b.w - 10;
                if (head || body)
                    map[static_cast<std::size_t>(y) * kWidth + x] = b.id;
            }
    return map;
}

struct Extractor {
    std::vector<counted<IK_User>> users;
    std::array<std::int32_t, kUsers> counts{};

    Extractor()
    {
        for (int u = 0; u < kUsers; ++u)
            users.push_back(NewUser(Services(), kWidth, kHeight));
    }
    void Run(const std::vector<std::uint16_t>& map, const std::vector<Box>& boxes)
    {
        for (int u = 0; u < kUsers; ++u) {
            const Box& b = boxes[static_cast<std::size_t>(u)];
            IBlob2D& blob = *users[static_cast<std::size_t>(u)]->GetBlob();
            blob.MarkChanged();
            blob.ResetPixelCount();
            blob.SetSize(b.w, b.h);
            blob.SetPosition(b.x, b.y);
            const std::int32_t count =
                rgbd::FillUserMask(map.data(), kWidth * 2, b.x, b.y, b.w, b.h, b.id, blob.GetData(), blob.GetStep());
            blob.AddPixelCount(count);
            blob.ComputeMoments();
            counts[static_cast<std::size_t>(u)] = count;
        }
    }
};

struct OpenCV {
    cv::Mat mask;
    std::array<cv::Rect, kUsers> rects;
    std::array<int, kUsers> counts{};
    std::array<cv::Moments, kUsers> moments;

    void Run(const cv::Mat& map, const std::vector<Box>& boxes)
    {
        for (int u = 0; u < kUsers; ++u) {
            const Box& b = boxes[static_cast<std::size_t>(u)];
            cv::compare(map(cv::Rect(b.x, b.y, b.w, b.h)), cv::Scalar(b.id), mask, cv::CMP_EQ);
            rects[static_cast<std::size_t>(u)] = cv::boundingRect(mask);
            counts[static_cast<std::size_t>(u)] = cv::countNonZero(mask);
            moments[static_cast<std::size_t>(u)] = cv::moments(mask, true);
        }
    }
};

bool Agree(Extractor& ours, const OpenCV& theirs)
{
    for (int u = 0; u < kUsers; ++u) {
        const cv::Moments& m = theirs.moments[static_cast<std::size_t>(u)];
        IBlob2D& blob = *ours.users[static_cast<std::size_t>(u)]->GetBlob();
        if (ours.counts[static_cast<std::size_t>(u)] != theirs.counts[static_cast<std::size_t>(u)] ||
            blob.GetPixelCount() != static_cast<std::int32_t>(m.m00) || m.m00 == 0)
            return false;
        // The blob's centroid in whole pixels of the image.
        std::int32_t cx = 0, cy = 0, rect[4];
        blob.GetCentroid(&cx, &cy);
        blob.GetBoundingRect(rect);
        if (std::abs(cx - (rect[0] + m.m10 / m.m00)) > 1.0 || std::abs(cy - (rect[1] + m.m01 / m.m00)) > 1.0)
            return false;
    }
    return true;
}

void BM_UserBlobsExtractor(benchmark::State& state)
{
    const std::vector<Box> boxes = Boxes();
    const std::vector<std::uint16_t> map = Map(boxes);
    Extractor ours;
    OpenCV theirs;
    ours.Run(map, boxes);
    theirs.Run(cv::Mat(kHeight, kWidth, CV_16U, const_cast<std::uint16_t*>(map.data())), boxes);
    if (!Agree(ours, theirs)) {
        state.SkipWithError("the extractor's blobs differ from OpenCV's");
        return;
    }
    for (auto _ : state) {
        ours.Run(map, boxes);
        benchmark::DoNotOptimize(ours.counts.data());
        benchmark::ClobberMemory();
    }
}

void BM_UserBlobsOpenCV(benchmark::State& state)
{
    const std::vector<Box> boxes = Boxes();
    const std::vector<std::uint16_t> map = Map(boxes);
    const cv::Mat frame(kHeight, kWidth, CV_16U, const_cast<std::uint16_t*>(map.data()));
    OpenCV theirs;
    for (auto _ : state) {
        theirs.Run(frame, boxes);
        benchmark::DoNotOptimize(theirs.moments.data());
        benchmark::ClobberMemory();
    }
}

// Unit quaternions spread over the sphere, with both poles among them.
std::vector<std::array<double, 4>> Quaternions()
{
    std::mt19937 random(7);
    std::normal_distribution<double> normal;
    std::vector<std::array<double, 4>> q(kQuaternions);
    for (auto& v : q) {
        for (double& c : v)
            c = normal(random);
        const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
        for (double& c : v)
            c /= n;
    }
    const double s = std::sqrt(0.5);
    q[0] = {s, s, 0, 0};   // x y = 0.5: the north pole
    q[1] = {s, -s, 0, 0};  // the south pole
    return q;
}

// The rotation of bank about x, heading about y and attitude about z, applied
// heading first, then attitude, then bank (the angles' own convention).
Eigen::Matrix3d RotationOf(const rgbd::EulerAngles& a)
{
    return (Eigen::AngleAxisd(a.heading, Eigen::Vector3d::UnitY()) *
            Eigen::AngleAxisd(a.attitude, Eigen::Vector3d::UnitZ()) *
            Eigen::AngleAxisd(a.bank, Eigen::Vector3d::UnitX()))
        .toRotationMatrix();
}

void BM_RotationExtractors(benchmark::State& state)
{
    const std::vector<std::array<double, 4>> q = Quaternions();
    // Within 0.001 of the poles the angles snap to them (attitude +-pi/2,
    // bank 0): a rotation off by up to about 0.06 there, by rounding only
    // elsewhere.
    double largest = 0, largestAtPoles = 0;
    std::int64_t atPoles = 0;
    for (const auto& [x, y, z, w] : q) {
        const Eigen::Matrix3d expected = Eigen::Quaterniond(w, x, y, z).toRotationMatrix();
        const double difference =
            (RotationOf(rgbd::QuaternionToEuler(x, y, z, w)) - expected).cwiseAbs().maxCoeff();
        const bool pole = std::abs(x * y + z * w) > rgbd::kPoleThreshold * (x * x + y * y + z * z + w * w);
        (pole ? largestAtPoles : largest) = std::max(pole ? largestAtPoles : largest, difference);
        atPoles += pole;
    }
    state.counters["largest_difference"] = largest;
    state.counters["largest_difference_at_poles"] = largestAtPoles;
    state.counters["at_poles"] = static_cast<double>(atPoles);
    if (largest > 1e-4 || largestAtPoles > 0.1) {
        state.SkipWithError("the angles give another rotation than the quaternion's");
        return;
    }
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [x, y, z, w] : q) {
            const rgbd::EulerAngles a = rgbd::QuaternionToEuler(x, y, z, w);
            sum += a.bank + a.heading + a.attitude;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQuaternions);
}

void BM_RotationEigen(benchmark::State& state)
{
    const std::vector<std::array<double, 4>> q = Quaternions();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [x, y, z, w] : q) {
            const Eigen::Vector3d a = Eigen::Quaterniond(w, x, y, z).toRotationMatrix().eulerAngles(0, 1, 2);
            sum += a[0] + a[1] + a[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQuaternions);
}

BENCHMARK(BM_UserBlobsExtractor)->Name("openni2_user_blobs/640x480_6_users/extractor")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UserBlobsOpenCV)->Name("openni2_user_blobs/640x480_6_users/opencv")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotationExtractors)->Name("joint_rotation/1000000/extractors")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotationEigen)->Name("joint_rotation/1000000/eigen")->Unit(benchmark::kMillisecond);

}  // namespace openni2_users_bench

BENCHMARK_MAIN();
