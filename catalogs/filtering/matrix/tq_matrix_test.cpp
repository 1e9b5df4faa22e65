// The filtering catalog's matrices and vectors: inversion of the small cases
// and of random well-conditioned matrices against Eigen, the shape refusals
// that leave their operands as they were, and the exception's texts.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <functional>
#include <cstdint>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "catalogs/filtering/matrix/tq_matrix.h"

namespace {

using namespace Qev::filtering;

CTQMatrix Of(std::int32_t rows, std::int32_t cols, const std::vector<double>& values)
{
    return CTQMatrix(rows, cols, values.data());
}

std::vector<double> Values(const CTQMatrixT<double>& m) { return {m.GetData(), m.GetData() + m.GetCount()}; }

std::string Description(const CTQException& e) { return e.GetDescription() ? e.GetDescription() : ""; }

struct InverseCase {
    const char* name;
    std::int32_t n;
    std::vector<double> matrix;
    bool singular;
    std::vector<double> inverse;
};

TEST(FilteringMatrix, SmallMatricesInvertOrThrowTheInversionException)
{
    const InverseCase cases[] = {
        {"1 x 1", 1, {4}, false, {0.25}},
        {"1 x 1 zero", 1, {0}, true, {}},
        {"swap", 2, {0, 1, 1, 0}, false, {0, 1, 1, 0}},
        {"rank one", 2, {1, 2, 2, 4}, true, {}},
        // Zero at (1, 1) after the first column: the rows below are pivoted too.
        {"permutation", 3, {1, 0, 0, 0, 0, 1, 0, 1, 0}, false, {1, 0, 0, 0, 0, 1, 0, 1, 0}},
        {"cycle", 3, {0, 1, 0, 0, 0, 1, 1, 0, 0}, false, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
        {"zero column", 3, {1, 0, 2, 3, 0, 4, 5, 0, 6}, true, {}},
        {"empty", 0, {}, false, {}},
    };
    for (const InverseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CTQMatrix a = Of(c.n, c.n, c.matrix);
        if (c.singular) {
            try {
                (void)Inverse(a);
                ADD_FAILURE() << "no exception";
            } catch (const CTQMatrixInversionException& e) {
                EXPECT_EQ(e.GetPivot(), 0.0);
                EXPECT_EQ(Description(e), "<MatrixInversion Exception>");
            }
        } else {
            const CTQMatrix inverse = Inverse(a);
            EXPECT_EQ(inverse.GetRows(), c.n);
            EXPECT_EQ(inverse.GetCols(), c.n);
            EXPECT_EQ(Values(inverse), c.inverse);
        }
        EXPECT_EQ(Values(a), c.matrix);  // the operand is unchanged
    }
}

TEST(FilteringMatrix, RandomWellConditionedMatricesInvertAsEigenInvertsThem)
{
    std::mt19937_64 random(170);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (std::int32_t n = 1; n <= 12; ++n)
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(::testing::Message() << n << " x " << n << ", trial " << trial);
            Eigen::MatrixXd reference(n, n);
            CTQMatrix a(n, n);
            for (std::int32_t i = 0; i < n; ++i)
                for (std::int32_t j = 0; j < n; ++j) {
                    // Diagonally dominant, diagonal entries of either sign.
                    double x = value(random);
                    if (i == j)
                        x += (x < 0 ? -1.0 : 1.0) * n;
                    a(i, j) = reference(i, j) = x;
                }
            // Rows shuffled: the pivots are off the diagonal.
            for (std::int32_t i = n - 1; i > 0; --i) {
                const auto j = static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(i + 1));
                a.SwapRows(i, j);
                reference.row(i).swap(reference.row(j));
            }
            const CTQMatrix inverse = Inverse(a);
            const Eigen::MatrixXd expected = reference.inverse();
            for (std::int32_t i = 0; i < n; ++i)
                for (std::int32_t j = 0; j < n; ++j)
                    EXPECT_NEAR(inverse(i, j), expected(i, j), 1e-12) << "(" << i << ", " << j << ")";
        }
}

TEST(FilteringMatrix, ANaNPivotIsNoZeroAndGivesNaNs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CTQMatrix inverse = Inverse(Of(2, 2, {nan, 1, 1, 1}));
    EXPECT_TRUE(std::isnan(inverse(0, 0)));
}

TEST(FilteringMatrix, ProductsTransposesAndSumsFollowTheirOperandsShapes)
{
    const CTQMatrix a = Of(2, 3, {1, 2, 3, 4, 5, 6});
    const CTQMatrix b = Of(3, 2, {7, 8, 9, 10, 11, 12});
    EXPECT_EQ(Values(a * b), (std::vector<double>{58, 64, 139, 154}));
    const CTQMatrix t = Transpose(a);
    EXPECT_EQ(t.GetRows(), 3);
    EXPECT_EQ(Values(t), (std::vector<double>{1, 4, 2, 5, 3, 6}));
    const double v[] = {1, 0, -1};
    EXPECT_EQ(Values(a + a), (std::vector<double>{2, 4, 6, 8, 10, 12}));
    EXPECT_EQ(Values(a - a), (std::vector<double>(6, 0.0)));
    const CTQVector product = a * CTQVector(3, v);
    ASSERT_EQ(product.GetSize(), 2);
    EXPECT_EQ(product(0), -2);
    EXPECT_EQ(product(1), -2);
    const CTQVector sum = CTQVector(3, v) + CTQVector(3, v);
    EXPECT_EQ(sum(2), -2);
}

// Every refusal throws the mathematical exception and changes nothing.
TEST(FilteringMatrix, ShapeMismatchesAndRowsOutsideThrowAndChangeNothing)
{
    const std::vector<double> values = {1, 2, 3, 4, 5, 6};
    CTQMatrix a = Of(2, 3, values);
    const CTQMatrix other = Of(2, 3, values);
    const CTQMatrix square = Of(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10});
    const double two[] = {1, 2};
    const struct {
        const char* name;
        std::function<void()> call;
    } refusals[] = {
        {"2 x 3 times 2 x 3", [&] { (void)(a * other); }},
        {"2 x 3 times a vector of 2", [&] { (void)(a * CTQVector(2, two)); }},
        {"SetDiagonal of 2 x 3", [&] { a.SetDiagonal(9); }},
        {"Inverse of 2 x 3", [&] { (void)Inverse(a); }},
        {"2 x 3 += 3 x 3", [&] { a += square; }},
        {"2 x 3 -= 3 x 3", [&] { a -= square; }},
        {"2 x 3 + 3 x 3", [&] { (void)(a + square); }},
        {"AddRowMultiple onto row 2", [&] { a.AddRowMultiple(2, 0, 1.0); }},
        {"AddRowMultiple from row -1", [&] { a.AddRowMultiple(0, -1, 1.0); }},
        {"ScaleRow 5", [&] { a.ScaleRow(5, 2.0); }},
        {"SwapRows 0 and 2", [&] { a.SwapRows(0, 2); }},
        {"vectors of 2 and 3", [&] {
             CTQVector u(2, two);
             u += CTQVector(3);
         }},
        {"negative rows", [] { CTQMatrix(-1, 2); }},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        try {
            refusal.call();
            ADD_FAILURE() << "no exception";
        } catch (const CTQMatrixInversionException&) {
            ADD_FAILURE() << "an inversion exception";
        } catch (const CTQMathException& e) {
            EXPECT_EQ(Description(e), "<Mathematical Exception>");
        }
        EXPECT_EQ(a.GetRows(), 2);
        EXPECT_EQ(Values(a), values);
    }
    EXPECT_THROW(CTQMatrix(1 << 15, 1 << 14), std::bad_alloc);
}

TEST(FilteringMatrix, RowOperationsAndTheDiagonalWorkInPlace)
{
    CTQMatrix a = Of(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    a.AddRowMultiple(2, 0, -7);
    EXPECT_EQ(Values(a), (std::vector<double>{1, 2, 3, 4, 5, 6, 0, -6, -12}));
    a.ScaleRow(1, 0.5);
    a.SwapRows(0, 1);
    EXPECT_EQ(Values(a), (std::vector<double>{2, 2.5, 3, 1, 2, 3, 0, -6, -12}));
    a.SetDiagonal(0);
    EXPECT_EQ(Values(a), (std::vector<double>{0, 2.5, 3, 1, 0, 3, 0, -6, 0}));
    a.Fill(7);
    EXPECT_EQ(Values(a), std::vector<double>(9, 7.0));
}

TEST(FilteringMatrix, CopiesAreDeepAndAssignmentTakesTheOtherShape)
{
    CTQMatrix a = Of(1, 2, {1, 2});
    CTQMatrix b(a);
    b(0, 0) = 5;
    EXPECT_EQ(a(0, 0), 1);
    CTQMatrix c(3, 1);
    EXPECT_EQ(Values(c), (std::vector<double>{0, 0, 0}));
    c = b;
    EXPECT_EQ(c.GetRows(), 1);
    EXPECT_EQ(c.GetCols(), 2);
    EXPECT_EQ(Values(c), (std::vector<double>{5, 2}));
    CTQMatrix d = Of(2, 1, {8, 9});  // the same count, another shape
    c = d;
    EXPECT_EQ(c.GetRows(), 2);
    EXPECT_EQ(Values(c), (std::vector<double>{8, 9}));
    char small[8] = "xxxxxxx";
    CTQMatrixInversionException(0.0).FormatDescription(small, sizeof small);
    EXPECT_STREQ(small, "<Matrix");
    CTQMatrixInversionException(0.0).FormatDescription(small, 0);
    EXPECT_STREQ(small, "<Matrix");
}

}  // namespace
