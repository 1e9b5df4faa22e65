// The lab library's point: component-wise arithmetic, comparison and
// assignment, the norm and the distance of every order, and the texts of
// its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "catalogs/synchronisation/KRLibs/geometric_point.h"
#include "catalogs/synchronisation/KRLibs/recurrence_test_support.h"

namespace geometric_point_test {

using KRLibs::CKRGeometricPoint_T;
using Point = CKRGeometricPoint_T<double>;
using KRLibs::testing::ThrownText;

Point Make(std::vector<double> values) { return Point(static_cast<std::int32_t>(values.size()), values.data()); }

std::vector<double> Components(const Point& p)
{
    std::vector<double> values;
    for (std::int32_t k = 0; k < p.GetNumComponents(); ++k)
        values.push_back(p.GetComponent(k));
    return values;
}

struct ArithmeticCase {
    const char* name;
    std::function<Point(const Point&, const Point&)> operation;
    std::vector<double> expected;
};

TEST(GeometricPoint, ComponentWiseArithmeticOfTwoPointsAndOfScalars)
{
    const Point a = Make({1, 2});
    const Point b = Make({3, 4});
    const ArithmeticCase cases[] = {
        {"a + b", [](const Point& x, const Point& y) { return x + y; }, {4, 6}},
        {"a - b", [](const Point& x, const Point& y) { return x - y; }, {-2, -2}},
        {"a * b", [](const Point& x, const Point& y) { return x * y; }, {3, 8}},
        {"a / b", [](const Point& x, const Point& y) { return x / y; }, {1.0 / 3, 0.5}},
        {"-a", [](const Point& x, const Point&) { return -x; }, {-1, -2}},
        {"a + 0.5", [](const Point& x, const Point&) { return x + 0.5; }, {1.5, 2.5}},
        {"a - 2", [](const Point& x, const Point&) { return x - 2; }, {-1, 0}},
        {"a * 3", [](const Point& x, const Point&) { return x * 3; }, {3, 6}},
        {"a / 4.0", [](const Point& x, const Point&) { return x / 4.0; }, {0.25, 0.5}},
        {"a += b", [](const Point& x, const Point& y) { Point c = x; c += y; return c; }, {4, 6}},
        {"a -= b", [](const Point& x, const Point& y) { Point c = x; c -= y; return c; }, {-2, -2}},
        {"a *= b", [](const Point& x, const Point& y) { Point c = x; c *= y; return c; }, {3, 8}},
        {"a /= b", [](const Point& x, const Point& y) { Point c = x; c /= y; return c; }, {1.0 / 3, 0.5}},
        {"a *= 2", [](const Point& x, const Point&) { Point c = x; c *= 2; return c; }, {2, 4}},
        {"a /= 0.5", [](const Point& x, const Point&) { Point c = x; c /= 0.5; return c; }, {2, 4}},
    };
    for (const ArithmeticCase& c : cases)
        EXPECT_EQ(Components(c.operation(a, b)), c.expected) << c.name;
    // The operands are left as they were.
    EXPECT_EQ(Components(a), (std::vector<double>{1, 2}));
    EXPECT_TRUE(std::signbit((-Make({0})).GetComponent(0)));
}

TEST(GeometricPoint, DivisionsByZeroThrowAndLeaveThePoint)
{
    Point a = Make({1, 2});
    const Point zero = Make({1, 0});
    const std::string divide = "CKRGeometricPoint_T::operator / -- Division by zero.\n";
    const std::string inPlace = "CKRGeometricPoint_T::operator /= -- Division by zero.\n";
    EXPECT_EQ(ThrownText([&] { static_cast<void>(a / zero); }), divide);
    EXPECT_EQ(ThrownText([&] { static_cast<void>(a / 0.0); }), divide);
    EXPECT_EQ(ThrownText([&] { static_cast<void>(a / 0); }), divide);
    EXPECT_EQ(ThrownText([&] { a /= zero; }), inPlace);
    EXPECT_EQ(ThrownText([&] { a /= 0.0; }), inPlace);
    EXPECT_EQ(ThrownText([&] { a /= 0; }), inPlace);
    EXPECT_EQ(Components(a), (std::vector<double>{1, 2}));
}

TEST(GeometricPoint, ComponentsOutOfRangeThrow)
{
    Point a = Make({1, 2});
    EXPECT_EQ(a.GetComponent(1), 2);
    EXPECT_EQ(ThrownText([&] { a.GetComponent(2); }),
              "CKRGeometricPoint_T::GetComponent -- Component index is out of range.\n");
    EXPECT_EQ(ThrownText([&] { a.GetComponent(-1); }),
              "CKRGeometricPoint_T::GetComponent -- Component index is out of range.\n");
    EXPECT_EQ(ThrownText([&] { a.SetComponent(2, 5); }),
              "CKRGeometricPoint_T::SetComponent -- Component index is out of range.\n");
    a.SetComponent(0, 7);
    EXPECT_EQ(Components(a), (std::vector<double>{7, 2}));
}

TEST(GeometricPoint, ComparisonAndAssignment)
{
    EXPECT_TRUE(Make({0, 0}) == Make({0, 0}));
    EXPECT_FALSE(Make({0, 0}) != Make({0, 0}));
    EXPECT_TRUE(Make({0, 1}) != Make({0, 0}));
    // A point without components equals any point.
    EXPECT_TRUE(Make({}) == Make({1, 2}));
    EXPECT_FALSE(Make({}) != Make({1, 2}));

    Point two = Make({1, 2});
    Point other = Make({5, 6});
    other.SetDistanceOrder(1);
    other.SetNormOrder(3);
    two = other;
    EXPECT_EQ(Components(two), (std::vector<double>{5, 6}));
    EXPECT_EQ(two.GetDistanceOrder(), 1);
    EXPECT_EQ(two.GetNormOrder(), 3);
    EXPECT_EQ(ThrownText([&] { two = Make({1, 2, 3}); }),
              "CKRGeometricPoint_T::operator = -- Points must have the same number of components.\n");
    EXPECT_EQ(Components(two), (std::vector<double>{5, 6}));
}

struct NormCase {
    double order;
    double norm;
};

TEST(GeometricPoint, TheNormOfEachOrderAndTheMaximumNormAtZeroAndBelow)
{
    const NormCase cases[] = {{2, 5}, {1, 7}, {3, std::cbrt(27.0 + 64.0)}, {0, 4}, {-1, 4}, {0.5, std::pow(std::sqrt(3.0) + 2, 2)}};
    for (const NormCase& c : cases) {
        Point p = Make({3, -4});
        p.SetNormOrder(c.order);
        EXPECT_DOUBLE_EQ(p.Norm(), c.norm) << c.order;
        // Through the norm's own interface.
        KRLibs::IKRPNorm& norm = p;
        EXPECT_EQ(norm.GetOrder(), c.order);
        EXPECT_DOUBLE_EQ(norm.Norm(), c.norm);
        // The distance keeps its own order.
        EXPECT_EQ(p.GetDistanceOrder(), 2);
    }
    EXPECT_EQ(Make({}).Norm(), 0);
    EXPECT_EQ(Make({3, -4}).Norm(), 5);  // both orders start at 2
}

TEST(GeometricPoint, TheDistanceOfEachOrder)
{
    const NormCase cases[] = {{2, 5}, {1, 7}, {0, 4}, {-3, 4}, {3, std::cbrt(27.0 + 64.0)}};
    for (const NormCase& c : cases) {
        Point a = Make({0, 0});
        KRLibs::IKRPDistance_T<Point>& distance = a;
        distance.SetOrder(c.order);
        EXPECT_EQ(a.GetNormOrder(), 2);
        EXPECT_DOUBLE_EQ(distance.Distance(Make({3, 4})), c.norm) << c.order;
    }
    EXPECT_EQ(Make({}).Distance(Make({})), 0);
}

}  // namespace geometric_point_test
