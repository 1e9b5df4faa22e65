#pragma once
// Maps of 3D coordinates shared by the 3D shapes and trajectories: the
// rotation matrix of three angles about the axes, and the clamped linear map
// of a coordinate from one range onto another.
namespace Qev::detail {

// R = Rz(angles[2]) Ry(angles[1]) Rx(angles[0]), row by row.
void RotationMatrixFromAngles(const double angles[3], double matrix[9]);

// The linear map of v from (f0, f1) onto (t0, t1), the slope in double
// precision, clamped outside the source range (either order of f0 and f1); a
// source range of no width gives t0 for v on it.
double MapIntoRange(double v, double f0, double f1, double t0, double t1);

}  // namespace Qev::detail
