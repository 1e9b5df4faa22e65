#pragma once
// The minimum-volume ellipsoid around a set of 3D points, approximated by
// Khachiyan's algorithm. The weights of the points carry over from one fit
// to the next while the number of points stays the same (a warm start), so
// repeated fits of a slowly moving set continue the iteration.
//
//   EllipsoidFit fit;
//   fit.SetPoints(points);                 // n points, x y z each
//   Ellipsoid e = fit.Run(0.01, 20);       // tolerance, at most 20 iterations
//
// Points that do not span 3D space (fewer than four, or all in one plane)
// make the lifted moment matrix singular: Run raises a logic exception and
// the weights stay as they were.
#include <array>
#include <cstdint>
#include <span>

#include <Eigen/Core>

namespace Qev::math {

struct Ellipsoid {
    std::array<double, 3> centre{};
    // Semi-axes, the largest first, along the turned x, y and z axes.
    std::array<double, 3> radii{};
    // Radians about X, Y and Z of the turn R = Rz Ry Rx whose columns are
    // the directions of the semi-axes.
    std::array<double, 3> angles{};
    int iterations = 0;
};

class EllipsoidFit {
public:
    // The points of the next fit; a new number of points resets the weights
    // to 1/n.
    void SetPoints(std::span<const std::array<double, 3>> points);
    Ellipsoid Run(double tolerance, std::int32_t maxIterations);
    // A new series: uniform weights at the next SetPoints.
    void Restart() { m_count = 0; }
    const Eigen::VectorXd& Weights() const { return m_u; }

private:
    std::int64_t m_count = 0;
    Eigen::Matrix<double, 4, Eigen::Dynamic> m_q;  // the points lifted: x, y, z, 1
    Eigen::VectorXd m_u;
    Eigen::VectorXd m_next;
    Eigen::VectorXd m_m;
};

}  // namespace Qev::math
