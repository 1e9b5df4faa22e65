// The matrix edit dialog on its grid: filling, size edits, cell edits, sizing
// within the work area, and its screenshot.
#include "hosts/controls/grid/matrix_edit_dlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <memory>

#include "hosts/controls/grid/grid_ctrl.h"
#include "hosts/controls/model/matrix.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/screenshots.h"

namespace tqc {
namespace matrix_edit_dlg_test {

CTQValue RealMatrix(int rows, int columns)
{
    CTQMatrixT<double> m(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m(r, c) = (r + 1) * 1.5 - c;
    return CTQValue(m);
}

void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(MatrixEditDlg, ShowsTheMatrixAndTakesSizesAndCells)
{
    CTQMatrixEditDlg dialog(RealMatrix(3, 2), false, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CTQGridModel& grid = dialog.Grid()->Model();
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(dialog.RowsEdit()->text(), "3");
    EXPECT_EQ(dialog.ColumnsEdit()->text(), "2");
    // The grid follows the dialog's size; the buttons keep to the corner.
    EXPECT_EQ(dialog.Grid()->width(), dialog.width() - 4);
    EXPECT_EQ(dialog.Grid()->height(), dialog.height() - 65);
    EXPECT_EQ(dialog.OkButton()->pos(), QPoint(dialog.width() - 150, dialog.height() - 25));
    EXPECT_EQ(dialog.CancelButton()->pos(), QPoint(dialog.width() - 75, dialog.height() - 25));
    // Unreadable sizes show the current number again.
    for (const char* typed : {"0", "-1", "x"}) {
        TypeInto(dialog.RowsEdit(), typed);
        EXPECT_EQ(dialog.RowsEdit()->text(), "3") << typed;
    }
    TypeInto(dialog.ColumnsEdit(), "4");
    EXPECT_EQ(grid.GetColumnCount(), 5);
    EXPECT_EQ(dialog.GetValue().GetMatrixReal().GetColumns(), 4);
    // A cell edited in place goes into the matrix.
    dialog.Grid()->setFocus();
    grid.SetFocusCell(2, 1);
    QTest::keyClicks(dialog.Grid(), "9");
    ASSERT_NE(dialog.Grid()->InPlaceEdit(), nullptr);
    QTest::keyClicks(dialog.Grid()->InPlaceEdit(), ".25");
    QTest::keyClick(dialog.Grid()->InPlaceEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.GetValue().GetMatrixReal()(1, 0), 9.25);
    EXPECT_EQ(grid.GetItemText(2, 1), "9.25");
    // An unreadable one is put back.
    QTest::keyClicks(dialog.Grid(), "z");
    QTest::keyClick(dialog.Grid()->InPlaceEdit(), Qt::Key_Return);
    EXPECT_EQ(grid.GetItemText(2, 1), "9.25");
}

TEST(MatrixEditDlg, FixedRowsDisableTheRowsEditOnly)
{
    CTQMatrixEditDlg dialog(CTQValue(CTQMatrixT<int>(2, 2)), true, false);
    EXPECT_FALSE(dialog.RowsEdit()->isEnabled());
    EXPECT_TRUE(dialog.ColumnsEdit()->isEnabled());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TypeInto(dialog.ColumnsEdit(), "3");
    EXPECT_EQ(dialog.GetValue().GetMatrixInt().GetColumns(), 3);
}

TEST(MatrixEditDlg, ALargeMatrixOpensNoLargerThanTheWorkArea)
{
    CTQMatrixEditDlg dialog(CTQValue(CTQMatrixT<int>(200, 200)), false, false);
    const QRect work = QApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(dialog.width(), work.width());
    EXPECT_LE(dialog.height(), work.height());
}

// Closing takes the focus from the edits as the dialog goes: their end of
// editing must not reach it (it did, on a half-destroyed dialog).
TEST(MatrixEditDlg, ClosingWhileAnEditHasTheFocusTouchesNothing)
{
    for (int i = 0; i < 2; ++i) {
        auto dialog = std::make_unique<CTQMatrixEditDlg>(CTQValue(CTQMatrixT<int>(2, 2)), false, false);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->activateWindow();
        QLineEdit* edit = i == 0 ? dialog->RowsEdit() : dialog->ColumnsEdit();
        edit->setFocus();
        QTest::keyClicks(edit, "7");
        QApplication::processEvents();
        dialog.reset();
    }
}

TEST(Gallery, TheMatrixEditDialog)
{
    CTQMatrixEditDlg dialog(RealMatrix(4, 3), false, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.Grid()->Model().SetFocusCell(2, 2);
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(dialog.grab().toImage(), "matrix_dialog.png");
}

}  // namespace matrix_edit_dlg_test
}  // namespace tqc
