#include "hosts/editor/widgets/text_viewer.h"

#include <QFont>
#include <QFontDatabase>
#include <QResizeEvent>

namespace qev::editor {

namespace {

// The dialog's layout in pixels: 339 x 267 dialog units of an 8-point font,
// the text at 7,7 (325 x 235), Close at 282,247 (50 x 16).
constexpr int kWidth = 508;
constexpr int kHeight = 434;
constexpr QRect kTextRect(10, 11, 488, 382);
constexpr QRect kCloseRect(423, 401, 75, 26);

QFont ViewerFont()
{
    QFont font("courier new", 8);
    font.setStyleHint(QFont::Monospace);
    if (QFontInfo(font).fixedPitch())
        return font;
    // The system's fixed font, else the general one.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(8);
    return fixed;
}

}  // namespace

CReadOnlyTextDlg::CReadOnlyTextDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("TextViewer");
    setWindowTitle("Text Viewer");
    setSizeGripEnabled(true);
    m_text = new QTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    m_text->setWordWrapMode(QTextOption::WordWrap);
    m_text->setFont(ViewerFont());
    m_text->setGeometry(kTextRect);
    m_close = new QPushButton(tr("Close"), this);
    m_close->setDefault(true);
    m_close->setGeometry(kCloseRect);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    m_closeRight = kWidth - kCloseRect.left();
    m_closeBottom = kHeight - kCloseRect.top();
    m_marginX = kWidth - kTextRect.width();
    m_marginY = kHeight - kTextRect.height();
    resize(kWidth, kHeight);
}

void CReadOnlyTextDlg::SetTitle(const QString& title)
{
    setWindowTitle(title);
}

void CReadOnlyTextDlg::SetText(const QString& text)
{
    m_text->setPlainText(text);
    QTextCursor start = m_text->textCursor();
    start.setPosition(0);
    m_text->setTextCursor(start);
}

void CReadOnlyTextDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QSize size = event->size();
    if (m_closeRight <= 0)
        return;
    m_close->move(size.width() - m_closeRight, size.height() - m_closeBottom);
    m_text->resize(size.width() - m_marginX, size.height() - m_marginY);
}

}  // namespace qev::editor
