#pragma once
// The average curvature of a 3D point cloud estimated from local plane fits,
// over VTK: for each point, the points within the search radius (itself
// among them) get a least-squares plane through their centroid, whose normal
// is the eigenvector of the smallest eigenvalue of their covariance (divided
// by m - 1, vtkMath::Jacobi); the point's local value is the mean distance of
// those neighbours from that plane. Over the N local values, k NaN ones and
// the sum s of the others: the invalid value when k > fraction * N, else
// s / (N - k) (NaN for no point at all).
//
// A point alone within the radius has a covariance of 0 / 0: Jacobi gives up
// (VTK's warning goes to the module's log), its eigenvectors stay the
// identity, the normal (0, 0, 1), and the local value is 0.
//
// The VTK objects are working storage of one call and carry nothing between
// calls; one estimator serves one thread at a time.
#include <cstddef>
#include <memory>

namespace KRLibs {

class CKRPlaneFitCurvature {
public:
    CKRPlaneFitCurvature();
    ~CKRPlaneFitCurvature();
    CKRPlaneFitCurvature(const CKRPlaneFitCurvature&) = delete;
    CKRPlaneFitCurvature& operator=(const CKRPlaneFitCurvature&) = delete;

    // Empties the point set for `count` points, then each point by index.
    void Reset(std::size_t count);
    void SetPoint(std::size_t index, double x, double y, double z);

    double Average(double radius, double nanFraction, double invalidValue);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace KRLibs
