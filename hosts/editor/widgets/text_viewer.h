#pragma once
// The text viewer: a text shown read-only, word-wrapped, in a resizable
// dialog with a Close button that keeps to the bottom-right corner while the
// text area grows with the dialog.
#include <QDialog>
#include <QPushButton>
#include <QTextEdit>

namespace qev::editor {

class CReadOnlyTextDlg final : public QDialog {
 public:
    explicit CReadOnlyTextDlg(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    void SetText(const QString& text);

    QTextEdit* TextControl() const noexcept { return m_text; }
    QPushButton* CloseButton() const noexcept { return m_close; }

 protected:
    void resizeEvent(QResizeEvent* event) override;

 private:
    QTextEdit* m_text;
    QPushButton* m_close;
    // The Close button's gaps to the right and bottom edges, the text area's
    // total margins (dialog size minus its size), taken from the first layout.
    int m_closeRight = 0;
    int m_closeBottom = 0;
    int m_marginX = 0;
    int m_marginY = 0;
};

}  // namespace qev::editor
