#pragma once
// The property tree's row kinds with their editors: each takes its value half
// from prop_tree_rows.h and adds the in-place editor (created at the first edit
// as a child of the tree's list, afterwards hidden and shown again), the keys
// Tab, Enter and Escape, the end of the edit when the editor loses the focus,
// and the painting of the value column.
#include <QDialog>
#include <QPointer>

#include "common/base/export.h"
#include "hosts/controls/proptree/prop_tree.h"
#include "hosts/controls/proptree/prop_tree_rows.h"

class QPlainTextEdit;

// The text dialog of a multi-line text row: the text word-wrapped, OK and Cancel.
class QEV_EXPORT CMultilineEditDlg : public QDialog {
    Q_OBJECT

 public:
    CMultilineEditDlg(const QString& title, const QString& text, const QFont& font, QWidget* parent);
    QString GetText() const;
    QPlainTextEdit* Editor() const noexcept { return m_edit; }

 private:
    QPlainTextEdit* m_edit;
};

namespace tqc {

// Makes the row of a property kind (the kinds of CTQPropertyRowSink::CreateRow).
QEV_EXPORT CTQPropTreeItem* CreatePropTreeRow(int kind);

// The editor window of the row being edited, or null (tests reach it here).
QEV_EXPORT QWidget* GetRowEditor(CTQPropTreeItem* row);

}  // namespace tqc
