// Khachiyan's fit of the minimum-volume ellipsoid: the cube's corners, the
// iteration bound, the warm start of the weights, singular point sets and
// the turn and semi-axes of a turned box.
#include "catalogs/base_math/geometry/ellipsoid_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <Eigen/Geometry>

#include "qev/IException.h"

namespace ellipsoid_fit_test {

using Qev::math::Ellipsoid;
using Qev::math::EllipsoidFit;
using Points = std::vector<std::array<double, 3>>;

Points Box(double a, double b, double c, const Eigen::Matrix3d& turn = Eigen::Matrix3d::Identity(),
           const Eigen::Vector3d& centre = Eigen::Vector3d::Zero())
{
    Points points;
    for (double x : {-a, a})
        for (double y : {-b, b})
            for (double z : {-c, c}) {
                const Eigen::Vector3d p = turn * Eigen::Vector3d(x, y, z) + centre;
                points.push_back({p[0], p[1], p[2]});
            }
    return points;
}

// Some points of no symmetry, spanning 3D space.
const Points kScattered = {{0, 0, 0}, {2, 0.5, 0}, {0.3, 1.5, 0.2}, {0.1, 0.4, 1.1}, {1.2, 1.1, 0.9}, {-0.4, 0.2, 0.6}};

TEST(EllipsoidFit, TheCubeGivesTheSphereThroughItsCornersInOneIteration)
{
    EllipsoidFit fit;
    fit.SetPoints(Box(1, 1, 1));
    const Ellipsoid e = fit.Run(0.01, 20);
    EXPECT_EQ(e.iterations, 1);  // every M is 4: the step and the error are 0
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(e.centre[i], 0, 1e-12);
        EXPECT_NEAR(e.radii[i], std::sqrt(3.0), 1e-12);
    }
}

TEST(EllipsoidFit, OneIterationAtMostRunsOnceWhateverTheTolerance)
{
    EllipsoidFit fit;
    fit.SetPoints(kScattered);
    EXPECT_EQ(fit.Run(1e-12, 1).iterations, 1);
    EXPECT_GT(fit.Run(1e-12, 50).iterations, 1);
}

TEST(EllipsoidFit, TheWeightsCarryOverWhileTheNumberOfPointsStays)
{
    EllipsoidFit twice;
    twice.SetPoints(kScattered);
    twice.Run(1e-12, 1);
    twice.SetPoints(kScattered);
    const Ellipsoid second = twice.Run(1e-12, 1);
    EllipsoidFit once;
    once.SetPoints(kScattered);
    const Ellipsoid both = once.Run(1e-12, 2);
    EXPECT_EQ(twice.Weights(), once.Weights());
    EXPECT_EQ(second.radii, both.radii);
    EXPECT_EQ(second.centre, both.centre);

    // New points of the same number keep the weights; another number resets them.
    Points moved = kScattered;
    moved[0] = {5, 5, 5};
    const Eigen::VectorXd kept = twice.Weights();
    twice.SetPoints(moved);
    EXPECT_EQ(twice.Weights(), kept);
    moved.pop_back();
    twice.SetPoints(moved);
    EXPECT_EQ(twice.Weights(), Eigen::VectorXd::Constant(5, 0.2));
    twice.Restart();
    twice.SetPoints(moved);
    EXPECT_EQ(twice.Weights(), Eigen::VectorXd::Constant(5, 0.2));
}

TEST(EllipsoidFit, PointsThatDoNotSpanTheSpaceRaiseTheLogicException)
{
    const Points flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {3, 2, 0}};
    const Points three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    const Points line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    for (const Points* points : {&flat, &three, &line}) {
        EllipsoidFit fit;
        fit.SetPoints(*points);
        const Eigen::VectorXd before = fit.Weights();
        try {
            fit.Run(0.01, 20);
            ADD_FAILURE() << "no exception";
        } catch (const Qev::ILogicException& e) {
            EXPECT_STREQ(e.GetDescription(), "Ellipsoid3D: the points do not span the 3D space (the matrix of their "
                                             "moments is singular).\n");
        }
        EXPECT_EQ(fit.Weights(), before);
    }
}

// The turn R = Rz Ry Rx of the output maps the x, y and z axes onto the
// semi-axes, the largest first.
TEST(EllipsoidFit, ATurnedBoxGivesItsTurnAndItsSemiAxes)
{
    const double ax = 0.4, ay = -0.2, az = 0.3;
    const Eigen::Matrix3d turn = (Eigen::AngleAxisd(az, Eigen::Vector3d::UnitZ()) *
                                  Eigen::AngleAxisd(ay, Eigen::Vector3d::UnitY()) *
                                  Eigen::AngleAxisd(ax, Eigen::Vector3d::UnitX()))
                                     .toRotationMatrix();
    EllipsoidFit fit;
    fit.SetPoints(Box(3, 2, 1, turn, {1, 2, 3}));
    const Ellipsoid e = fit.Run(1e-9, 1000);
    const double s = std::sqrt(3.0);
    EXPECT_NEAR(e.radii[0], 3 * s, 1e-6);
    EXPECT_NEAR(e.radii[1], 2 * s, 1e-6);
    EXPECT_NEAR(e.radii[2], 1 * s, 1e-6);
    EXPECT_NEAR(e.centre[0], 1, 1e-9);
    EXPECT_NEAR(e.centre[1], 2, 1e-9);
    EXPECT_NEAR(e.centre[2], 3, 1e-9);
    EXPECT_NEAR(e.angles[0], ax, 1e-6);
    EXPECT_NEAR(e.angles[1], ay, 1e-6);
    EXPECT_NEAR(e.angles[2], az, 1e-6);

    // Turned the other way round, a box whose long side lies along y gives
    // the turn that brings x onto it.
    EllipsoidFit upright;
    upright.SetPoints(Box(1, 4, 2));
    const Ellipsoid u = upright.Run(1e-9, 1000);
    EXPECT_NEAR(u.radii[0], 4 * s, 1e-6);
    const Eigen::Matrix3d r = (Eigen::AngleAxisd(u.angles[2], Eigen::Vector3d::UnitZ()) *
                               Eigen::AngleAxisd(u.angles[1], Eigen::Vector3d::UnitY()) *
                               Eigen::AngleAxisd(u.angles[0], Eigen::Vector3d::UnitX()))
                                  .toRotationMatrix();
    EXPECT_NEAR(std::fabs(r(1, 0)), 1, 1e-6);  // x onto y
    EXPECT_NEAR(std::fabs(r(2, 1)), 1, 1e-6);  // y onto z
}

}  // namespace ellipsoid_fit_test
