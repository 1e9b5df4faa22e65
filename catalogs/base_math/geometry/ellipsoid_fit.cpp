#include "catalogs/base_math/geometry/ellipsoid_fit.h"

#include <cmath>

#include <Eigen/Eigenvalues>
#include <Eigen/LU>

#include "kernel/objects/exception_impl.h"

namespace Qev::math {

void EllipsoidFit::SetPoints(std::span<const std::array<double, 3>> points)
{
    const auto n = static_cast<Eigen::Index>(points.size());
    if (n != m_count) {
        m_q.resize(4, n);
        m_u = Eigen::VectorXd::Constant(n, n ? 1.0 / static_cast<double>(n) : 0.0);
        m_next.resize(n);
        m_m.resize(n);
        m_count = n;
    }
    for (Eigen::Index k = 0; k < n; ++k)
        m_q.col(k) << points[static_cast<std::size_t>(k)][0], points[static_cast<std::size_t>(k)][1],
            points[static_cast<std::size_t>(k)][2], 1.0;
}

Ellipsoid EllipsoidFit::Run(double tolerance, std::int32_t maxIterations)
{
    constexpr double d = 3;
    Ellipsoid result;
    double err = 2 * tolerance;
    while (result.iterations < maxIterations && err > tolerance) {
        const Eigen::Matrix4d x = m_q * m_u.asDiagonal() * m_q.transpose();
        const Eigen::FullPivLU<Eigen::Matrix4d> lu(x);
        if (!lu.isInvertible())
            throw CLogicExceptionImpl("Ellipsoid3D: the points do not span the 3D space (the matrix of their moments "
                                      "is singular).\n");
        const Eigen::Matrix4d inverse = lu.inverse();
        m_m = ((inverse * m_q).cwiseProduct(m_q)).colwise().sum().transpose();
        Eigen::Index j = 0;
        double largest = 0.0;
        for (Eigen::Index k = 0; k < m_m.size(); ++k)
            if (m_m[k] > largest) {
                largest = m_m[k];
                j = k;
            }
        const double step = (largest - d - 1) / ((d + 1) * (largest - 1));
        m_next = (1 - step) * m_u;
        m_next[j] += step;
        err = (m_next - m_u).norm();
        m_u.swap(m_next);
        ++result.iterations;
    }
    const auto p = m_q.topRows<3>();
    const Eigen::Vector3d c = p * m_u;
    const Eigen::Matrix3d s = p * m_u.asDiagonal() * p.transpose();
    const Eigen::Matrix3d b = d * (s - c * c.transpose());

    // Eigen gives the eigenvalues in ascending order and the eigenvectors as
    // columns. The turn takes them largest first: its rows are the
    // eigenvectors of the largest, the middle and the smallest eigenvalue,
    // each signed so that its largest component is positive, the last one
    // turned round if needed to make a rotation.
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eigen(b);
    const Eigen::Vector3d lambda = eigen.eigenvalues();
    Eigen::Matrix3d v;
    for (int row = 0; row < 3; ++row) {
        Eigen::Vector3d axis = eigen.eigenvectors().col(2 - row);
        Eigen::Index largestComponent = 0;
        axis.cwiseAbs().maxCoeff(&largestComponent);
        if (axis[largestComponent] < 0)
            axis = -axis;
        v.row(row) = axis.transpose();
    }
    if (v.determinant() < 0)
        v.row(2) = -v.row(2);
    result.centre = {c[0], c[1], c[2]};
    result.radii = {std::sqrt(lambda[2]), std::sqrt(lambda[1]), std::sqrt(lambda[0])};
    result.angles = {std::atan2(v(1, 2), v(2, 2)), std::atan2(-v(0, 2), std::sqrt(v(0, 0) * v(0, 0) + v(0, 1) * v(0, 1))),
                     std::atan2(v(0, 1), v(0, 0))};
    return result;
}

}  // namespace Qev::math
