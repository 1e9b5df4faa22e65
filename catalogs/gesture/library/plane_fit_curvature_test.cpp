// The 3D trajectories' average curvature through the real VTK calls: flat
// and isolated points give 0, no point NaN, and curved paths the value of
// the plane-fit method computed here a second time with Eigen's self-adjoint
// eigen-solver; VTK's warnings reach the module log, not the standard error.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "catalogs/gesture/library/geometric_trajectory_3d.h"
#include "catalogs/gesture/library/vtk_messages.h"

namespace KRLibs {
namespace plane_fit_curvature_test {

using Point = std::array<double, 3>;

// The method once more: neighbours within the radius by brute force, the
// covariance divided by m - 1, the eigenvector of the smallest eigenvalue,
// the mean distance of the neighbours from the plane.
double IndependentAverage(const std::vector<Point>& points, double radius)
{
    double sum = 0.0;
    for (const Point& p : points) {
        std::vector<Eigen::Vector3d> near;
        for (const Point& q : points) {
            const Eigen::Vector3d d(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
            if (d.squaredNorm() <= radius * radius)
                near.emplace_back(q[0], q[1], q[2]);
        }
        Eigen::Vector3d centroid = Eigen::Vector3d::Zero();
        for (const auto& q : near)
            centroid += q;
        centroid /= static_cast<double>(near.size());
        if (near.size() == 1)
            continue;  // distance 0 whatever the normal
        Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
        for (const auto& q : near)
            covariance += (q - centroid) * (q - centroid).transpose();
        covariance /= static_cast<double>(near.size() - 1);
        const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(covariance);
        const Eigen::Vector3d normal = solver.eigenvectors().col(0);  // ascending eigenvalues
        double local = 0.0;
        for (const auto& q : near)
            local += std::abs((q - centroid).dot(normal));
        sum += local / static_cast<double>(near.size());
    }
    return sum / static_cast<double>(points.size());
}

template <class T>
double CurvatureOf(const std::vector<Point>& points, double radius)
{
    CKRGeometricTrajectory3D_T<T> trajectory("curve", 100.0);
    trajectory.Set3DCurvatureSearchRadius(radius);
    for (const Point& p : points)
        trajectory.AddPoint(CKRGeometricPoint3D<T>(static_cast<T>(p[0]), static_cast<T>(p[1]), static_cast<T>(p[2])));
    return trajectory.AverageCurvature();
}

std::vector<Point> Circle(double r, int count)
{
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * std::numbers::pi * i / count;
        // In a tilted plane: x, y on the circle, z from both.
        const double x = r * std::cos(a), y = r * std::sin(a);
        points.push_back({x, y, 0.5 * x - 0.25 * y + 3.0});
    }
    return points;
}

std::vector<Point> Helix(double r, double pitch, int count, int turns)
{
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * std::numbers::pi * turns * i / count;
        points.push_back({r * std::cos(a), r * std::sin(a), pitch * a / (2.0 * std::numbers::pi)});
    }
    return points;
}

// VTK's texts as the module log receives them, for the life of the test.
class ModuleLog {
public:
    ModuleLog()
    {
        m_previous = SetModuleLogSink([this](ModuleLogLevel level, const std::string& text) {
            texts.push_back(std::to_string(static_cast<int>(level)) + ": " + text);
        });
    }
    ~ModuleLog() { SetModuleLogSink(m_previous); }
    std::vector<std::string> texts;

private:
    ModuleLogSink m_previous;
};

TEST(AverageCurvature, PointsOnAPlaneGiveZero)
{
    std::vector<Point> plane;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            plane.push_back({i * 7.0, j * 5.0, 0.3 * i * 7.0 + 0.2 * j * 5.0 - 4.0});
    EXPECT_NEAR(CurvatureOf<double>(plane, 25.0), 0.0, 1e-9);
    EXPECT_NEAR(CurvatureOf<double>(Circle(100.0, 400), 30.0), 0.0, 1e-9);
    EXPECT_NEAR(IndependentAverage(Circle(100.0, 400), 30.0), 0.0, 1e-9);
}

TEST(AverageCurvature, PointsFartherApartThanTheRadiusGiveZeroAndVtksWarningGoesToTheModuleLog)
{
    const ModuleLog log;
    ::testing::internal::CaptureStderr();
    const std::vector<Point> apart = {{0, 0, 0}, {300, 0, 0}, {0, 300, 0}, {0, 0, 300}, {500, 500, 500}};
    EXPECT_EQ(CurvatureOf<double>(apart, 100.0), 0.0);  // not the invalid value 999
    EXPECT_EQ(CurvatureOf<int>({{7, 8, 9}}, 100.0), 0.0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(log.texts.size(), 6u);
    for (const std::string& text : log.texts) {
        EXPECT_EQ(text.rfind("2: ", 0), 0u) << text;
        EXPECT_NE(text.find("Jacobi"), std::string::npos) << text;
    }
}

TEST(AverageCurvature, NoPointGivesNaN)
{
    CKRGeometricTrajectory3D_T<double> empty("empty", 25.0);
    EXPECT_TRUE(std::isnan(empty.AverageCurvature()));
}

struct CurveCase {
    const char* what;
    std::vector<Point> points;
    double radius;
};

class CurvedPaths : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurvedPaths, GiveThePlaneFitValueComputedIndependently)
{
    const CurveCase c = GetParam();
    const double expected = IndependentAverage(c.points, c.radius);
    ASSERT_GT(expected, 1e-3) << "a curved path";
    // Neighbour order from the locator is its own: compare with a tolerance.
    EXPECT_NEAR(CurvatureOf<double>(c.points, c.radius), expected, 1e-9 * expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, CurvedPaths,
                         ::testing::Values(CurveCase{"helix", Helix(100.0, 80.0, 600, 3), 40.0},
                                           CurveCase{"tight helix", Helix(20.0, 30.0, 500, 5), 15.0},
                                           CurveCase{"wide neighbourhood", Helix(300.0, 150.0, 2000, 4), 100.0}));

TEST(AverageCurvature, IntegerPointsAreTakenAsTheirCoordinates)
{
    std::vector<Point> rounded;
    for (const Point& p : Helix(100.0, 80.0, 300, 2))
        rounded.push_back({std::trunc(p[0]), std::trunc(p[1]), std::trunc(p[2])});
    const double expected = IndependentAverage(rounded, 40.0);
    EXPECT_NEAR(CurvatureOf<int>(rounded, 40.0), expected, 1e-9 * expected);
}

TEST(AverageCurvature, TooManyNaNValuesGiveTheInvalidValue)
{
    const ModuleLog log;
    CKRGeometricTrajectory3D_T<double> trajectory("nan", 25.0);
    trajectory.Set3DCurvatureParameters(50.0, 0.0, -5.0);
    trajectory.AddPoint(CKRGeometricPoint3D<double>(0, 0, 0));
    trajectory.AddPoint(CKRGeometricPoint3D<double>(1, 2, 0));
    trajectory.AddPoint(CKRGeometricPoint3D<double>(std::nan(""), 0, 0));
    EXPECT_EQ(trajectory.AverageCurvature(), -5.0);
    trajectory.Set3DCurvatureNaNValue(1.0);  // k > N never holds
    EXPECT_NE(trajectory.AverageCurvature(), -5.0);
    EXPECT_FALSE(log.texts.empty());
}

}  // namespace plane_fit_curvature_test
}  // namespace KRLibs
