#include "hosts/editor/bars/undo_history_wnd.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_view.h"

namespace qev::editor {

CTQUndoHistoryWnd::CTQUndoHistoryWnd(QWidget* owner)
    : QFrame(owner, Qt::Popup), m_list(new QListWidget(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("UndoHistory"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_list);
    layout->addWidget(m_status);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    m_status->setAlignment(Qt::AlignCenter);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        try {
            OnScrolled();
        } catch (...) {
        }
    });
}

bool CTQUndoHistoryWnd::Show(const std::list<std::string>& descriptions, bool isUndo, const QPoint& topLeft,
                             const QFont& font)
{
    m_model.SetItems(descriptions, isUndo);
    setFont(font);
    m_list->setFont(font);
    m_status->setFont(font);
    m_list->clear();
    m_firstVisible = 0;
    for (const std::string& description : m_model.GetItems())
        m_list->addItem(QString::fromStdString(description));

    const QScreen* screen = QGuiApplication::screenAt(topLeft);
    const QRect area = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    const QFontMetrics metrics(font);
    int textWidth = 0;
    for (const std::string& description : m_model.GetItems())
        textWidth = std::max(textWidth, metrics.horizontalAdvance(QString::fromStdString(description)) + 8);
    const int itemHeight = std::max(m_list->sizeHintForRow(0), metrics.height());
    const UndoHistorySize size = CTQUndoHistoryModel::Measure(
        m_model.GetCount(), itemHeight, textWidth + m_list->verticalScrollBar()->sizeHint().width(),
        metrics.horizontalAdvance(QString::fromStdString(m_model.StatusText(9999))), area.width(), area.height());
    m_list->setFixedSize(size.width, size.listHeight + 2 * m_list->frameWidth());
    m_status->setFixedSize(size.width, itemHeight + 10);
    move(topLeft);
    adjustSize();
    show();
    SelectFirst(1);
    m_list->setFocus();
    return true;
}

void CTQUndoHistoryWnd::SelectFirst(int n)
{
    m_model.SelectFirst(n);
    const QSignalBlocker block(m_list);
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSelected(m_model.IsSelected(i));
    m_status->setText(QString::fromStdString(m_model.StatusText(m_model.GetRun())));
}

void CTQUndoHistoryWnd::Choose(int n)
{
    if (m_closing)
        return;
    m_closing = true;
    const bool isUndo = m_model.IsUndo();
    hide();
    m_closing = false;
    emit Chosen(n, isUndo);
}

void CTQUndoHistoryWnd::OnKey(CTQUndoHistoryModel::Key key)
{
    switch (m_model.OnKey(key)) {
        case CTQUndoHistoryModel::Outcome::Choose:
            Choose(m_model.GetRun());
            break;
        case CTQUndoHistoryModel::Outcome::Close:
            hide();
            break;
        case CTQUndoHistoryModel::Outcome::None:
            SelectFirst(m_model.GetRun());
            m_list->scrollToItem(m_list->item(m_model.GetRun() - 1));
            break;
    }
}

void CTQUndoHistoryWnd::OnScrolled()
{
    // Scrolled up: the run ends at the first visible action; scrolled down: at the last.
    const QRect viewport = m_list->viewport()->rect();
    const QListWidgetItem* first = m_list->itemAt(viewport.topLeft() + QPoint(1, 1));
    const QListWidgetItem* last = m_list->itemAt(viewport.bottomLeft() + QPoint(1, -1));
    const int firstRow = first ? m_list->row(first) : 0;
    const int lastRow = last ? m_list->row(last) : m_list->count() - 1;
    if (firstRow < m_firstVisible)
        SelectFirst(firstRow + 1);
    else if (firstRow > m_firstVisible)
        SelectFirst(lastRow + 1);
    m_firstVisible = firstRow;
}

void CTQUndoHistoryWnd::keyPressEvent(QKeyEvent* event)
{
    try {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                OnKey(CTQUndoHistoryModel::Key::Enter);
                return;
            case Qt::Key_Escape:
                OnKey(CTQUndoHistoryModel::Key::Escape);
                return;
            case Qt::Key_Up:
                OnKey(CTQUndoHistoryModel::Key::Up);
                return;
            case Qt::Key_Down:
                OnKey(CTQUndoHistoryModel::Key::Down);
                return;
            default:
                QFrame::keyPressEvent(event);
        }
    } catch (...) {
    }
}

bool CTQUndoHistoryWnd::eventFilter(QObject* watched, QEvent* event)
{
    try {
        if (watched == m_list && event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
        if (watched != m_list->viewport())
            return false;
        switch (event->type()) {
            case QEvent::MouseMove: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (const QListWidgetItem* item = m_list->itemAt(mouse->position().toPoint()))
                    SelectFirst(m_list->row(item) + 1);
                return true;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::RightButton || !m_list->itemAt(mouse->position().toPoint()))
                    hide();
                return true;
            }
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (const QListWidgetItem* item = m_list->itemAt(mouse->position().toPoint()))
                    if (mouse->button() == Qt::LeftButton)
                        Choose(m_list->row(item) + 1);
                return true;
            }
            default:
                return false;
        }
    } catch (...) {
        return true;
    }
}

bool ShowViewHistory(CTQUndoHistoryWnd& window, CTQDrawView& view, bool undo, const QPoint& topLeft)
{
    std::list<CTQString> names;
    if (undo)
        view.GetHistory().GetUndoNames(names);
    else
        view.GetHistory().GetRedoNames(names);
    if (names.empty())
        return false;
    std::list<std::string> descriptions;
    for (const CTQString& name : names)
        descriptions.emplace_back(name.GetString());
    return window.Show(descriptions, undo, topLeft, window.font());
}

void ShowHistoryDropDown(CTQUndoHistoryWnd& window, CTQDrawView& view, bool undo, const QPoint& topLeft)
{
    QObject::disconnect(&window, &CTQUndoHistoryWnd::Chosen, nullptr, nullptr);
    QObject::connect(&window, &CTQUndoHistoryWnd::Chosen, &window, [&view](int count, bool isUndo) {
        try {
            if (isUndo)
                view.UndoSteps(count);
            else
                view.RedoSteps(count);
        } catch (...) {
        }
    });
    ShowViewHistory(window, view, undo, topLeft);
}

}  // namespace qev::editor
