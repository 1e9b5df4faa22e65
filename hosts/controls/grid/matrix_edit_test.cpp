#include "hosts/controls/grid/matrix_edit.h"

#include <gtest/gtest.h>

#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/matrix.h"

namespace tqc {
namespace matrix_edit_test {

// Counts the size questions and answers them.
struct SizeQuestions {
    explicit SizeQuestions(bool answer)
    {
        CTQProperty_MatrixInt::SetSizeQuestion([this, answer](const char*, const char* title) {
            ++asked;
            lastTitle = title;
            return answer;
        });
    }
    ~SizeQuestions() { CTQProperty_MatrixInt::SetSizeQuestion(nullptr); }
    int asked = 0;
    std::string lastTitle;
};

CTQValue RealMatrix(int rows, int columns)
{
    CTQMatrixT<double> m(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m(r, c) = r + c / 10.0;
    return CTQValue(m);
}

TEST(MatrixEdit, ARealMatrixFillsAGridWithNumberedHeaders)
{
    CTQGridHost host;
    CTQGridModel grid(host);
    CTQMatrixEditState state(RealMatrix(3, 2), false, false);
    state.FillGrid(grid);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetFixedColumnCount(), 1);
    EXPECT_EQ(grid.GetItemText(0, 1), "1");
    EXPECT_EQ(grid.GetItemText(0, 2), "2");
    EXPECT_EQ(grid.GetItemText(1, 0), "1");
    EXPECT_EQ(grid.GetItemText(3, 0), "3");
    EXPECT_EQ(grid.GetItemText(3, 2), "2.1");
    EXPECT_EQ(grid.GetColumnWidth(0), 50);
    EXPECT_EQ(grid.GetColumnWidth(2), 50);
    EXPECT_EQ(grid.GetCell(0, 1)->format, 0x8825u);
    EXPECT_EQ(grid.GetCell(2, 2)->format, 0x8826u);
}

TEST(MatrixEdit, TypedSizes)
{
    SizeQuestions questions(true);
    struct Case {
        int rows, columns;
        const char* typed;
        bool applied;
        int asked;
    };
    const Case cases[] = {
        {3, 3, "0", false, 0},    {3, 3, "-1", false, 0},    {3, 3, "x", false, 0},
        {3, 3, "", false, 0},     {3, 3, "3", false, 0},     {3, 3, "4 ", false, 0},
        {3, 3, "5", true, 0},     {63, 64, "64", true, 1},   {63, 63, "64", true, 0},
        // Beyond 32 bits of elements: refused before anything is allocated.
        {2, 2, "99999999999", false, 0},
    };
    for (const Case& c : cases) {
        const int before = questions.asked;
        CTQMatrixEditState state(CTQValue(CTQMatrixT<int>(c.rows, c.columns)), false, false);
        EXPECT_EQ(state.ApplySize(true, c.typed), c.applied) << c.typed;
        EXPECT_EQ(questions.asked - before, c.asked) << c.typed;
        EXPECT_EQ(state.Rows(), c.applied ? std::atoi(c.typed) : c.rows) << c.typed;
    }
    EXPECT_EQ(questions.lastTitle, "Warning");
    // 70000 × 70000 elements do not fit 32 bits: refused, the matrix unchanged.
    CTQMatrixEditState wide(CTQValue(CTQMatrixT<int>(1, 70000)), false, false);
    EXPECT_FALSE(wide.ApplySize(true, "70000"));
    EXPECT_EQ(wide.Rows(), 1);
    // A No answer keeps the size; columns resize the same way.
    SizeQuestions no(false);
    CTQMatrixEditState large(CTQValue(CTQMatrixT<int>(64, 63)), false, false);
    EXPECT_FALSE(large.ApplySize(false, "64"));
    EXPECT_EQ(large.Columns(), 63);
    EXPECT_TRUE(large.ApplySize(false, "2"));
    EXPECT_EQ(large.Columns(), 2);
    EXPECT_EQ(no.asked, 1);
}

TEST(MatrixEdit, TypedCells)
{
    struct Case {
        bool real;
        const char* typed;
        bool stored;
        const char* element;
    };
    const Case cases[] = {
        {false, "1.5", false, "7"}, {false, "", true, "0"},   {false, "-12", true, "-12"},
        {false, "3x", false, "7"},  {false, "9999999999", false, "7"},
        {true, "1.5", true, "1.5"}, {true, "", true, "0"},    {true, "1e3", true, "1000"},
        {true, "abc", false, "7"},
    };
    for (const Case& c : cases) {
        CTQValue value = c.real ? CTQValue(CTQMatrixT<double>(2, 2)) : CTQValue(CTQMatrixT<int>(2, 2));
        CTQMatrixEditState state(value, false, false);
        std::string restore;
        state.ApplyCell(1, 0, "7", restore);
        EXPECT_EQ(state.ApplyCell(1, 0, c.typed, restore), c.stored) << c.typed;
        EXPECT_EQ(state.ElementText(1, 0), c.element) << c.typed;
        if (!c.stored) {
            EXPECT_EQ(restore, "7");
        }
    }
}

TEST(MatrixEdit, TheDialogIsNoLargerThanTheWorkArea)
{
    const CTQRect work{0, 0, 1280, 1000};
    const CTQSize small = CTQMatrixEditState::DialogSize({200, 100}, {300, 250}, {280, 180}, work);
    EXPECT_EQ(small.cx, 220);
    EXPECT_EQ(small.cy, 170);
    const CTQSize huge = CTQMatrixEditState::DialogSize({50 * 5000, 20 * 5000}, {300, 250}, {280, 180}, work);
    EXPECT_EQ(huge.cx, 1280);
    EXPECT_EQ(huge.cy, 1000);
}

}  // namespace matrix_edit_test
}  // namespace tqc
