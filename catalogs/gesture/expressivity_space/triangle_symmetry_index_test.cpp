// The triangle symmetry index made by the kernel and driven through its
// hooks: worked triangles of each case (bases on one side, one half inside the
// other, crossing halves, the upper vertex below the base or at its mean
// height, a coordinate that is not a number), and random triangles against
// the symmetric difference of the two half triangles as Boost.Geometry
// computes it.
#include <gtest/gtest.h>

// Boost.Geometry's overlays in plain double arithmetic, without rescaling the
// inputs to an integer grid (which moves the areas by about 1e-9); its
// intersection is the overlay taken, its symmetric difference of two halves
// sharing a side can lose a piece in this mode.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <string>

#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kOutput = "trianglesymmetryoutput";

struct Vertex {
    double x, y;
};

// The block with its three vertices on its inputs.
class TriangleBlock {
public:
    TriangleBlock()
        : m_upper(Point("trianglesymmetryindexinput1")), m_left(Point("trianglesymmetryindexinput2")),
          m_right(Point("trianglesymmetryindexinput3"))
    {
    }
    bool Start() { return block.Start(); }
    double Index(Vertex upper, Vertex left, Vertex right)
    {
        m_upper.SetPoint(upper.x, upper.y);
        m_left.SetPoint(left.x, left.y);
        m_right.SetPoint(right.x, right.y);
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed(kOutput));
        return dynamic_cast<IDouble&>(*block.Output(kOutput)).GetValue();
    }
    DrivenBlock block{"trianglesymmetryindex", "QevGP"};

private:
    IPoint2DDouble& Point(const char* input)
    {
        return dynamic_cast<IPoint2DDouble&>(*block.Feed(input, "point_2d_double", "base"));
    }
    IPoint2DDouble& m_upper;
    IPoint2DDouble& m_left;
    IPoint2DDouble& m_right;
};

struct TriangleCase {
    const char* name;
    Vertex upper, left, right;
    double index;
};

TEST(TriangleSymmetryBlock, WorkedTriangles)
{
    const TriangleCase cases[] = {
        // The halves cross: near R' = (6, 2), far L' = (4, 0), crossing at
        // (3.375, 1.5625): 14.625 / 45.
        {"crossing halves", {0, 10}, {-4, 0}, {6, 2}, 0.325},
        // The same upside down: U below the base, near is the lower vertex.
        {"upper vertex below the base", {0, -10}, {-4, 0}, {6, -2}, 0.325},
        {"isosceles", {0, 10}, {-5, 0}, {5, 0}, 0.0},
        {"isosceles, shifted", {3, 4}, {1, -2}, {5, -2}, 0.0},
        // R' = (3, 0) in the left half of area 30: (30 - 15) / 30.
        {"right half inside the left one", {0, 10}, {-6, 0}, {3, 0}, 0.5},
        // L' = (2, 0) in the right half of area 40: (40 - 10) / 40.
        {"left half inside the right one", {0, 10}, {-2, 0}, {8, 0}, 0.75},
        // R' = (2, 1) in the left half (U, (0, 0.5), (4, 0)) of area 19:
        // (19 - 9.5) / 19.
        {"inside at another height", {0, 10}, {-4, 0}, {2, 1}, 0.5},
        {"both base vertices to the right", {0, 10}, {1, 0}, {5, 0}, 1.0},
        {"both base vertices to the left", {0, 10}, {-5, 0}, {-1, 0}, 1.0},
        {"left vertex below the upper one", {0, 10}, {0, 0}, {5, 0}, 1.0},
        {"right vertex above the upper one", {0, 10}, {-5, 0}, {0, 20}, 1.0},
    };
    TriangleBlock triangle;
    ASSERT_TRUE(triangle.Start()) << ::testing::PrintToString(triangle.block.messages);
    for (const TriangleCase& c : cases)
        EXPECT_NEAR(triangle.Index(c.upper, c.left, c.right), c.index, 1e-15) << c.name;
    EXPECT_TRUE(triangle.block.messages.empty()) << ::testing::PrintToString(triangle.block.messages);
}

TEST(TriangleSymmetryBlock, MovingTheRightVertexOutGrowsTheIndexTowardsOne)
{
    TriangleBlock triangle;
    ASSERT_TRUE(triangle.Start());
    double previous = triangle.Index({0, 10}, {-4, 0}, {6, 2});
    for (double x : {12.0, 50.0, 1e3, 1e6}) {
        const double index = triangle.Index({0, 10}, {-4, 0}, {x, 2});
        EXPECT_GT(index, previous) << x;
        EXPECT_LT(index, 1.0) << x;
        previous = index;
    }
    EXPECT_GT(previous, 0.999);
}

TEST(TriangleSymmetryBlock, AnUpperVertexAtTheMeanBaseHeightGivesOneAndIsToldOnce)
{
    TriangleBlock triangle;
    ASSERT_TRUE(triangle.Start());
    EXPECT_EQ(triangle.Index({0, 1}, {-4, 0}, {6, 2}), 1.0);
    EXPECT_EQ(triangle.Index({2, 5}, {-4, 5}, {6, 5}), 1.0);
    EXPECT_EQ(triangle.Index({0, 10}, {-4, 0}, {6, 2}), 0.325);
    EXPECT_EQ(triangle.Index({0, 1}, {-4, 0}, {6, 2}), 1.0);
    ASSERT_EQ(triangle.block.messages.size(), 1u) << ::testing::PrintToString(triangle.block.messages);
    EXPECT_EQ(triangle.block.messages.front(),
              "0: CTriangleSymmetryIndex::Execute -- The upper vertex lies at the mean height of the other two: the "
              "half triangles have no area and the index is 1.\n");
    // A new run tells it again.
    triangle.block.Finish();
    triangle.block.messages.clear();
    ASSERT_TRUE(triangle.Start());
    EXPECT_EQ(triangle.Index({0, 1}, {-4, 0}, {6, 2}), 1.0);
    EXPECT_EQ(triangle.block.messages.size(), 1u);
}

TEST(TriangleSymmetryBlock, ACoordinateThatIsNotANumberGivesNotANumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TriangleBlock triangle;
    ASSERT_TRUE(triangle.Start());
    EXPECT_TRUE(std::isnan(triangle.Index({nan, 10}, {-4, 0}, {6, 2})));
    EXPECT_TRUE(std::isnan(triangle.Index({0, 10}, {-4, nan}, {6, 2})));
    EXPECT_TRUE(std::isnan(triangle.Index({0, 10}, {-4, 0}, {inf, 2})));
    EXPECT_EQ(triangle.Index({0, 10}, {-4, 0}, {6, 2}), 0.325);
}

TEST(TriangleSymmetryBlock, RefusesAPointOfIntegersAtInit)
{
    DrivenBlock block("trianglesymmetryindex", "QevGP");
    block.Feed("trianglesymmetryindexinput1", "point_2d_double", "base");
    block.Feed("trianglesymmetryindexinput2", "point_2d_int", "base");
    block.Feed("trianglesymmetryindexinput3", "point_2d_double", "base");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front().substr(0, 3), "3: ");
}

namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostPolygon = bg::model::polygon<BoostPoint>;

BoostPolygon Triangle(BoostPoint a, BoostPoint b, BoostPoint c)
{
    BoostPolygon polygon;
    bg::append(polygon.outer(), a);
    bg::append(polygon.outer(), b);
    bg::append(polygon.outer(), c);
    bg::append(polygon.outer(), a);
    bg::correct(polygon);
    return polygon;
}

// The index from the half triangles' symmetric difference (both areas less
// twice their intersection's): over the larger half when one covers the
// other, over both halves' areas when they cross.
double ExpectedIndex(Vertex upper, Vertex left, Vertex right)
{
    const double ym = (left.y + right.y) * 0.5;
    const BoostPoint u(0, upper.y), p(0, ym), l(upper.x - left.x, left.y), r(right.x - upper.x, right.y);
    const BoostPolygon leftHalf = Triangle(u, p, l), rightHalf = Triangle(u, p, r);
    std::deque<BoostPolygon> common;
    bg::intersection(leftHalf, rightHalf, common);
    double shared = 0;
    for (const BoostPolygon& piece : common)
        shared += bg::area(piece);
    const double areaLeft = bg::area(leftHalf), areaRight = bg::area(rightHalf);
    const double area = areaLeft + areaRight - 2 * shared;
    if (bg::covered_by(rightHalf, leftHalf))
        return area / areaLeft;
    if (bg::covered_by(leftHalf, rightHalf))
        return area / areaRight;
    return area / (areaLeft + areaRight);
}

TEST(TriangleSymmetryBlock, RandomTrianglesMatchTheSymmetricDifferenceOfTheirHalves)
{
    std::mt19937_64 random(158);
    std::uniform_real_distribution<double> position(-100.0, 100.0);
    std::uniform_real_distribution<double> side(0.01, 100.0);
    TriangleBlock triangle;
    ASSERT_TRUE(triangle.Start());
    int crossing = 0;
    for (int n = 0; n < 10000; ++n) {
        const Vertex upper{position(random), position(random)};
        const Vertex left{upper.x - side(random), position(random)};
        const Vertex right{upper.x + side(random), position(random)};
        if (std::fabs(upper.y - (left.y + right.y) * 0.5) < 1e-3)
            continue;
        const double expected = ExpectedIndex(upper, left, right);
        const double index = triangle.Index(upper, left, right);
        ASSERT_NEAR(index, expected, 1e-9) << n << ": U (" << upper.x << ", " << upper.y << "), L (" << left.x
                                           << ", " << left.y << "), R (" << right.x << ", " << right.y << ")";
        crossing += index > 0 && expected > 0 ? 1 : 0;
    }
    EXPECT_GT(crossing, 5000);
}

}  // namespace
