#include "hosts/editor/bars/window_list_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace qev::editor {

std::vector<ChildWindow> CTQMdiWindowArea::GetWindows() const
{
    std::vector<ChildWindow> windows;
    for (QMdiSubWindow* window : m_area.subWindowList(QMdiArea::CreationOrder))
        windows.push_back(window);
    return windows;
}

std::string CTQMdiWindowArea::GetTitle(ChildWindow window) const
{
    return SubWindow(window)->windowTitle().remove(QStringLiteral("[*]")).toStdString();
}

bool CTQMdiWindowArea::IsMinimized(ChildWindow window) const
{
    return SubWindow(window)->isMinimized();
}

void CTQMdiWindowArea::Restore(ChildWindow window)
{
    if (SubWindow(window)->isMinimized() || SubWindow(window)->isMaximized())
        SubWindow(window)->showNormal();
}

void CTQMdiWindowArea::Minimize(ChildWindow window)
{
    SubWindow(window)->showMinimized();
}

void CTQMdiWindowArea::Activate(ChildWindow window)
{
    m_area.setActiveSubWindow(SubWindow(window));
}

void CTQMdiWindowArea::Close(ChildWindow window)
{
    SubWindow(window)->close();
}

void CTQMdiWindowArea::Save(ChildWindow window)
{
    if (m_save)
        m_save(SubWindow(window));
}

void CTQMdiWindowArea::TileHorizontally()
{
    Tile(false);
}

void CTQMdiWindowArea::TileVertically()
{
    Tile(true);
}

void CTQMdiWindowArea::Tile(bool sideBySide)
{
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* window : m_area.subWindowList(QMdiArea::CreationOrder))
        if (!window->isMinimized() && window->isVisible())
            shown.push_back(window);
    if (shown.empty())
        return;
    const QRect area = m_area.viewport()->rect();
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        const QRect cell = sideBySide
                               ? QRect(area.width() * i / n, 0, area.width() * (i + 1) / n - area.width() * i / n,
                                       area.height())
                               : QRect(0, area.height() * i / n, area.width(),
                                       area.height() * (i + 1) / n - area.height() * i / n);
        shown[static_cast<std::size_t>(i)]->setGeometry(cell);
    }
}

CTQMDIWindowListDlg::CTQMDIWindowListDlg(ITQWindowArea& area, QWidget* parent)
    : QDialog(parent), m_model(area), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("WindowListDialog"));
    setWindowTitle(tr("Windows"));
    m_list->setObjectName(QStringLiteral("WindowList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setMinimumSize(320, 200);
    auto* buttons = new QVBoxLayout;
    const std::pair<int, const char*> kButtons[] = {
        {kActivate, "&Activate"},  {kSave, "&Save"},        {kCloseWindows, "&Close Window(s)"},
        {kMinimize, "&Minimize"},  {kCascade, "Casca&de"},  {kTileHorizontally, "Tile &Horizontally"},
        {kTileVertically, "Tile &Vertically"}};
    for (const auto& [id, text] : kButtons) {
        auto* button = new QPushButton(tr(text), this);
        button->setObjectName(QStringLiteral("Button%1").arg(id));
        connect(button, &QPushButton::clicked, this, [this, id] { Run(id); });
        buttons->addWidget(button);
        m_buttons[id] = button;
    }
    auto* ok = new QPushButton(tr("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        try {
            OnSelectionChanged();
        } catch (...) {
        }
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Run(kActivate); });
    if (auto* mdi = dynamic_cast<CTQMdiWindowArea*>(&area); mdi != nullptr)
        m_icon = [](ChildWindow window) { return CTQMdiWindowArea::SubWindow(window)->windowIcon(); };
    Refresh();
}

void CTQMDIWindowListDlg::Refresh()
{
    m_model.Fill();
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const CTQWindowListModel::Entry& entry : m_model.GetEntries()) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.title), m_list);
        if (m_icon)
            item->setIcon(m_icon(entry.window));
        item->setSelected(entry.selected);
    }
    UpdateButtons();
}

void CTQMDIWindowListDlg::OnSelectionChanged()
{
    for (int i = 0; i < m_list->count(); ++i)
        m_model.SetSelected(i, m_list->item(i)->isSelected());
    UpdateButtons();
}

void CTQMDIWindowListDlg::UpdateButtons()
{
    for (const auto& [id, button] : m_buttons)
        button->setEnabled(m_model.IsEnabled(id));
}

void CTQMDIWindowListDlg::Run(int button)
{
    try {
        if (m_model.Run(button)) {
            accept();
            return;
        }
        if (button == kMinimize || button == kCloseWindows || button == kSave)
            Refresh();
    } catch (...) {
    }
}

}  // namespace qev::editor
