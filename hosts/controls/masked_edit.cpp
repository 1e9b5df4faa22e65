#include "hosts/controls/masked_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include "hosts/controls/logic/catch_boundary.h"

namespace {

using tqc::CatchBoundary;

// The engine's characters: one byte per character; a character outside ASCII
// is one no position takes.
constexpr char kForeignChar = '\x7f';

std::string ToMaskBytes(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        bytes += c.unicode() < 0x7f ? static_cast<char>(c.unicode()) : kForeignChar;
    return bytes;
}

QString FromMaskBytes(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }

bool IsPrintable(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 0x7f)
            return false;
    return !text.isEmpty();
}

}  // namespace

CTQMaskedEdit::CTQMaskedEdit(const char* mask, QWidget* parent)
    : CTQEdit(0, parent), m_engine(tqc::ReadLocaleSeparators())
{
    setAcceptDrops(true);
    SetMask(mask);
}

CTQMaskedEdit::~CTQMaskedEdit() = default;

BOOL CTQMaskedEdit::Create(DWORD style, const QRect& rect, QWidget* parent, int id, DWORD flags)
{
    const BOOL created = CTQEdit::Create(flags, rect, parent, id, style);
    if (created && m_engine.HasMask())
        Refresh(0);
    return created;
}

void CTQMaskedEdit::SetMask(const char* mask)
{
    m_engine.SetMask(mask);
    Refresh(0);
}

bool CTQMaskedEdit::SetPromptChar(char prompt)
{
    const bool taken = m_engine.SetPromptChar(prompt);
    Refresh(-1);
    return taken;
}

int CTQMaskedEdit::SetInputText(const char* text, int keep, int raw)
{
    const int result = m_engine.SetInputText(text != nullptr ? text : "", keep, raw != 0);
    Refresh(0);
    return result;
}

CTQString CTQMaskedEdit::GetInputText() const
{
    if (!m_engine.HasMask() && m_engine.GetSpecialText().empty())
        return CTQString(text().toUtf8().constData());
    return CTQString(m_engine.GetInputText().c_str());
}

CTQString CTQMaskedEdit::GetDisplayText() const { return CTQString(m_engine.GetDisplayText().c_str()); }

void CTQMaskedEdit::SetWindowText(const QString& text)
{
    if (!m_engine.HasMask()) {
        setText(text);
        return;
    }
    m_notifyChange = false;
    m_engine.Assign(ToMaskBytes(text));
    Refresh(0);
    m_notifyChange = true;
}

void CTQMaskedEdit::Refresh(int caret)
{
    if (!m_engine.HasMask() && m_engine.GetSpecialText().empty())
        return;
    ++m_refreshDepth;
    setText(FromMaskBytes(m_engine.GetDisplayText()));
    --m_refreshDepth;
    if (m_notifyChange)
        emit changeNotified();
    if (caret >= 0)
        SetCaret(caret);
}

void CTQMaskedEdit::SetCaret(int position)
{
    const int next = m_engine.NextInputPos(position);
    if (m_autoAdvance && next == m_engine.GetCount() && hasFocus() && focusNextChild())
        return;
    setCursorPosition(next);
}

void CTQMaskedEdit::OnInvalidInput() { QApplication::beep(); }

BOOL CTQMaskedEdit::IsInputValid() { return TRUE; }

CTQMaskedEdit::Selection CTQMaskedEdit::GetSel() const
{
    if (!hasSelectedText())
        return {cursorPosition(), cursorPosition()};
    return {selectionStart(), selectionEnd()};
}

void CTQMaskedEdit::Apply(const tqc::MaskEditResult& result, int fallbackCaret)
{
    if (result.refused)
        OnInvalidInput();
    if (result.caret < 0 && !result.refused)
        return;  // nothing changed
    Refresh(result.caret >= 0 ? result.caret : fallbackCaret);
}

void CTQMaskedEdit::TypeText(const QString& text)
{
    if (isReadOnly())
        return;
    for (char c : ToMaskBytes(text)) {
        const Selection sel = GetSel();
        const tqc::MaskEditResult result = m_engine.Type(sel.start, sel.end, c);
        if (result.handled)
            Apply(result, sel.start);
    }
}

void CTQMaskedEdit::Cut()
{
    if (!hasSelectedText())
        return;
    QApplication::clipboard()->setText(selectedText());
    Clear();
}

void CTQMaskedEdit::Clear()
{
    if (isReadOnly())
        return;
    const Selection sel = GetSel();
    Apply(m_engine.Clear(sel.start, sel.end), sel.start);
}

void CTQMaskedEdit::PasteText(const QString& pasted, int at, int end)
{
    if (isReadOnly())
        return;
    const std::string shown = m_engine.GetDisplayText();
    const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(at, 0)), shown.size());
    const std::size_t to = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(end, 0)), from, shown.size());
    const tqc::MaskEditResult result =
        m_engine.Paste(shown.substr(0, from) + ToMaskBytes(pasted) + shown.substr(to), static_cast<int>(from));
    Refresh(-1);
    setCursorPosition(result.caret);
}

bool CTQMaskedEdit::IsEmptyText() const
{
    if (!m_engine.GetSpecialText().empty())
        return false;
    return m_engine.HasMask() ? m_engine.IsEmpty() : text().isEmpty();
}

void CTQMaskedEdit::keyPressEvent(QKeyEvent* event)
{
    CatchBoundary("CTQMaskedEdit::keyPressEvent", [&] {
        if (!m_engine.HasMask()) {
            CTQEdit::keyPressEvent(event);
            return;
        }
        const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
        if (event == QKeySequence::Cut) {
            Cut();
        } else if (event == QKeySequence::Copy) {
            copy();
        } else if (event == QKeySequence::Paste) {
            const Selection sel = GetSel();
            PasteText(QApplication::clipboard()->text(QClipboard::Clipboard), sel.start, sel.end);
        } else if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
            // The engine keeps no history.
        } else if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
            if (!isReadOnly()) {
                const Selection sel = GetSel();
                Apply(m_engine.DeleteKey(sel.start, sel.end), sel.start);
            }
        } else if (event->key() == Qt::Key_Backspace) {
            TypeText(QString(QChar('\b')));
        } else if (event->key() == Qt::Key_Insert && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
            m_engine.SetInsertMode(!m_engine.GetInsertMode());
        } else if (event->key() == Qt::Key_Home || event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) {
            // Down moves as Right does in a single-line edit.
            QKeyEvent moved(event->type(), event->key() == Qt::Key_Down ? Qt::Key_Right : event->key(),
                            event->modifiers());
            CTQEdit::keyPressEvent(&moved);
            if (!shift)
                SetCaret(m_engine.NextInputPos(GetSel().start));
        } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) {
            QKeyEvent moved(event->type(), Qt::Key_Left, event->modifiers());
            CTQEdit::keyPressEvent(&moved);
            if (!shift)
                setCursorPosition(m_engine.PrevCaretPos(GetSel().start));
        } else if (IsPrintable(event->text()) && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
            TypeText(event->text());
        } else {
            CTQEdit::keyPressEvent(event);
        }
    });
}

void CTQMaskedEdit::inputMethodEvent(QInputMethodEvent* event)
{
    CatchBoundary("CTQMaskedEdit::inputMethodEvent", [&] {
        if (!m_engine.HasMask()) {
            CTQEdit::inputMethodEvent(event);
            return;
        }
        // What the input method commits is typed; what it composes is not shown.
        if (!event->commitString().isEmpty())
            TypeText(event->commitString());
        event->accept();
    });
}

void CTQMaskedEdit::contextMenuEvent(QContextMenuEvent* event)
{
    CatchBoundary("CTQMaskedEdit::contextMenuEvent", [&] {
        if (!m_engine.HasMask()) {
            CTQEdit::contextMenuEvent(event);
            return;
        }
        QMenu menu(this);
        const bool selected = hasSelectedText();
        const bool writable = !isReadOnly();
        menu.addAction(tr("&Undo"))->setEnabled(false);
        menu.addSeparator();
        QAction* cut = menu.addAction(tr("Cu&t"), this, [this] { CatchBoundary("CTQMaskedEdit cut", [&] { Cut(); }); });
        cut->setEnabled(selected && writable);
        menu.addAction(tr("&Copy"), this, [this] { copy(); })->setEnabled(selected);
        const Selection sel = GetSel();
        QAction* paste = menu.addAction(tr("&Paste"), this, [this, sel] {
            CatchBoundary("CTQMaskedEdit paste", [&] {
                PasteText(QApplication::clipboard()->text(QClipboard::Clipboard), sel.start, sel.end);
            });
        });
        paste->setEnabled(writable && !QApplication::clipboard()->text().isEmpty());
        QAction* clear = menu.addAction(tr("&Delete"), this, [this] { CatchBoundary("CTQMaskedEdit clear", [&] { Clear(); }); });
        clear->setEnabled(selected && writable);
        menu.addSeparator();
        menu.addAction(tr("Select &All"), this, [this] { selectAll(); })->setEnabled(!text().isEmpty());
        menu.exec(event->globalPos());
    });
}

void CTQMaskedEdit::mousePressEvent(QMouseEvent* event)
{
    CatchBoundary("CTQMaskedEdit::mousePressEvent", [&] {
        // The toolkit gives the focus before the press arrives.
        if (event->button() == Qt::LeftButton && (m_clickedIntoEmpty || (!hasFocus() && IsEmptyText()))) {
            m_clickedIntoEmpty = false;
            setFocus(Qt::MouseFocusReason);
            SetCaret(0);
            return;
        }
        if (event->button() == Qt::MiddleButton && m_engine.HasMask())
            return;  // the paste comes with the release
        CTQEdit::mousePressEvent(event);
    });
}

void CTQMaskedEdit::mouseReleaseEvent(QMouseEvent* event)
{
    CatchBoundary("CTQMaskedEdit::mouseReleaseEvent", [&] {
        if (event->button() == Qt::MiddleButton && m_engine.HasMask()) {
            QClipboard* clipboard = QApplication::clipboard();
            if (clipboard->supportsSelection()) {
                const int at = cursorPositionAt(event->position().toPoint());
                PasteText(clipboard->text(QClipboard::Selection), at, at);
            }
            return;
        }
        CTQEdit::mouseReleaseEvent(event);
    });
}

void CTQMaskedEdit::dragEnterEvent(QDragEnterEvent* event)
{
    CatchBoundary("CTQMaskedEdit::dragEnterEvent", [&] {
        if (!m_engine.HasMask()) {
            CTQEdit::dragEnterEvent(event);
        } else if (event->mimeData()->hasText() && !isReadOnly()) {
            event->setDropAction(Qt::CopyAction);  // the source keeps its text
            event->accept();
        } else {
            event->ignore();
        }
    });
}

void CTQMaskedEdit::dragMoveEvent(QDragMoveEvent* event)
{
    CatchBoundary("CTQMaskedEdit::dragMoveEvent", [&] {
        if (!m_engine.HasMask()) {
            CTQEdit::dragMoveEvent(event);
        } else if (event->mimeData()->hasText() && !isReadOnly()) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    });
}

void CTQMaskedEdit::dropEvent(QDropEvent* event)
{
    CatchBoundary("CTQMaskedEdit::dropEvent", [&] {
        if (!m_engine.HasMask()) {
            CTQEdit::dropEvent(event);
            return;
        }
        if (!event->mimeData()->hasText() || isReadOnly()) {
            event->ignore();
            return;
        }
        const int at = cursorPositionAt(event->position().toPoint());
        PasteText(event->mimeData()->text(), at, at);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        setFocus(Qt::OtherFocusReason);
    });
}

void CTQMaskedEdit::focusInEvent(QFocusEvent* event)
{
    CatchBoundary("CTQMaskedEdit::focusInEvent", [&] {
        m_clickedIntoEmpty = event->reason() == Qt::MouseFocusReason && IsEmptyText();
        CTQEdit::focusInEvent(event);
        // Tabbing in selects everything: the caret goes to the first input position instead.
        if (hasSelectedText() && selectionStart() == 0 && selectedText().size() == text().size())
            SetCaret(0);
    });
}

void CTQMaskedEdit::focusOutEvent(QFocusEvent* event)
{
    CatchBoundary("CTQMaskedEdit::focusOutEvent", [&] {
        CTQEdit::focusOutEvent(event);
        if (event->reason() == Qt::PopupFocusReason || !isVisible())
            return;  // a menu of the edit is open, or the edit is going
        NMMASKEDEDIT record{{this, GetDlgCtrlID(), MEN_VALIDATE}, 1, 1, 0};
        emit validate(&record);
        if (record.accept == 0 || (record.check != 0 && !IsInputValid())) {
            const int caret = record.caret;
            // The focus is taken back once the change of focus is over.
            QTimer::singleShot(0, this, [this, caret] {
                CatchBoundary("CTQMaskedEdit keeps the focus", [&] {
                    setFocus(Qt::OtherFocusReason);
                    OnInvalidInput();
                    SetCaret(caret);
                });
            });
        }
    });
}
