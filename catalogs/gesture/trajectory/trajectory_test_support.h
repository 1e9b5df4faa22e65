#pragma once
// What the tests of the trajectory blocks share: the six kinds as a list of
// test types, points of any kind placed and read by their first two
// coordinates, and trajectories of any kind fed to a block.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "catalogs/gesture/trajectory/trajectory_kinds.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::trajectory_testing {

using AllKinds = ::testing::Types<trajectory_kinds::IntGeometric2D, trajectory_kinds::DoubleGeometric2D,
                                  trajectory_kinds::IntGraphic2D, trajectory_kinds::DoubleGraphic2D,
                                  trajectory_kinds::IntGeometric3D, trajectory_kinds::DoubleGeometric3D>;

// The point at (x, y) or (x, y, z), in the point's coordinate type.
template <class P>
void PlaceAt(P& point, double x, double y, double z = 0.0)
{
    if constexpr (requires { point.SetPointFromDoubles(1.0, 2.0); }) {
        static_cast<void>(z);
        point.SetPointFromDoubles(x, y);
    } else {
        using T = decltype(point.GetX());
        point.SetPoint(static_cast<T>(x), static_cast<T>(y), static_cast<T>(z));
    }
}

// The point at (v, 2v) or (v, 2v, 3v).
template <class P>
void Place(P& point, int v)
{
    PlaceAt(point, v, 2 * v, 3 * v);
}

inline constexpr const char* kGestureCatalog = "QevGP";

// A trajectory of the kind, initialised with its class's default init info,
// on the block's input.
template <class K>
typename K::Trajectory& FeedTrajectory(testing::DrivenBlock& block, const char* input = "InputTrajectory")
{
    IDatatype* fed = block.Feed(input, K::kTrajectoryClass, kGestureCatalog);
    const testing::Held<IDatatypeInitInfo> info(
        testing::Services().CreateDatatypeInitInfo(kGestureCatalog, K::kTrajectoryClass));
    fed->Init(info.get());
    return dynamic_cast<typename K::Trajectory&>(*fed);
}

// The points added to the trajectory, oldest first.
template <class K>
void AddPoints(typename K::Trajectory& trajectory, const std::vector<std::array<double, 3>>& points)
{
    const testing::Held<IDatatype> made(testing::Services().CreateDatatype("base", K::kPointClass));
    made->Init(nullptr);
    auto& point = dynamic_cast<typename K::Point&>(*made.get());
    for (const auto& [x, y, z] : points) {
        PlaceAt(point, x, y, z);
        trajectory.AddPoint(&point);
    }
}

// A trajectory holding the points (v, 2v...) for the values, oldest first.
template <class K>
typename K::Trajectory& FeedTrajectoryOf(testing::DrivenBlock& block, const std::vector<int>& values)
{
    auto& trajectory = FeedTrajectory<K>(block);
    std::vector<std::array<double, 3>> points;
    for (int v : values)
        points.push_back({1.0 * v, 2.0 * v, 3.0 * v});
    AddPoints<K>(trajectory, points);
    return trajectory;
}

template <class P>
std::array<double, 2> XY(const P& point)
{
    return {static_cast<double>(point.GetX()), static_cast<double>(point.GetY())};
}

}  // namespace Qev::trajectory_testing
