#include "hosts/controls/model/matrix.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "common/base/exceptions.h"

namespace matrix_test {

template <class T>
std::vector<T> Elements(const CTQMatrixT<T>& m)
{
    return std::vector<T>(m.GetData(), m.GetData() + m.GetCount());
}

struct ReadCase {
    const char* text;
    int rows;
    int columns;
    std::vector<int> elements;
};

TEST(Matrix, ReadsTexts)
{
    const ReadCase cases[] = {
        {"1 2 3", 1, 3, {1, 2, 3}},
        {"1 2 3; 4 5 6", 2, 3, {1, 2, 3, 4, 5, 6}},
        {"1 2 3;", 1, 3, {1, 2, 3}},                // a trailing ';' after the last row
        {"   1    2  ;3 4", 1, 4, {1, 2, 3, 4}},    // a ';' right after a space ends no row
        {"1 2 ;3 4", 1, 4, {1, 2, 3, 4}},
        {"7", 1, 1, {7}},
        {"1;;2", 2, 1, {1, 2}},
        {"-5 +6; 99999999999 -1", 2, 2, {-5, 6, 2147483647, -1}},
        // The end of the text ends a row that trailing spaces left open.
        {"1 2 ", 1, 2, {1, 2}},
        {"1 2; 3 4 ", 2, 2, {1, 2, 3, 4}},
        {"1 2 ;", 1, 2, {1, 2}},
    };
    for (const ReadCase& c : cases) {
        const CTQMatrixT<int> m(c.text);
        EXPECT_EQ(m.GetRows(), c.rows) << c.text;
        EXPECT_EQ(m.GetColumns(), c.columns) << c.text;
        EXPECT_EQ(Elements(m), c.elements) << c.text;
    }
}

TEST(Matrix, RefusesTextsThatAreNoMatrixAndKeepsItsContent)
{
    const char* const texts[] = {
        "", "   ", ";", " ; ; ", "1 2; 3 4 5", "1 2; 3", "1 2; 3 ", "1,2", "1.5", "a", "1\t2", "1 2;x",
    };
    const int kept[] = {9, 8};
    for (const char* text : texts) {
        CTQMatrixT<int> m(1, 2, kept);
        EXPECT_THROW(m = CTQMatrixT<int>(text), CTQLogicException) << '"' << text << '"';
        EXPECT_EQ(Elements(m), std::vector<int>({9, 8})) << text;
    }
    EXPECT_THROW(CTQMatrixT<int>(nullptr), CTQLogicException);
}

TEST(Matrix, RealElementsReadAsStrtodNumbers)
{
    const CTQMatrixT<double> m("1.5 -2e3; .25 0x10");
    EXPECT_EQ(Elements(m), std::vector<double>({1.5, -2000, 0.25, 16}));
    EXPECT_THROW(CTQMatrixT<double>("1,5 2"), CTQLogicException);
}

TEST(Matrix, FormatsRowsAndElements)
{
    const int ints[] = {1, 2, 3, 4, 5, 6};
    EXPECT_STREQ(CTQMatrixT<int>(2, 3, ints).Format(), "1 2 3; 4 5 6");
    const double reals[] = {0.5, -1e-7, 1234567, 2};
    EXPECT_STREQ(CTQMatrixT<double>(2, 2, reals).Format(), "0.5 -1e-07; 1.23457e+06 2");
    EXPECT_STREQ(CTQMatrixT<int>(0, 3).Format(), "");
    EXPECT_STREQ(CTQMatrixT<int>(3, 0).Format(), "; ; ");
}

TEST(Matrix, TextsReadBack)
{
    const int ints[] = {INT32_MIN, -1, 0, 7, INT32_MAX, 42};
    for (const auto& [rows, columns] : {std::pair{1, 1}, {1, 6}, {6, 1}, {2, 3}, {3, 2}}) {
        const CTQMatrixT<int> m(rows, columns, ints);
        EXPECT_TRUE(CTQMatrixT<int>(m.Format()) == m) << m.Format().GetString();
    }
    const double reals[] = {1.0 / 3, -2.5e-300, 6.02e23, 0};
    const CTQMatrixT<double> m(2, 2, reals);
    const CTQMatrixT<double> back(m.Format());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(back.GetData()[i], reals[i], std::fabs(reals[i]) * 1e-5);
}

TEST(Matrix, ResizeKeepsTheCommonPartAndZeroesTheRest)
{
    const int elements[] = {1, 2, 3, 4};
    CTQMatrixT<int> m(2, 2, elements);
    m.Resize({3, 1});  // 3 columns, 1 row
    EXPECT_EQ(m.GetRows(), 1);
    EXPECT_EQ(m.GetColumns(), 3);
    EXPECT_EQ(Elements(m), std::vector<int>({1, 2, 0}));
    m.SetRows(2);
    EXPECT_EQ(Elements(m), std::vector<int>({1, 2, 0, 0, 0, 0}));
    m.SetColumns(1);
    EXPECT_EQ(Elements(m), std::vector<int>({1, 0}));
    m.SetColumns(0);
    EXPECT_EQ(m.GetCount(), 0);
    m.SetColumns(2);
    EXPECT_EQ(Elements(m), std::vector<int>({0, 0, 0, 0}));
}

TEST(Matrix, AssignmentTakesTheShape)
{
    const int a[] = {1, 2, 3, 4, 5, 6};
    const int b[] = {6, 5, 4, 3, 2, 1};
    CTQMatrixT<int> target(3, 2, b);
    const int* array = target.GetData();
    target = CTQMatrixT<int>(2, 3, a);
    EXPECT_EQ(target.GetData(), array);  // same count: the element array stays
    EXPECT_EQ(target.GetRows(), 2);
    EXPECT_EQ(target.GetColumns(), 3);
    EXPECT_EQ(Elements(target), std::vector<int>(a, a + 6));
    target = CTQMatrixT<int>(1, 1, a);
    EXPECT_EQ(Elements(target), std::vector<int>({1}));
    const CTQMatrixT<int>& self = target;  // assigned to itself through a second name
    target = self;
    EXPECT_EQ(Elements(target), std::vector<int>({1}));
}

TEST(Matrix, ConversionsBetweenElementTypes)
{
    const double reals[] = {1.9, -1.9, 2147483647.0, std::nan(""), 1e300, -2147483648.5};
    CTQMatrixT<int> ints(0, 0);
    ints.Assign(CTQMatrixT<double>(2, 3, reals));
    EXPECT_EQ(ints.GetRows(), 2);
    EXPECT_EQ(Elements(ints), std::vector<int>({1, -1, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN}));
    const int exact[] = {INT32_MIN, INT32_MAX};
    CTQMatrix back(0, 0);
    back.Assign(CTQMatrixT<int>(1, 2, exact));
    EXPECT_EQ(Elements<double>(back), std::vector<double>({-2147483648.0, 2147483647.0}));
}

TEST(Matrix, EqualityIsBytewise)
{
    const double zero[] = {0.0, 1};
    const double negativeZero[] = {-0.0, 1};
    EXPECT_FALSE(CTQMatrixT<double>(1, 2, zero) == CTQMatrixT<double>(1, 2, negativeZero));
    EXPECT_TRUE(CTQMatrixT<double>(1, 2, zero) == CTQMatrixT<double>(1, 2, zero));
    EXPECT_FALSE(CTQMatrixT<double>(1, 2, zero) == CTQMatrixT<double>(2, 1, zero));
    EXPECT_TRUE(CTQMatrixT<int>(0, 5) == CTQMatrixT<int>(0, 5));
    EXPECT_FALSE(CTQMatrixT<int>(0, 5) == CTQMatrixT<int>(5, 0));
}

// Element counts are computed in 64 bits: a shape whose count does not fit the
// signed 32-bit count field, or a negative dimension, is refused instead of
// getting an element array shorter than the shape.
TEST(Matrix, ShapesBeyondTheCountFieldAreRefused)
{
    const CTQSize refused[] = {
        {65536, 65536},            // 2^32 elements: 0 in 32 bits
        {46341, 46341},            // just above 2^31 - 1
        {INT32_MAX, 2},
        {-1, 5},
        {5, -1},
        {INT32_MIN, INT32_MIN},    // a positive product in 32 bits
    };
    for (const CTQSize& size : refused) {
        EXPECT_THROW(CTQMatrixT<int>(size.cy, size.cx), CTQLogicException) << size.cx << " x " << size.cy;
        const int elements[] = {1, 2};
        CTQMatrixT<double> m(1, 2);
        m(0, 0) = 1;
        EXPECT_THROW(m.Resize(size), CTQLogicException) << size.cx << " x " << size.cy;
        EXPECT_EQ(m.GetRows(), 1);
        EXPECT_EQ(m.GetColumns(), 2);
        EXPECT_EQ(m(0, 0), 1);
        CTQMatrixT<int> rows(1, 2, elements);
        EXPECT_THROW(rows.SetRows(size.cy < 0 ? size.cy : INT32_MAX), CTQLogicException);
        EXPECT_EQ(rows.GetCount(), 2);
    }
    // A dimension of 0 holds no elements, however large the other one is.
    EXPECT_EQ(CTQMatrixT<int>(0, INT32_MAX).GetCount(), 0);
}

}  // namespace matrix_test
