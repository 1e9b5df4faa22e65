// The numeric catalog's algorithms without a kernel: the inversion against
// Eigen on random matrices, the norms, the rescaling rule, the fields of a
// progress string, and the module's string table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "catalogs/base_math/math_messages.h"
#include "catalogs/base_math/matrix/invert_matrix.h"
#include "catalogs/base_math/matrix/matrix_progress.h"
#include "catalogs/base_math/matrix/matrix_rescaler.h"
#include "catalogs/base_math/matrix/points_distance.h"

namespace math_algorithms_test {

using namespace Qev::math;
using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

std::vector<double> Items(const RowMajor& m) { return {m.data(), m.data() + m.size()}; }
RowMajor FromItems(const std::vector<double>& items, std::int32_t n)
{
    return Eigen::Map<const RowMajor>(items.data(), n, n);
}

// ---- Inversion ---------------------------------------------------------------------

TEST(InvertInPlace, AgreesWithEigenOnRandomWellConditionedMatrices)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> item(-10.0, 10.0);
    int tried = 0;
    for (std::int32_t n = 1; n <= 24; ++n) {
        for (int trial = 0; trial < 20; ++trial) {
            RowMajor a(n, n);
            for (Eigen::Index k = 0; k < a.size(); ++k)
                a.data()[k] = item(random);
            const Eigen::JacobiSVD<RowMajor> svd(a);
            const double condition = svd.singularValues()(0) / svd.singularValues()(n - 1);
            if (condition > 1e6)
                continue;  // the oracle's own error would dominate
            ++tried;
            std::vector<double> inverse = Items(a);
            ASSERT_EQ(InvertInPlace(inverse, n), InversionStatus::Inverted) << n << " condition " << condition;
            const RowMajor expected = a.partialPivLu().inverse();
            const double scale = expected.cwiseAbs().maxCoeff();
            const double error = (FromItems(inverse, n) - expected).cwiseAbs().maxCoeff();
            EXPECT_LE(error, 1e-12 * condition * scale * n) << n << " condition " << condition;
            // And it is an inverse.
            const double residual = (a * FromItems(inverse, n) - RowMajor::Identity(n, n)).cwiseAbs().maxCoeff();
            EXPECT_LE(residual, 1e-11 * condition * n) << n;
        }
    }
    EXPECT_GT(tried, 400);
}

TEST(InvertInPlace, FlagsRandomRankDeficientMatrices)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> item(-10.0, 10.0);
    for (std::int32_t n = 2; n <= 40; ++n) {
        for (int trial = 0; trial < 20; ++trial) {
            // An n x n product of n x (n - 1) and (n - 1) x n factors has rank n - 1.
            RowMajor left(n, n - 1), right(n - 1, n);
            for (Eigen::Index k = 0; k < left.size(); ++k)
                left.data()[k] = item(random);
            for (Eigen::Index k = 0; k < right.size(); ++k)
                right.data()[k] = item(random);
            const RowMajor a = left * right;
            ASSERT_EQ(Eigen::FullPivLU<RowMajor>(a).rank(), n - 1);
            std::vector<double> inverse = Items(a);
            EXPECT_EQ(InvertInPlace(inverse, n), InversionStatus::CloseToSingular) << n << " trial " << trial;
        }
    }
}

TEST(InvertInPlace, TheWorkedExamples)
{
    const struct {
        std::int32_t n;
        std::vector<double> input;
        InversionStatus status;
        std::vector<double> output;  // empty: only the status is checked
    } cases[] = {
        {1, {4}, InversionStatus::Inverted, {0.25}},
        {2, {0, 1, 1, 0}, InversionStatus::Inverted, {0, 1, 1, 0}},
        // A zero row: the matrix as it is.
        {2, {1, 2, 0, 0}, InversionStatus::CloseToSingular, {1, 2, 0, 0}},
        // Singular without a zero row: the zero pivot becomes 1e-15 (values of
        // the order of 1e15); the determinant is -2e-15, the scaled pivot 0.
        {2, {1, 2, 2, 4}, InversionStatus::CloseToSingular, {}},
        {2, {1, 1, 1, 1}, InversionStatus::CloseToSingular, {}},
        {1, {1e-16}, InversionStatus::CloseToSingular, {1e16}},
    };
    for (const auto& c : cases) {
        std::vector<double> items = c.input;
        EXPECT_EQ(InvertInPlace(items, c.n), c.status) << ::testing::PrintToString(c.input);
        if (!c.output.empty()) {
            EXPECT_EQ(items, c.output) << ::testing::PrintToString(c.input);
        }
    }
    // [[1, 2], [2, 4]]: the output holds values of the order of 1e15.
    std::vector<double> singular = {1, 2, 2, 4};
    InvertInPlace(singular, 2);
    for (double value : singular)
        EXPECT_GT(std::fabs(value), 1e14);
    // 0.001 times the 6 x 6 identity: exact, but its determinant 1e-18 is flagged.
    std::vector<double> small(36, 0.0);
    for (int i = 0; i < 6; ++i)
        small[static_cast<std::size_t>(i * 7)] = 0.001;
    EXPECT_EQ(InvertInPlace(small, 6), InversionStatus::CloseToSingular);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(small[static_cast<std::size_t>(i)], i % 7 == 0 ? 1000.0 : 0.0) << i;
}

TEST(InvertInPlace, NaNsAndAnEmptyMatrixReadNothingOutside)
{
    std::vector<double> nan(4, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(InvertInPlace(nan, 2), InversionStatus::CloseToSingular);
    std::vector<double> empty;
    EXPECT_EQ(InvertInPlace(empty, 0), InversionStatus::Inverted);
    EXPECT_TRUE(empty.empty());
}

// ---- Norms -------------------------------------------------------------------------

TEST(Distance, TheFourNormsAndTheOthers)
{
    const double origin[] = {0, 0, 0};
    const double corner[] = {1, 1, 0};
    const double centre[] = {0.5, 0.5, 0.5};
    EXPECT_DOUBLE_EQ(Distance(origin, corner, 3, 0, 3), 2);
    EXPECT_DOUBLE_EQ(Distance(origin, corner, 3, 1, 3), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(Distance(origin, corner, 3, 2, 3), 1);
    EXPECT_NEAR(Distance(origin, corner, 3, 3, 3), 1.259921, 1e-6);
    EXPECT_NEAR(Distance(centre, origin, 3, 1, 3), 0.866025, 1e-6);
    EXPECT_DOUBLE_EQ(Distance(centre, origin, 3, 0, 3), 1.5);
    EXPECT_DOUBLE_EQ(Distance(centre, origin, 3, 2, 3), 0.5);
    // Any other norm value, and no dimension, give 0.
    EXPECT_EQ(Distance(origin, corner, 3, 4, 3), 0);
    EXPECT_EQ(Distance(origin, corner, 3, -1, 3), 0);
    for (std::int32_t norm = 0; norm < 4; ++norm)
        EXPECT_EQ(Distance(origin, corner, 0, norm, 3), 0) << norm;
    // A NaN term does not replace the largest difference.
    const double withNaN[] = {std::numeric_limits<double>::quiet_NaN(), 2, 0};
    EXPECT_EQ(Distance(origin, withNaN, 3, 2, 3), 2);
}

// ---- Rescaling -------------------------------------------------------------------------

TEST(Rescale, MapsTheInputRangeAndClipsOutsideIt)
{
    const struct {
        double x, start, end, startOut, endOut, expected;
    } cases[] = {
        {5, 0, 10, 0, 1, 0.5},  {0, 0, 10, 0, 1, 0},   {10, 0, 10, 0, 1, 1},  {-3, 0, 10, 0, 1, 0},
        {12, 0, 10, 0, 1, 1},   {10, 10, 0, 0, 1, 0},  {0, 10, 0, 0, 1, 1},   {12, 10, 0, 0, 1, 0},
        {-1, 10, 0, 0, 1, 1},   {2.5, 0, 10, 1, 0, 0.75},
        // A range of zero width maps its value to the start of the output range.
        {5, 5, 5, 2, 3, 2},     {4, 5, 5, 2, 3, 2},    {6, 5, 5, 2, 3, 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Rescale(c.x, c.start, c.end, c.startOut, c.endOut), c.expected)
            << c.x << " in [" << c.start << ", " << c.end << "] -> [" << c.startOut << ", " << c.endOut << "]";
}

// ---- Progress strings -----------------------------------------------------------------

TEST(SplitProgressFields, SemicolonsSeparateAndBlanksQuote)
{
    const std::map<std::string, std::vector<std::string>> cases = {
        {"", {}},
        {"5", {"5"}},
        {"5;", {"5", ""}},
        {"2;1;3;4", {"2", "1", "3", "4"}},
        {"1; 2; 3", {"1", "2;3"}},
        {";;", {"", "", ""}},
    };
    for (const auto& [text, fields] : cases)
        EXPECT_EQ(SplitProgressFields(text), fields) << '"' << text << '"';
}

// ---- The string table ----------------------------------------------------------------

TEST(MathStringTable, HoldsTheTextsOfTheFileRemapAndSortBlocks)
{
    const std::map<int, std::string> expected = {
        {2001, "Text files (*.txt)|*.txt|All files (*.*)|*.*||"},
        {2002, "Specifies the name of the file."},
        {2003, "File name"},
        {2004, "Input matrix"},
        {2005, "Input matrix"},
        {2006, "Failed.\n\"%s\".\n"},
        {2007, "Text files (*.txt)|*.txt|All files (*.*)|*.*||"},
        {2008, "Specifies the name of the file."},
        {2009, "File name"},
        {2010, "Input matrix"},
        {2011, "Input matrix"},
        {2013, "Failed.\n\"%s\"."},
        {2014, "Text files (*.txt)|*.txt|CSV files (*.csv)|*.csv|All files (*.*)|*.*||"},
        {2015, "Specifies the name of the file."},
        {2016, "File name"},
        {2017, "Output matrix"},
        {2018, "Output matrix"},
        {2019, "Force the block to reload the matrix from file again."},
        {2020, "Reload"},
        {2021, "Failed to inititialize the output matrix datatype instance.\n\"%s\".\n"},
        {2022, "Input"},
        {2023, "Input matrix containing the items to be remapped."},
        {2024, "Output"},
        {2025, "Output matrix containing the remapped values."},
        {2026, "Rows' map"},
        {2027, "Each item of this matrix contains the position (row) where to move the corresponding item of the "
               "input matrix when copying it to the output matrix. I.e., if item (i,j) of this matrix has value m, "
               "then the (i, j) item of the input matrix will be moved to the (m, ?) position of the output matrix "
               "(the value of ? depends on the other parameter)."},
        {2028, "Columns' map"},
        {2029, "Each item of this matrix contains the position (column) where to move the corresponding item of the "
               "input matrix when copying it to the output matrix. I.e., if item (i,j) of this matrix has value n, "
               "then the (i, j) item of the input matrix will be moved to the (?, n) position of the output matrix "
               "(the value of ? depends on the other parameter)."},
        {2030, "Sort mode"},
        {2031, "Specifies how to move the element inside the matrix. If sort mode is by row, then the items are "
               "moved inside the same row. If the sort mode is by column, then the elements are moved inside the "
               "same column. The global mode let items to move both in row and column, thus a global ordering can "
               "be found."},
        {2032, "Sort by row (fixed row)"},
        {2033, "Sort by column (fixed column)"},
        {2034, "Global sort (change row and column)"},
        {2035, "Input"},
        {2036, "Input matrix of real values to be sorted."},
        {2037, "Output"},
        {2038, "Output matrix containing the sorted values."},
        {2039, "Rows map"},
        {2040, "Specifies the row of the final position of the corresponding item. If item  (i, j) has been moved to "
               "position (m, n), the (i, j) item of this matrix contains value m (destination row)."},
        {2041, "Columns map"},
        {2042, "Specifies the column of the final position of the corresponding item. If item  (i, j) has been moved "
               "to position (m, n), the (i, j) item of this matrix contains value n (destination column)."},
        {2043, "Order"},
        {2044, "Specifies wether to use an ascending, descending, or shuffle order."},
        {2045, "Ascending"},
        {2046, "Descending"},
        {2047, "Shuffle"},
        {2048, "Generate map"},
        {2049, "Specifies weather the block must generate as output the map used to sort the items. By default it is "
               "enabled, however, since it may be CPU intensive for huge matrices, it can be disabled."},
    };
    for (const auto& [id, text] : expected) {
        const char* found = LookUpMathMessage(static_cast<unsigned>(id), 1033);
        ASSERT_NE(found, nullptr) << id;
        EXPECT_EQ(std::string(found), text) << id;
    }
    for (const unsigned missing : {2000u, 2012u, 2050u})
        EXPECT_EQ(LookUpMathMessage(missing, 1033), nullptr) << missing;
}

}  // namespace math_algorithms_test
