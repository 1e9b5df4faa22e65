#include "hosts/controls/grid/matrix_edit_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "hosts/controls/controls_library.h"
#include "hosts/controls/grid/grid_ctrl.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/logic/monitor.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/shared_resources.h"

namespace tqc {

namespace {
constexpr unsigned kSmallIconId = 142;
constexpr int kEditTop = 8, kEditHeight = 22, kGridTop = 38;
}  // namespace

CTQMatrixEditDlg::CTQMatrixEditDlg(const CTQValue& value, bool fixedRows, bool fixedColumns, QWidget* parent)
    : QDialog(parent), m_state(value, fixedRows, fixedColumns)
{
    setWindowTitle(QStringLiteral("Matrix"));
    setSizeGripEnabled(true);
    const QImage icon = LoadResourceImage(TQShared_GetModuleHINSTANCE(), kSmallIconId, kIconType);
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    auto* rowsLabel = new QLabel(QStringLiteral("Rows:"), this);
    rowsLabel->setGeometry(6, kEditTop, 36, kEditHeight);
    m_rows = new QLineEdit(this);
    m_rows->setObjectName(QStringLiteral("1015"));
    m_rows->setGeometry(42, kEditTop, 40, kEditHeight);
    auto* columnsLabel = new QLabel(QStringLiteral("Columns:"), this);
    columnsLabel->setGeometry(90, kEditTop, 58, kEditHeight);
    m_columns = new QLineEdit(this);
    m_columns->setObjectName(QStringLiteral("1016"));
    m_columns->setGeometry(148, kEditTop, 40, kEditHeight);
    m_grid = new CTQGridCtrl(0, 0, 0, 0, this);
    m_grid->setObjectName(QStringLiteral("1014"));
    m_grid->move(2, kGridTop);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* b : {m_ok, m_cancel})
        b->resize(70, 22);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_rows, &QLineEdit::editingFinished, this, [this] { OnSizeEdited(true); });
    connect(m_columns, &QLineEdit::editingFinished, this, [this] { OnSizeEdited(false); });
    m_grid->SetNotifyHandler([this](int code, CTQCellID cell) { return OnGridNotify(code, cell); });
    setMinimumSize(kMinWidth, kMinHeight);
    resize(320, 260);
    m_initialised = true;
    FillGrid();
}

CTQMatrixEditDlg::~CTQMatrixEditDlg()
{
    // Closing the dialog takes the focus from its edits: nothing of theirs may
    // reach a dialog that is going.
    m_rows->disconnect(this);
    m_columns->disconnect(this);
    m_grid->SetNotifyHandler(nullptr);
}

void CTQMatrixEditDlg::FillGrid()
{
    m_rows->setText(QString::number(m_state.Rows()));
    m_columns->setText(QString::number(m_state.Columns()));
    m_rows->setEnabled(!m_state.AreRowsFixed());
    m_columns->setEnabled(!m_state.AreColumnsFixed());
    m_state.FillGrid(m_grid->Model());
    m_grid->viewport()->update();
    // Large enough for the whole grid, within the work area of the dialog's monitor.
    CTQRect work{0, 0, 1 << 20, 1 << 20};
    CatchBoundary("CTQMatrixEditDlg work area", [&] {
        CTQMonitor monitor;
        GetMonitorFromWindow(this, monitor);
        work = monitor.GetWorkArea();
    });
    const CTQGridModel& model = m_grid->Model();
    const int frame = m_grid->frameWidth() * 2;
    const CTQSize content{model.GetVirtualWidth() + frame, model.GetVirtualHeight() + frame};
    const CTQSize size = CTQMatrixEditState::DialogSize(
        content, {width(), height()}, {width() - kGridRightMargin, height() - kGridBottomMargin}, work);
    resize(std::max(size.cx, kMinWidth), std::max(size.cy, kMinHeight));
    const int x = work.left + (work.right - work.left - width()) / 2;
    const int y = work.top + (work.bottom - work.top - height()) / 2;
    move(x, y);
}

void CTQMatrixEditDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_initialised)
        return;
    const int cx = width(), cy = height();
    m_cancel->move(cx - kCancelRight, cy - kButtonBottom);
    m_ok->move(cx - kOkRight, cy - kButtonBottom);
    m_grid->resize(std::max(0, cx - kGridRightMargin), std::max(0, cy - kGridBottomMargin));
}

void CTQMatrixEditDlg::OnSizeEdited(bool rows)
{
    CatchBoundary("CTQMatrixEditDlg size", [&] {
        QLineEdit* edit = rows ? m_rows : m_columns;
        if (m_state.ApplySize(rows, edit->text().toStdString()))
            FillGrid();
        else
            edit->setText(QString::number(rows ? m_state.Rows() : m_state.Columns()));
    });
}

long CTQMatrixEditDlg::OnGridNotify(int code, CTQCellID cell)
{
    if (code != GVN_ENDLABELEDIT)
        return 0;
    CatchBoundary("CTQMatrixEditDlg cell", [&] {
        CTQGridModel& grid = m_grid->Model();
        std::string restore;
        if (!m_state.ApplyCell(cell.row - 1, cell.col - 1, grid.GetItemText(cell.row, cell.col), restore))
            grid.SetItemText(cell.row, cell.col, restore);
    });
    return 0;
}

}  // namespace tqc
