// The trajectory point containers: order, incremental length and the fixed
// size, the finite-difference kinematics, directness, the transformation
// matrix that points share, and the exact texts of every refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/gesture/library/geometric_trajectory_2d.h"
#include "catalogs/gesture/library/geometric_trajectory_3d.h"
#include "libs/lab_geometry/test_support.h"

namespace KRLibs {
namespace trajectory_containers_test {

using test::Description;
using Int2D = CKRGeometricTrajectory2D_T<int>;
using Double2D = CKRGeometricTrajectory2D_T<double>;
using Int3D = CKRGeometricTrajectory3D_T<int>;
using Double3D = CKRGeometricTrajectory3D_T<double>;

using XY = std::pair<double, double>;

// The message of any lab exception the action throws, with the kind:
// "logic: ..." or "not ready: ..." ("<none>" when it throws nothing).
std::string Refusal(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CKRLogicException& e) {
        return "logic: " + Description(e);
    } catch (const CKRObjectNotReadyException& e) {
        return "not ready: " + Description(e);
    }
    return "<none>";
}

template <class C>
void Add(C& trajectory, const std::vector<XY>& points)
{
    using T = std::remove_cvref_t<decltype(trajectory.GetLatestPoint().GetComponent(0))>;
    for (const auto& [x, y] : points)
        trajectory.AddPoint(CKRGeometricPoint2D<T>(static_cast<T>(x), static_cast<T>(y)));
}

template <class C>
std::vector<XY> PointsOf(const C& trajectory)
{
    std::vector<XY> points;
    for (int i = 0; i < trajectory.GetNumberOfPoints(); ++i)
        points.emplace_back(trajectory.GetPoint(i).GetComponent(0), trajectory.GetPoint(i).GetComponent(1));
    return points;
}

// The sum of the segments between consecutive stored points.
template <class C>
double RecomputedLength(const C& trajectory)
{
    double length = 0.0;
    const std::vector<XY> points = PointsOf(trajectory);
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].first - points[i - 1].first, points[i].second - points[i - 1].second);
    return length;
}

template <class C>
class Trajectory2D : public ::testing::Test {};
using Containers2D = ::testing::Types<Int2D, Double2D>;
TYPED_TEST_SUITE(Trajectory2D, Containers2D);

TYPED_TEST(Trajectory2D, NewestFirstWithItsLengthAsPointsComeAndGo)
{
    TypeParam trajectory("hand", 25.0);
    Add(trajectory, {{1, 2}, {4, 6}, {4, 6}});
    EXPECT_EQ(PointsOf(trajectory), (std::vector<XY>{{4, 6}, {4, 6}, {1, 2}}));
    EXPECT_EQ(trajectory.GetLatestPoint().GetComponent(0), 4);
    EXPECT_EQ(trajectory.GetOldestPoint().GetComponent(1), 2);
    EXPECT_EQ(trajectory.GetLength(), 5.0);

    const auto removed = trajectory.RemovePoint();
    EXPECT_EQ(removed.GetComponent(0), 1);
    EXPECT_EQ(removed.GetComponent(1), 2);
    EXPECT_EQ(trajectory.GetLength(), 0.0);
    trajectory.RemovePoint();
    EXPECT_EQ(trajectory.GetNumberOfPoints(), 1);
    EXPECT_EQ(trajectory.GetLength(), 0.0);

    Add(trajectory, {{7, 10}});
    EXPECT_EQ(trajectory.GetLength(), 5.0);
    trajectory.Clear();
    EXPECT_EQ(trajectory.GetNumberOfPoints(), 0);
    EXPECT_EQ(trajectory.GetLength(), 0.0);
    EXPECT_STREQ(trajectory.GetLabel(), "hand");
    EXPECT_EQ(trajectory.GetDimension(), 2);
}

struct FixedSizeCase {
    int maximum;
    std::vector<XY> added;
    std::vector<XY> kept;  // newest first
    double length;
};

class FixedSize : public ::testing::TestWithParam<FixedSizeCase> {};

TEST_P(FixedSize, KeepsTheNewestPointsAndTheirSegments)
{
    const FixedSizeCase c = GetParam();
    Int2D integer("fixed", 30.0);
    Double2D real("fixed", 30.0);
    integer.SetMaxNumPoints(c.maximum);
    real.SetMaxNumPoints(c.maximum);
    integer.SetSizeFixed(true);
    real.SetSizeFixed(true);
    Add(integer, c.added);
    Add(real, c.added);
    EXPECT_EQ(PointsOf(integer), c.kept);
    EXPECT_EQ(PointsOf(real), c.kept);
    EXPECT_DOUBLE_EQ(integer.GetLength(), c.length);
    EXPECT_DOUBLE_EQ(real.GetLength(), c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedSize,
    ::testing::Values(FixedSizeCase{3, {{0, 0}, {3, 4}, {6, 8}, {6, 0}}, {{6, 0}, {6, 8}, {3, 4}}, 13.0},
                      FixedSizeCase{2, {{0, 0}, {3, 4}, {6, 8}}, {{6, 8}, {3, 4}}, 5.0},
                      FixedSizeCase{1, {{0, 0}, {3, 4}, {6, 8}}, {{6, 8}}, 0.0},
                      FixedSizeCase{4, {{0, 0}, {3, 4}}, {{3, 4}, {0, 0}}, 5.0}));

TEST(FixedSizeStream, ALongStreamKeepsTheNewestPointsAndTheLengthOfWhatIsStored)
{
    Double2D trajectory("stream", 100.0);
    trajectory.SetMaxNumPoints(50);
    trajectory.SetSizeFixed(true);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> step(-5.0, 5.0);
    std::vector<XY> all;
    double x = 0, y = 0;
    for (int i = 0; i < 5000; ++i) {
        x += step(random);
        y += step(random);
        all.emplace_back(x, y);
        Add(trajectory, {{x, y}});
        ASSERT_LE(trajectory.GetNumberOfPoints(), 50);
    }
    const std::vector<XY> newest(all.rbegin(), all.rbegin() + 50);
    EXPECT_EQ(PointsOf(trajectory), newest);
    EXPECT_NEAR(trajectory.GetLength(), RecomputedLength(trajectory), 1e-9 * RecomputedLength(trajectory));
}

// A point that is not a number, or so far away that its segments overflow,
// makes the length not a number (or infinite) while it is stored, and only
// then: once it has left a sliding window the length is that of the points
// stored, and so is the directness. A huge segment that comes and goes takes
// nothing of the small ones with it.
TEST(FixedSizeStream, APointThatIsNotANumberOrLiesTooFarCountsOnlyWhileItIsStored)
{
    const double nan = std::nan("");
    const struct {
        const char* what;
        XY point;
        bool notNumber;  // while stored: NaN, else infinity (or, finite, huge)
        bool finite;
    } cases[] = {
        {"x not a number", {nan, 1}, true, false},
        {"y not a number", {2, nan}, true, false},
        {"an overflowing distance", {1e308, -1e308}, false, false},
        {"a huge distance", {1e200, 0}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Double2D trajectory("window", 25.0);
        trajectory.SetMaxNumPoints(3);
        trajectory.SetSizeFixed(true);
        Add(trajectory, {{0, 0}, {0.3, 0.4}, c.point});
        const double stored = trajectory.GetLength();
        if (c.notNumber)
            EXPECT_TRUE(std::isnan(stored)) << stored;
        else if (!c.finite)
            EXPECT_EQ(stored, std::numeric_limits<double>::infinity());
        else
            EXPECT_GT(stored, 1e199);
        // The point leaves after two more.
        Add(trajectory, {{0.6, 0.8}, {0.6, 0}});
        EXPECT_TRUE(std::isnan(trajectory.GetLength()) || trajectory.GetLength() > 1) << trajectory.GetLength();
        Add(trajectory, {{0.9, 0.4}});
        EXPECT_EQ(PointsOf(trajectory), (std::vector<XY>{{0.9, 0.4}, {0.6, 0}, {0.6, 0.8}}));
        EXPECT_DOUBLE_EQ(trajectory.GetLength(), 1.3);
        EXPECT_DOUBLE_EQ(trajectory.DirectnessIndex(), std::hypot(0.3, 0.4) / 1.3);
        // And on a long stream after it, the length of what is stored.
        for (int i = 0; i < 100; ++i)
            Add(trajectory, {{0.01 * i, 0.02 * i}});
        EXPECT_NEAR(trajectory.GetLength(), RecomputedLength(trajectory), 1e-15);
    }
}

TEST(FixedSizeBound, SettingTheFlagOrALowerMaximumDropsTheOldest)
{
    Int2D trajectory("bound", 25.0);
    trajectory.SetMaxNumPoints(3);
    Add(trajectory, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    EXPECT_EQ(trajectory.GetNumberOfPoints(), 5);  // not enforced while not fixed
    trajectory.SetSizeFixed(true);
    EXPECT_EQ(PointsOf(trajectory), (std::vector<XY>{{4, 0}, {3, 0}, {2, 0}}));
    EXPECT_EQ(trajectory.GetLength(), 2.0);
    trajectory.SetMaxNumPoints(2);
    EXPECT_EQ(PointsOf(trajectory), (std::vector<XY>{{4, 0}, {3, 0}}));
    EXPECT_EQ(trajectory.GetLength(), 1.0);
    EXPECT_EQ(Refusal([&] { trajectory.SetMaxNumPoints(0); }),
              "logic: CKRTrajectoryBase_T::SetMaxNumPoints -- The maximum number of points must be a positive "
              "number.\n");
    EXPECT_EQ(trajectory.GetNumberOfPoints(), 2);
    EXPECT_EQ(trajectory.GetMaxNumPoints(), 2);
    trajectory.SetSizeFixed(false);
    Add(trajectory, {{5, 0}});
    EXPECT_EQ(trajectory.GetNumberOfPoints(), 3);
}

// Kinematics: the sample rate, the numeric derivative, the points in the
// order added, and the x component for integer and real points (or the
// refusal).
struct KinematicsCase {
    const char* what;
    double rate;
    int derivative;
    std::vector<XY> added;
    double integerX;
    double realX;
    const char* refusal = nullptr;
};

class Kinematics : public ::testing::TestWithParam<KinematicsCase> {};

template <class C>
std::string KinematicsOf(const KinematicsCase& c, double& x)
{
    C trajectory("kinematics", c.rate);
    trajectory.SetNumericDerivative(c.derivative);
    Add(trajectory, c.added);
    return Refusal([&] {
        const auto v = std::string(c.what) == "velocity" ? trajectory.Velocity() : trajectory.Acceleration();
        x = v.GetComponent(0);
        EXPECT_EQ(v.GetComponent(1), 0);
    });
}

TEST_P(Kinematics, FiniteDifferences)
{
    const KinematicsCase c = GetParam();
    double integerX = 0, realX = 0;
    const std::string integerRefusal = KinematicsOf<Int2D>(c, integerX);
    const std::string realRefusal = KinematicsOf<Double2D>(c, realX);
    if (c.refusal) {
        EXPECT_EQ(integerRefusal, c.refusal);
        EXPECT_EQ(realRefusal, c.refusal);
        return;
    }
    EXPECT_EQ(integerRefusal, "<none>");
    EXPECT_EQ(integerX, c.integerX);
    EXPECT_EQ(realX, c.realX);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Kinematics,
    ::testing::Values(
        KinematicsCase{"velocity", 25, 0, {{0, 0}, {1, 0}}, 25, 25},
        KinematicsCase{"velocity", 25, 1, {{0, 0}, {1, 0}}, 0, 0,
                       "not ready: In order to compute velocity the trajectory must contain at least 3 points.\n"},
        KinematicsCase{"velocity", 25, 1, {{0, 0}, {1, 0}, {3, 0}}, 37, 37.5},
        KinematicsCase{"velocity", 25, 7, {{0, 0}, {1, 0}, {3, 0}}, 37, 37.5},
        KinematicsCase{"velocity", 25, 0, {{0, 0}, {1, 0}, {3, 0}}, 50, 50},
        KinematicsCase{"velocity", 25, 0, {{0, 0}}, 0, 0,
                       "not ready: In order to compute velocity the trajectory must contain at least 2 points.\n"},
        KinematicsCase{"velocity", 25, 0, {}, 0, 0,
                       "not ready: In order to compute velocity the trajectory must contain at least 2 points.\n"},
        // An infinite rate passes the rate's check; its interval is 0.
        KinematicsCase{"velocity", HUGE_VAL, 0, {{0, 0}, {1, 0}}, 0, 0,
                       "logic: CKRDifferenceQuotient_T::CKRDifferenceQuotient_T -- The secant length must be a "
                       "positive number.\n"},
        KinematicsCase{"acceleration", 4, 0, {{0, 0}, {1, 0}, {3, 0}}, 16, 16},
        KinematicsCase{"acceleration", 10, 1, {{0, 0}, {1, 0}, {3, 0}}, 99, 99.99999999999999},
        KinematicsCase{"acceleration", 10, 0, {{1, 0}, {3, 0}}, 0, 0,
                       "not ready: In order to compute acceleration the trajectory must contain at least 3 "
                       "points.\n"}));

TEST(Kinematics3D, VelocityAndAccelerationHaveEveryComponent)
{
    Double3D trajectory("space", 10.0);
    trajectory.AddPoint(CKRGeometricPoint3D<double>(0, 0, 0));
    trajectory.AddPoint(CKRGeometricPoint3D<double>(1, 2, 3));
    trajectory.AddPoint(CKRGeometricPoint3D<double>(3, 6, 9));
    const auto v = trajectory.Velocity();
    EXPECT_DOUBLE_EQ(v.GetComponent(0), 20.0);
    EXPECT_DOUBLE_EQ(v.GetComponent(1), 40.0);
    EXPECT_DOUBLE_EQ(v.GetComponent(2), 60.0);
    const auto a = trajectory.Acceleration();
    EXPECT_DOUBLE_EQ(a.GetComponent(2), 300.0);  // (9 - 2 * 3 + 0) / 0.1^2
    EXPECT_EQ(trajectory.GetDimension(), 3);
    EXPECT_DOUBLE_EQ(trajectory.GetLength(), 3.0 * std::sqrt(14.0));
}

TEST(Directness, StraightOverWindingAndItsRefusals)
{
    Double2D path("path", 25.0);
    Add(path, {{0, 0}, {3, 4}, {6, 0}});
    EXPECT_DOUBLE_EQ(path.DirectnessIndex(), 0.6);
    Int2D one("one", 25.0);
    Add(one, {{1, 1}});
    EXPECT_EQ(Refusal([&] { one.DirectnessIndex(); }),
              "not ready: CKRTrajectoryBase_T::DirectnessIndex -- The trajectory has just one point.\n");
    Int2D none("none", 25.0);
    EXPECT_EQ(Refusal([&] { none.DirectnessIndex(); }),
              "not ready: CKRTrajectoryBase_T::DirectnessIndex -- The trajectory has just one point.\n");
    Add(one, {{1, 1}});
    EXPECT_EQ(Refusal([&] { one.DirectnessIndex(); }),
              "logic: CKRTrajectoryBase_T::DirectnessIndex -- The length of the trajectory is zero. Directness "
              "Index cannot be computed.\n");
}

TEST(RunningDirection, UnitVectorFromOldestToLatestAndZeroForNoMovement)
{
    Int2D integer("i", 25.0);
    Double2D real("d", 25.0);
    Add(integer, {{0, 0}, {1, 9}, {3, 4}});
    Add(real, {{0, 0}, {1, 9}, {3, 4}});
    EXPECT_EQ(integer.RunningDirection().GetComponent(0), 0);
    EXPECT_EQ(integer.RunningDirection().GetComponent(1), 0);
    EXPECT_DOUBLE_EQ(real.RunningDirection().GetComponent(0), 0.6);
    EXPECT_DOUBLE_EQ(real.RunningDirection().GetComponent(1), 0.8);

    Double2D still("still", 25.0);
    Add(still, {{2, 2}, {2, 2}});
    EXPECT_EQ(still.RunningDirection().GetComponent(0), 0.0);
    EXPECT_EQ(still.RunningDirection().GetComponent(1), 0.0);
    Double3D still3D("still", 25.0);
    still3D.AddPoint(CKRGeometricPoint3D<double>(1, 2, 3));
    EXPECT_EQ(still3D.RunningDirection().GetNorm(), 0.0);

    Double2D empty("empty", 25.0);
    EXPECT_EQ(Refusal([&] { empty.RunningDirection(); }),
              "not ready: CKRTrajectoryBase_T::RunningDirection -- The trajectory is empty.\n");
}

// Every other refusal, with its exact text; the container stays as it was.
struct RefusalCase {
    const char* what;
    std::function<void(Double2D&)> action;
    const char* refusal;
};

TEST(Refusals, TextsOfTheOperationsAndNothingChanges)
{
    const std::vector<RefusalCase> cases = {
        {"latest", [](Double2D& t) { t.GetLatestPoint(); },
         "logic: CKRTrajectoryBase_T::GetLatestPoint -- The trajectory is empty.\n"},
        {"oldest", [](Double2D& t) { t.GetOldestPoint(); },
         "logic: CKRTrajectoryBase_T::GetOldestPoint -- The trajectory is empty.\n"},
        {"point", [](Double2D& t) { t.GetPoint(0); }, "logic: CKRTrajectoryBase_T::GetPoint -- The trajectory is empty.\n"},
        {"remove", [](Double2D& t) { t.RemovePoint(); },
         "logic: CKRTrajectoryBase_T::RemovePoint -- The trajectory is empty.\n"},
        {"rate", [](Double2D& t) { t.SetSampleRate(0.0); },
         "logic: CKRTrajectoryBase_T::SetSampleRate -- The sampling frequency must be a positive number.\n"},
        {"nan rate", [](Double2D& t) { t.SetSampleRate(std::nan("")); },
         "logic: CKRTrajectoryBase_T::SetSampleRate -- The sampling frequency must be a positive number.\n"},
        {"radius", [](Double2D& t) { t.Set3DCurvatureSearchRadius(-2.0); },
         "logic: CKRTrajectoryBase_T::Set3DCurvatureSearchRadius -- The selected radius should be a positive "
         "number.\n"},
        {"fraction", [](Double2D& t) { t.Set3DCurvatureNaNValue(1.5); },
         "logic: CKRTrajectoryBase_T::Set3DCurvatureNaNValue -- The selected proportion of invalid values should "
         "be in between 0 and 1.\n"},
        {"negative fraction", [](Double2D& t) { t.Set3DCurvatureNaNValue(-0.1); },
         "logic: CKRTrajectoryBase_T::Set3DCurvatureNaNValue -- The selected proportion of invalid values should "
         "be in between 0 and 1.\n"},
        {"2D curvature", [](Double2D& t) { t.AverageCurvature(); },
         "logic: CKRTrajectoryBase_T::AverageCurvature -- This method is not yet implemented for 2D "
         "trajectories.\n"},
        {"running curvatures", [](Double2D& t) { t.RunningCurvatures(); },
         "logic: CKRTrajectoryBase_T::RunningCurvatures -- This method is not yet implemented.\n"},
    };
    for (const RefusalCase& c : cases) {
        Double2D trajectory("refusals", 25.0);
        EXPECT_EQ(Refusal([&] { c.action(trajectory); }), c.refusal) << c.what;
        EXPECT_EQ(trajectory.GetSampleRate(), 25.0) << c.what;
        EXPECT_EQ(trajectory.Get3DCurvatureSearchRadius(), 100.0) << c.what;
        EXPECT_EQ(trajectory.Get3DCurvatureNaNFraction(), 0.5) << c.what;
    }

    Double2D one("one", 25.0);
    Add(one, {{1, 1}});
    for (int index : {-1, 1})
        EXPECT_EQ(Refusal([&] { one.GetPoint(index); }),
                  "logic: CKRTrajectoryBase_T::GetPoint -- The index passed as parameter is out of range.\n");
    Int2D integer("integer", 25.0);
    EXPECT_EQ(Refusal([&] { integer.AverageCurvature(); }),
              "logic: CKRTrajectoryBase_T::AverageCurvature -- This method is not yet implemented for 2D "
              "trajectories.\n");
    for (double rate : {0.0, -25.0})
        EXPECT_EQ(Refusal([&] { Double3D bad("bad", rate); }),
                  "logic: CKRTrajectoryBase_T::CKRTrajectoryBase_T -- The sampling frequency must be a positive "
                  "number.\n");
}

TEST(CurvatureParameters, StoredInOrderAndKeptUpToTheFailure)
{
    Double3D trajectory("parameters", 25.0);
    EXPECT_EQ(Refusal([&] { trajectory.Set3DCurvatureParameters(-1, 0.5, 7); }),
              "logic: CKRTrajectoryBase_T::Set3DCurvatureParameters -- The selected radius should be a positive "
              "number.\n");
    double radius = 0, fraction = 0, invalid = 0;
    trajectory.Get3DCurvatureParameters(&radius, &fraction, &invalid);
    EXPECT_EQ(radius, 100.0);
    EXPECT_EQ(fraction, 0.5);
    EXPECT_EQ(invalid, 7.0);
    EXPECT_EQ(Refusal([&] { trajectory.Set3DCurvatureParameters(5, 2, 8); }),
              "logic: CKRTrajectoryBase_T::Set3DCurvatureParameters -- The selected proportion of invalid values "
              "should be in between 0 and 1.\n");
    EXPECT_EQ(trajectory.Get3DCurvatureSearchRadius(), 5.0);
    EXPECT_EQ(trajectory.Get3DCurvatureNaNFraction(), 0.5);
    EXPECT_EQ(trajectory.Get3DCurvatureInvalidValue(), 8.0);
    trajectory.Set3DCurvatureParameters(20, 0.25, -1);
    trajectory.Get3DCurvatureParameters(nullptr, &fraction, nullptr);
    EXPECT_EQ(fraction, 0.25);
}

TEST(TransformationMatrix, PointsShareTheFirstPointsMatrix)
{
    Double2D trajectory("matrix", 25.0);
    double m[6] = {9, 9, 9, 9, 9, 9};
    trajectory.GetTransformationMatrix(m);
    EXPECT_EQ(std::vector<double>(m, m + 6), (std::vector<double>{1, 0, 0, 1, 0, 0}));

    CKRGeometricPoint2D<double> first(1, 1);
    first.Translate(10, 20);
    trajectory.AddPoint(first);
    CKRGeometricPoint2D<double> other(2, 2);
    other.Scale(3, 3);
    trajectory.AddPoint(other);
    CKRGeometricPoint2D<double> odd(3, 3);
    odd.SetTransformationMatrix({std::nan(""), 0, 0, 1, 10, 20});
    trajectory.AddPoint(odd);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(trajectory.GetPoint(i).GetTransformationMatrix(), first.GetTransformationMatrix()) << i;
    EXPECT_EQ(other.GetTransformationMatrix().m11, 3.0);  // the caller's point is not changed

    const double set[6] = {0, 1, -1, 0, 5, 6};
    trajectory.SetTransformationMatrix(set);
    trajectory.SetTransformationMatrix(nullptr);
    trajectory.GetTransformationMatrix(m);
    EXPECT_EQ(std::vector<double>(m, m + 6), std::vector<double>(set, set + 6));
    EXPECT_EQ(trajectory.GetOldestPoint().GetTransformationMatrix().dx, 5.0);
    const double length = trajectory.GetLength();
    trajectory.ApplyTransformation();
    EXPECT_EQ(trajectory.GetLatestPoint().GetComponent(0), 5.0 - 3.0);  // (3, 3) through the matrix
    EXPECT_EQ(trajectory.GetLength(), length);  // the transformations leave it
    EXPECT_EQ(trajectory.RemovePoint().GetTransformationMatrix(), TransformationMatrix2D{});
}

TEST(TransformationMatrix3D, ANewPointTakesTheLatestPointsMatrix)
{
    Int3D trajectory("matrix", 25.0);
    CKRGeometricPoint3D<int> first(1, 2, 3);
    first.Translate(1, 1, 1);
    trajectory.AddPoint(first);
    trajectory.AddPoint(CKRGeometricPoint3D<int>(4, 5, 6));
    std::array<double, 16> expected{}, stored{};
    first.GetTransformationMatrix(expected);
    trajectory.GetLatestPoint().GetTransformationMatrix(stored);
    EXPECT_EQ(stored, expected);
}

TEST(Iteration, FromTheLatestTowardTheOldestAndNoFurther)
{
    Int2D trajectory("walk", 25.0);
    Add(trajectory, {{1, 0}, {2, 0}, {3, 0}});
    const std::unique_ptr<CKRTrajectoryIterator_T<CKRGeometricPoint2D<int>>> it(trajectory.GetIterator());
    std::vector<int> xs;
    for (int i = 0; i < trajectory.GetNumberOfPoints(); ++i, it->Next())
        xs.push_back(it->GetCurrentPoint().GetComponent(0));
    EXPECT_EQ(xs, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Refusal([&] { it->GetCurrentPoint(); }),
              "logic: CKRTrajectoryIterator_T::GetCurrentPoint -- The iterator is past the oldest point.\n");
}

TEST(Attributes, RateAndLabelChangeNeitherPointsNorLength)
{
    Double2D trajectory(nullptr, 25.0);
    EXPECT_STREQ(trajectory.GetLabel(), "");
    Add(trajectory, {{0, 0}, {3, 4}});
    trajectory.SetSampleRate(50.0);
    trajectory.SetLabel("renamed");
    EXPECT_EQ(trajectory.GetSampleRate(), 50.0);
    EXPECT_STREQ(trajectory.GetLabel(), "renamed");
    EXPECT_EQ(trajectory.GetLength(), 5.0);
    EXPECT_EQ(trajectory.GetNumberOfPoints(), 2);
    EXPECT_FALSE(trajectory.IsSizeFixed());
    EXPECT_EQ(trajectory.GetMaxNumPoints(), 250);
    EXPECT_EQ(trajectory.GetNumericDerivative(), 0);
    EXPECT_EQ(trajectory.Get3DCurvatureInvalidValue(), 999.0);
}

}  // namespace trajectory_containers_test
}  // namespace KRLibs
