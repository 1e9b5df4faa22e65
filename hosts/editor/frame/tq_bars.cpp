#include "hosts/editor/frame/tq_bars.h"

#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QWidgetAction>

#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/editor/frame/model/frame_resources.h"

namespace qev::editor {

namespace {

bool IsControlSlot(unsigned id) { return id == ID_ZOOM_BOX || id == ID_RUN_LEVEL_BOX || id == ID_TIME_DISPLAY; }

}  // namespace

// ---- Toolbar ----------------------------------------------------------------------------------

CTQToolBar::CTQToolBar(const QString& title, unsigned id, QWidget* parent) : QToolBar(title, parent), m_id(id)
{
    setObjectName(QString("Toolbar-%1").arg(id));
    setIconSize(QSize(16, 15));
    QObject::connect(this, &QToolBar::orientationChanged, this,
                     [this](Qt::Orientation orientation) { ApplyOrientation(orientation); });
}

bool CTQToolBar::LoadToolBarWithImages(unsigned resource, const CommandSink& sink)
{
    const ToolbarResource* toolbar = FindToolbarResource(resource);
    if (!toolbar || ToolbarStrip(resource).isNull())
        return false;
    int image = 0;
    for (unsigned id : toolbar->buttons) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        const int index = image++;
        if (IsControlSlot(id)) {
            // An empty place until its control comes.
            QAction* slot = addSeparator();
            m_slots[id] = slot;
            continue;
        }
        QAction* button = addAction(ToolbarImage(resource, index), QString::fromStdString(CommandName(id)));
        button->setData(id);
        QObject::connect(button, &QAction::triggered, button, [sink, id] {
            if (sink)
                tqc::CatchBoundary("toolbar command", [&] { sink(id); });
        });
    }
    return true;
}

bool CTQToolBar::AttachControl(QWidget* control, unsigned id)
{
    const auto slot = m_slots.find(id);
    if (!control || slot == m_slots.end())
        return false;
    QAction* widgetAction = insertWidget(slot->second, control);
    removeAction(slot->second);
    m_slots.erase(slot);
    m_controls[id] = widgetAction;
    ApplyOrientation(orientation());
    return true;
}

QAction* CTQToolBar::FindButton(unsigned id) const
{
    for (QAction* action : actions())
        if (!action->isSeparator() && action->data().toUInt() == id)
            return action;
    return nullptr;
}

void CTQToolBar::SetDropDown(unsigned id, QMenu* menu)
{
    QAction* button = FindButton(id);
    if (!button)
        return;
    if (auto* tool = qobject_cast<QToolButton*>(widgetForAction(button))) {
        tool->setMenu(menu);
        tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

namespace {

// The arrow of a drop-down button: a press on it calls the show function
// instead of opening the button's (empty) menu.
class DropDownArrow final : public QObject {
 public:
    DropDownArrow(QToolButton& button, std::function<void(const QPoint&)> show)
        : QObject(&button), m_button(button), m_show(std::move(show))
    {
    }

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_button || event->type() != QEvent::MouseButtonPress)
            return false;
        auto* press = static_cast<QMouseEvent*>(event);
        QStyleOptionToolButton option;
        option.initFrom(&m_button);
        option.features = QStyleOptionToolButton::MenuButtonPopup;
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        const QRect arrow =
            m_button.style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, &m_button);
        if (press->button() != Qt::LeftButton || !arrow.contains(press->position().toPoint()) || !m_button.isEnabled())
            return false;
        tqc::CatchBoundary("toolbar drop-down", [&] { m_show(m_button.mapToGlobal(m_button.rect().bottomLeft())); });
        return true;
    }

 private:
    QToolButton& m_button;
    std::function<void(const QPoint&)> m_show;
};

}  // namespace

void CTQToolBar::SetDropDown(unsigned id, std::function<void(const QPoint& bottomLeft)> show)
{
    QAction* button = FindButton(id);
    auto* tool = button ? qobject_cast<QToolButton*>(widgetForAction(button)) : nullptr;
    if (!tool)
        return;
    // The menu only gives the button its arrow; the filter shows the drop-down.
    tool->setMenu(new QMenu(tool));
    tool->setPopupMode(QToolButton::MenuButtonPopup);
    tool->installEventFilter(new DropDownArrow(*tool, std::move(show)));
}

void CTQToolBar::ApplyOrientation(Qt::Orientation orientation)
{
    for (auto& [id, action] : m_controls)
        action->setVisible(orientation == Qt::Horizontal);
}

// ---- Sizing bar -------------------------------------------------------------------------------

CTQSizingControlBar::CTQSizingControlBar(const QString& title, unsigned id, QWidget* parent)
    : QDockWidget(title, parent), m_id(id)
{
    setObjectName(QString("SCBar-%1").arg(id));
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
}

void CTQSizingControlBar::SetMinimumSize(CTQSize size)
{
    m_sizes.SetMinimum(size);
    updateGeometry();
}

bool CTQSizingControlBar::IsDockedHorizontally() const
{
    const auto* frame = qobject_cast<const QMainWindow*>(parentWidget());
    if (!frame || isFloating())
        return false;
    const Qt::DockWidgetArea area = frame->dockWidgetArea(const_cast<CTQSizingControlBar*>(this));
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

bool CTQSizingControlBar::IsDockedVertically() const
{
    const auto* frame = qobject_cast<const QMainWindow*>(parentWidget());
    if (!frame || isFloating())
        return false;
    const Qt::DockWidgetArea area = frame->dockWidgetArea(const_cast<CTQSizingControlBar*>(this));
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

QSize CTQSizingControlBar::sizeHint() const
{
    const CTQSize size = isFloating() ? m_sizes.sizeFloat : IsDockedHorizontally() ? m_sizes.sizeHorz : m_sizes.sizeVert;
    return {size.cx, size.cy};
}

QSize CTQSizingControlBar::minimumSizeHint() const
{
    const CTQSize size = isFloating() ? m_sizes.minFloat : IsDockedHorizontally() ? m_sizes.minHorz : m_sizes.minVert;
    return {size.cx, size.cy};
}

void CTQSizingControlBar::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    if (!isVisible())
        return;
    // The size the bar has now is the one it keeps for its docking.
    const CTQSize size{event->size().width(), event->size().height()};
    if (isFloating())
        m_sizes.sizeFloat = {std::max(size.cx, m_sizes.minFloat.cx), std::max(size.cy, m_sizes.minFloat.cy)};
    else if (IsDockedHorizontally())
        m_sizes.sizeHorz = {std::max(size.cx, m_sizes.minHorz.cx), std::max(size.cy, m_sizes.minHorz.cy)};
    else if (IsDockedVertically())
        m_sizes.sizeVert = {std::max(size.cx, m_sizes.minVert.cx), std::max(size.cy, m_sizes.minVert.cy)};
}

void CTQSizingControlBar::ShowContextMenu(const QPoint& globalPoint)
{
    CTQMenu menu(this);
    const MenuTemplate* resource = FindMenuResource(IDR_BAR_CONTEXT);
    if (!resource || resource->empty())
        return;
    menu.LoadMenu(resource->front().items, nullptr, nullptr, [this](unsigned id) {
        if (id == ID_BAR_TOGGLE_DOCKING)
            setFloating(!isFloating());
        else if (id == ID_BAR_HIDE)
            hide();
    });
    if (QAction* docking = menu.FindCommand(ID_BAR_TOGGLE_DOCKING)) {
        docking->setCheckable(true);
        docking->setChecked(isFloating());
    }
    menu.exec(globalPoint);
}

void CTQSizingControlBar::contextMenuEvent(QContextMenuEvent* event)
{
    // Only on the caption: the bar's contents have their own menus.
    if (widget() && widget()->geometry().contains(event->pos())) {
        QDockWidget::contextMenuEvent(event);
        return;
    }
    tqc::CatchBoundary("bar context menu", [&] { ShowContextMenu(event->globalPos()); });
}

}  // namespace qev::editor
