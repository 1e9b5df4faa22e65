#pragma once
// The matrix edit dialog: a resizable dialog with the matrix in a grid
// (numbered headers) and two edits for the number of rows and columns. It
// works on its own copy of the value; the owner reads GetValue after OK.
#include <QDialog>

#include "common/base/export.h"
#include "hosts/controls/grid/matrix_edit.h"

class QLineEdit;
class QPushButton;

namespace tqc {

class CTQGridCtrl;

class QEV_EXPORT CTQMatrixEditDlg : public QDialog {
    Q_OBJECT
 public:
    // Control ids of the dialog.
    static constexpr int kRowsEditId = 1015;
    static constexpr int kColumnsEditId = 1016;
    static constexpr int kGridId = 1014;
    // Layout: OK and Cancel offsets from the right and bottom, the grid's margins, the smallest size.
    static constexpr int kOkRight = 150, kCancelRight = 75, kButtonBottom = 25;
    static constexpr int kGridRightMargin = 4, kGridBottomMargin = 65;
    static constexpr int kMinWidth = 155, kMinHeight = 130;

    CTQMatrixEditDlg(const CTQValue& value, bool fixedRows, bool fixedColumns, QWidget* parent = nullptr);
    ~CTQMatrixEditDlg() override;

    const CTQValue& GetValue() const noexcept { return m_state.GetValue(); }
    // Shows the matrix again and sizes the dialog to show it whole, within the work area.
    void FillGrid();

    QLineEdit* RowsEdit() const { return m_rows; }
    QLineEdit* ColumnsEdit() const { return m_columns; }
    CTQGridCtrl* Grid() const { return m_grid; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

 protected:
    void resizeEvent(QResizeEvent* event) override;

 private:
    void OnSizeEdited(bool rows);
    long OnGridNotify(int code, CTQCellID cell);

    CTQMatrixEditState m_state;
    QLineEdit* m_rows;
    QLineEdit* m_columns;
    CTQGridCtrl* m_grid;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_initialised = false;
};

}  // namespace tqc
