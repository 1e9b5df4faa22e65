#include "hosts/editor/bars/console_bar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QTextBlock>
#include <QVBoxLayout>

namespace qev::editor {

QFont ConsoleFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(8.5);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(8.5);
    }
    return font;
}

CConsoleEditCtrl::CConsoleEditCtrl(CConsoleBar& bar) : QPlainTextEdit(&bar), m_bar(bar)
{
    setObjectName(QStringLiteral("ConsoleEdit"));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFont(ConsoleFont());
}

void ExecReadOnlyTextMenu(QWidget* owner, const QPoint& globalPoint, bool hasSelection,
                          const std::function<void()>& copy, const std::function<void()>& selectAll,
                          const std::function<void()>& clear)
{
    QMenu menu(owner);
    menu.addAction(QObject::tr("&Copy"), owner, copy)->setEnabled(hasSelection);
    if (clear)
        menu.addAction(QObject::tr("C&lear"), owner, clear);
    menu.addSeparator();
    menu.addAction(QObject::tr("Select &All"), owner, selectAll);
    menu.exec(globalPoint);
}

void CConsoleEditCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    try {
        ExecReadOnlyTextMenu(
            this, event->globalPos(), textCursor().hasSelection(), [this] { copy(); }, [this] { selectAll(); },
            [this] { m_bar.Clear(); });
    } catch (...) {
    }
}

void CConsoleEditCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    try {
        // The character under the point: the one left of the nearest boundary
        // when the point lies left of it.
        const QPoint point = event->position().toPoint();
        const QTextCursor cursor = cursorForPosition(point);
        int index = cursor.position();
        if (index > cursor.block().position() && point.x() < cursorRect(cursor).left())
            --index;
        m_bar.ClickAt(index);
    } catch (...) {
    }
    event->accept();
}

CConsoleBar::CConsoleBar(QWidget* parent) : QWidget(parent), m_edit(new CConsoleEditCtrl(*this))
{
    setObjectName(QStringLiteral("ConsoleBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    m_beep = [] { QApplication::beep(); };
}

QColor CConsoleBar::LevelColour(int level) const
{
    const std::uint32_t colour =
        (level >= 0 && level < kMessageLevels) ? m_colours[static_cast<std::size_t>(level)] : kSystemTextColor;
    // The active colour: the window may be locked (disabled) while a line comes.
    if (colour == kSystemTextColor)
        return m_edit->palette().color(QPalette::Active, QPalette::Text);
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

void CConsoleBar::AddMessage(int level, const std::string& text, const char* tag)
{
    const QString piece = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    m_pendingRemoved +=
        m_text.Append(std::u16string_view(reinterpret_cast<const char16_t*>(piece.utf16()),
                                          static_cast<std::size_t>(piece.size())),
                      tag);
    if (!m_pending.empty() && m_pending.back().level == level)
        m_pending.back().text += piece;
    else
        m_pending.push_back({level, piece});
    if (!m_flushPosted) {
        m_flushPosted = true;
        QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
    }
}

// The pieces come in one edit of the text: the edit control lays its lines
// out once for all of them, not once a piece (which, with the control's
// widest-line search, cost as much as the lines it held).
void CConsoleBar::Flush()
{
    m_flushPosted = false;
    if (m_pending.empty() && m_pendingRemoved == 0)
        return;
    QTextCursor cursor(m_edit->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const Pending& piece : m_pending) {
        QTextCharFormat format;
        format.setForeground(LevelColour(piece.level));
        cursor.insertText(piece.text, format);
    }
    if (m_pendingRemoved > 0) {
        cursor.setPosition(0);
        cursor.setPosition(m_pendingRemoved, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    m_pending.clear();
    m_pendingRemoved = 0;
    m_edit->moveCursor(QTextCursor::End);
    m_edit->ensureCursorVisible();
}

CConsoleEditCtrl& CConsoleBar::GetEdit()
{
    Flush();
    return *m_edit;
}

void CConsoleBar::Clear()
{
    m_pending.clear();
    m_pendingRemoved = 0;
    m_edit->clear();
    m_text.Clear();
}

void CConsoleBar::ClickAt(int index)
{
    Flush();
    const ConsoleTag* tag = m_text.TagAt(index);
    if (!tag) {
        if (m_beep)
            m_beep();
        return;
    }
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(tag->start);
    cursor.setPosition(tag->end, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    if (m_locate)
        m_locate(tag->tag);
}

}  // namespace qev::editor
