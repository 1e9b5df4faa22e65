#pragma once
// What the tests of the trajectory blocks share: the six kinds as a list of
// test types, and points of any kind placed and read by their first two
// coordinates.
#include <gtest/gtest.h>

#include <array>

#include "catalogs/gesture/trajectory/trajectory_kinds.h"

namespace Qev::trajectory_testing {

using AllKinds = ::testing::Types<trajectory_kinds::IntGeometric2D, trajectory_kinds::DoubleGeometric2D,
                                  trajectory_kinds::IntGraphic2D, trajectory_kinds::DoubleGraphic2D,
                                  trajectory_kinds::IntGeometric3D, trajectory_kinds::DoubleGeometric3D>;

// The point at (v, 2v) or (v, 2v, 3v).
template <class P>
void Place(P& point, int v)
{
    if constexpr (requires { point.SetPointFromDoubles(1.0, 2.0); })
        point.SetPointFromDoubles(v, 2 * v);
    else
        point.SetPoint(v, 2 * v, 3 * v);
}

template <class P>
std::array<double, 2> XY(const P& point)
{
    return {static_cast<double>(point.GetX()), static_cast<double>(point.GetY())};
}

}  // namespace Qev::trajectory_testing
