#include "hosts/controls/auto_complete.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "hosts/controls/logic/catch_boundary.h"

namespace {

using tqc::CatchBoundary;
using tqc::CompletionKey;

CompletionKey KeyOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Backspace: return CompletionKey::Backspace;
    case Qt::Key_Delete: return CompletionKey::Delete;
    case Qt::Key_Return:
    case Qt::Key_Enter: return CompletionKey::Enter;
    case Qt::Key_Escape: return CompletionKey::Escape;
    case Qt::Key_PageUp: return CompletionKey::PageUp;
    case Qt::Key_PageDown: return CompletionKey::PageDown;
    case Qt::Key_Up: return CompletionKey::Up;
    case Qt::Key_Down: return CompletionKey::Down;
    default: return CompletionKey::Other;
    }
}

}  // namespace

// The hook on the edit: the keys the completion takes, and the focus loss.
class CTQAutoComplete::EditHook : public CTQSubclassWnd {
 public:
    explicit EditHook(CTQAutoComplete& owner) : m_owner(owner) {}

 protected:
    bool HandleMessage(QEvent* event) override
    {
        tqc::AutoCompleteLogic& logic = m_owner.m_logic;
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Keys the completion will take are not shortcuts of the window meanwhile.
            const CompletionKey key = KeyOf(*static_cast<QKeyEvent*>(event));
            const bool listKey = key == CompletionKey::PageUp || key == CompletionKey::PageDown;
            if (key != CompletionKey::Other && key != CompletionKey::Backspace && key != CompletionKey::Delete &&
                (listKey ? m_owner.IsListVisible() : logic.HasCandidates())) {
                event->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: return logic.KeyDown(KeyOf(*static_cast<QKeyEvent*>(event)));
        case QEvent::FocusOut: logic.EditLostFocus(); return false;
        default: return false;
        }
    }

 private:
    CTQAutoComplete& m_owner;
};

// The hook on the edit's parent: a click on it hides the list; Enter and
// Escape that reach it end the completion.
class CTQAutoComplete::ParentHook : public CTQSubclassWnd {
 public:
    explicit ParentHook(CTQAutoComplete& owner) : m_owner(owner) {}

 protected:
    bool HandleMessage(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: m_owner.HideList(false); return false;
        case QEvent::KeyPress: return m_owner.m_logic.ParentKeyDown(KeyOf(*static_cast<QKeyEvent*>(event)));
        default: return false;
        }
    }

 private:
    CTQAutoComplete& m_owner;
};

CACListBox::CACListBox(CTQAutoComplete& owner)
    : QListWidget(nullptr), m_owner(owner)
{
    // A window of the tool-tip kind: above the others, outside the window
    // manager's focus handling, never active.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CACListBox::mousePressEvent(QMouseEvent* event)
{
    CatchBoundary("CACListBox::mousePressEvent", [&] {
        QListWidget::mousePressEvent(event);
        if (QListWidgetItem* item = itemAt(event->position().toPoint()))
            m_owner.m_logic.ListSelected(row(item));
    });
}

CTQAutoComplete::CTQAutoComplete() = default;

CTQAutoComplete::~CTQAutoComplete() { Detach(); }

void CTQAutoComplete::Attach(CTQAutoCompleteEnumerator* enumerator, QLineEdit* edit, DWORD options)
{
    Detach();
    if (edit == nullptr)
        return;
    m_edit = edit;
    m_editHook = std::make_unique<EditHook>(*this);
    m_editHook->Subclass(edit);
    if (QWidget* parent = edit->parentWidget()) {
        m_parentHook = std::make_unique<ParentHook>(*this);
        m_parentHook->Subclass(parent);
    }
    m_list = std::make_unique<CACListBox>(*this);
    m_list->setFont(edit->font());
    m_logic.Attach(enumerator, options);
    m_textChanged = QObject::connect(edit, &QLineEdit::textChanged, m_list.get(), [this](const QString& text) {
        CatchBoundary("CTQAutoComplete text change", [&] { m_logic.Update(text.toStdString()); });
    });
    QObject::connect(edit, &QObject::destroyed, m_list.get(), [this] { CatchBoundary("CTQAutoComplete", [&] { Detach(); }); });
}

void CTQAutoComplete::Detach()
{
    if (m_list)
        m_logic.Detach();
    QObject::disconnect(m_textChanged);
    m_editHook.reset();
    m_parentHook.reset();
    m_list.reset();
    m_edit = nullptr;
}

std::string CTQAutoComplete::EditText() const { return m_edit ? m_edit->text().toStdString() : std::string(); }

void CTQAutoComplete::SetEditText(const std::string& text, int selectFrom)
{
    if (!m_edit)
        return;
    const QString shown = QString::fromStdString(text);
    m_edit->setText(shown);
    if (selectFrom < 0) {
        m_edit->end(false);
    } else {
        const int from = static_cast<int>(QString::fromStdString(text.substr(0, selectFrom)).size());
        m_edit->setSelection(from, static_cast<int>(shown.size()) - from);
    }
}

void CTQAutoComplete::ListChanged()
{
    if (!m_list)
        return;
    const QSignalBlocker blocker(m_list.get());
    m_list->clear();
    for (const std::string& entry : m_logic.GetEntries())
        m_list->addItem(QString::fromStdString(entry));
    m_list->setCurrentRow(m_logic.GetSelection());
    if (QListWidgetItem* item = m_list->currentItem())
        m_list->scrollToItem(item);
}

void CTQAutoComplete::ShowList()
{
    if (!m_list || !m_edit)
        return;
    // Just below the edit, as wide as it, 5.5 edits high.
    const QPoint below = m_edit->mapToGlobal(QPoint(0, m_edit->height() + 1));
    m_list->setGeometry(below.x(), below.y(), m_edit->width(), m_edit->height() * 55 / 10);
    m_list->show();
    m_list->raise();
}

void CTQAutoComplete::HideList(bool focusEdit)
{
    if (m_list)
        m_list->hide();
    if (focusEdit && m_edit)
        m_edit->setFocus();
}

bool CTQAutoComplete::IsListVisible() const { return m_list && m_list->isVisible(); }

void CTQAutoComplete::PageList(bool down)
{
    if (!m_list)
        return;
    QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(m_list.get(), &key);
    const int row = m_list->currentRow();
    m_logic.ListSelected(row);
}
