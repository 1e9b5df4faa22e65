#include "hosts/editor/options/tree_prop_sheet.h"

#include <algorithm>
#include <utility>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "hosts/controls/proptree/prop_tree.h"

namespace qev::editor {

// ---- Page frame --------------------------------------------------------------------------

CTQPropPageFrame::CTQPropPageFrame(QWidget* parent) : QWidget(parent), m_pages(new QStackedWidget(this))
{
    setObjectName("Page Frame");
    Layout();
}

void CTQPropPageFrame::SetCaptionVisible(bool visible)
{
    m_captionShown = visible;
    Layout();
    update();
}

void CTQPropPageFrame::SetCaptionBarHeight(int height)
{
    m_captionHeight = height;
    Layout();
    update();
}

void CTQPropPageFrame::SetCaptionContent(const QString& text, const QIcon& icon)
{
    m_caption = text;
    m_icon = icon;
    update(GetCaptionRect());
}

void CTQPropPageFrame::SetMessageText(const QString& text)
{
    m_message = text;
    update(GetMessageRect());
}

bool CTQPropPageFrame::IsThemed() const
{
    return !style()->inherits("QWindowsStyle") || style()->inherits("QWindowsVistaStyle");
}

// The frame as a tab widget's pane without tabs.
static QStyleOptionTabWidgetFrame PaneOption(const QWidget& frame)
{
    QStyleOptionTabWidgetFrame option;
    option.initFrom(&frame);
    option.rect = frame.rect();
    option.lineWidth = frame.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &frame);
    option.shape = QTabBar::RoundedNorth;
    return option;
}

QRect CTQPropPageFrame::ThemedContentRect() const
{
    const QStyleOptionTabWidgetFrame option = PaneOption(*this);
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
}

QRect CTQPropPageFrame::GetCaptionRect() const
{
    const int height = m_captionShown ? m_captionHeight : 0;
    if (IsThemed()) {
        QRect r = ThemedContentRect();
        r.setBottom(rect().top() + height - 1);
        if (!m_captionShown)
            r.setBottom(r.top() - 1);
        return r;
    }
    QRect r = rect();
    r.setHeight(height);
    return r;
}

QRect CTQPropPageFrame::GetMessageRect() const
{
    QRect r = IsThemed() ? ThemedContentRect() : rect();
    if (m_captionShown)
        r.setTop(rect().top() + m_captionHeight + 1);
    return r;
}

void CTQPropPageFrame::resizeEvent(QResizeEvent*)
{
    Layout();
}

void CTQPropPageFrame::changeEvent(QEvent* event)
{
    // Another style, another pane: the pages move into its contents.
    if (event->type() == QEvent::StyleChange)
        Layout();
    QWidget::changeEvent(event);
}

void CTQPropPageFrame::Layout()
{
    m_pages->setGeometry(GetMessageRect());
}

void CTQPropPageFrame::PaintBackground(QPainter& p) const
{
    if (IsThemed()) {
        const QStyleOptionTabWidgetFrame option = PaneOption(*this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &p, this);
    } else {
        p.fillRect(rect(), palette().color(QPalette::Button));
    }
}

void CTQPropPageFrame::PaintCaption(QPainter& p, const QRect& r, const QColor& end) const
{
    // A gradient from the inactive caption colour into what lies beneath the
    // strip's right end, one vertical line per column, channels truncated.
    const QColor start = palette().color(QPalette::Inactive, QPalette::Highlight);
    const double width = std::max(r.width(), 1);
    double red = start.red(), green = start.green(), blue = start.blue();
    const double stepRed = (end.red() - red) / width, stepGreen = (end.green() - green) / width,
                 stepBlue = (end.blue() - blue) / width;
    for (int x = r.left(); x <= r.right() + 1; ++x) {
        p.setPen(QColor(static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue)));
        p.drawLine(x, r.top(), x, r.bottom());
        red += stepRed;
        green += stepGreen;
        blue += stepBlue;
    }
    int left = r.left();
    if (!m_icon.isNull()) {
        const int side = 16;
        m_icon.paint(&p, QRect(3, (r.top() + r.bottom()) / 2 - side / 2, side, side));
        left += side + 3;
    }
    left += 2;
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(palette().color(QPalette::Inactive, QPalette::HighlightedText));
    const QRect t(left, r.top(), r.right() - left, r.height());
    p.drawText(t, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(m_caption, Qt::ElideRight, t.width()));
}

void CTQPropPageFrame::paintEvent(QPaintEvent*)
{
    // Painted off-screen first: the caption's gradient ends in the colour the
    // background left at its right end.
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    {
        QPainter p(&image);
        PaintBackground(p);
    }
    const QRect caption = GetCaptionRect();
    {
        QPainter p(&image);
        if (m_captionShown && !caption.isEmpty()) {
            const QPoint end(std::clamp(caption.right(), 0, width() - 1), std::clamp(caption.top(), 0, height() - 1));
            PaintCaption(p, caption, image.pixelColor(end * ratio));
        }
        if (!m_message.isEmpty()) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(GetMessageRect(), Qt::AlignCenter | Qt::TextSingleLine, m_message);
        }
    }
    QPainter(this).drawImage(QPoint(0, 0), image);
}

// ---- Sheet -------------------------------------------------------------------------------

CTQTreePropSheet::CTQTreePropSheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), m_tree(new QTreeWidget(this)), m_tabs(new QTabBar(this)), m_frame(new CTQPropPageFrame(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)), m_first(firstPage)
{
    setWindowTitle(caption);
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(kTreeWidth - 5);
    m_tree->setObjectName("PageTree");
    // Without the tree the tabs stand above the frame, which is their pane.
    m_tabs->setObjectName("PageTabs");
    m_tabs->setDrawBase(false);
    m_tabs->hide();
    auto* pane = new QVBoxLayout;
    pane->setSpacing(0);
    pane->addWidget(m_tabs);
    pane->addWidget(m_frame, 1);
    auto* body = new QHBoxLayout;
    body->setSpacing(5);
    body->addWidget(m_tree);
    body->addLayout(pane, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(body, 1);
    all->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelection(); });
    connect(m_tabs, &QTabBar::currentChanged, this, &CTQTreePropSheet::OnTabChanged);
    // Ctrl+Tab and Ctrl+Shift+Tab walk the tree wherever the focus is in the sheet.
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, this, &CTQTreePropSheet::StepToNextPage);
    for (QKeySequence keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}) {
        auto* previous = new QShortcut(keys, this);
        connect(previous, &QShortcut::activated, this, &CTQTreePropSheet::StepToPreviousPage);
    }
    // The caption strip is as high as a tab.
    QTabBar measure;
    measure.addTab(QString(" "));
    m_frame->SetCaptionBarHeight(measure.tabRect(0).height());
}

bool CTQTreePropSheet::EnablePageTree(bool treeMode, bool pageCaption, bool treeImages, bool expandAll)
{
    if (m_shown)
        return false;
    m_treeMode = treeMode;
    if (treeMode) {
        m_pageCaption = pageCaption;
        m_treeImages = treeImages;
        m_expandAll = expandAll;
    }
    m_frame->SetCaptionVisible(m_treeMode && m_pageCaption);
    return true;
}

void CTQTreePropSheet::AddPage(QWidget* page, const QString& caption, const QIcon& icon)
{
    m_captions.push_back(caption);
    m_icons.push_back(icon);
    m_opened.push_back(false);
    m_frame->Pages()->addWidget(page);
    if (m_shown)
        m_treeMode ? RebuildPageTree() : RebuildTabs();
}

QWidget* CTQTreePropSheet::GetPage(int index) const
{
    return m_frame->Pages()->widget(index);
}

bool CTQTreePropSheet::WasOpened(int index) const
{
    return index >= 0 && index < GetPageCount() && m_opened[static_cast<std::size_t>(index)];
}

void CTQTreePropSheet::showEvent(QShowEvent* event)
{
    if (!m_shown) {
        m_shown = true;
        // Tree mode off: plain tabs with the captions as they stand, no tree, no caption strip.
        m_tree->setVisible(m_treeMode);
        m_tabs->setVisible(!m_treeMode);
        m_treeMode ? RebuildPageTree() : RebuildTabs();
        // The pages were added after the buttons: the buttons go to the end of
        // the focus chain (made again there), so that Tab leads from the tree
        // into the page and from the page to OK and Cancel.
        auto* all = static_cast<QVBoxLayout*>(layout());
        m_buttons->setParent(nullptr);
        m_buttons->setParent(this);
        all->addWidget(m_buttons);
        SetActivePage(m_first >= 0 && m_first < GetPageCount() ? m_first : 0);
        // The tree without page captions: the sheet is one caption strip
        // (a tab's height) shorter, its middle where it was.
        if (m_treeMode && !m_pageCaption) {
            const int strip = m_frame->GetCaptionBarHeight();
            const QRect client = geometry();
            setGeometry(client.x(), client.y() + strip / 2, client.width(), client.height() - strip);
        }
    }
    QDialog::showEvent(event);
}

void CTQTreePropSheet::RebuildPageTree()
{
    std::vector<std::string> captions;
    for (const QString& c : m_captions)
        captions.push_back(c.toStdString());
    m_model.Rebuild(captions);
    m_guard = true;
    m_tree->clear();
    m_items.clear();
    const QIcon category = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon plain = style()->standardIcon(QStyle::SP_FileIcon);
    for (CPageNode* node : m_model.Flatten()) {
        auto* item = node->parent && node->parent->parent ? new QTreeWidgetItem(ItemOf(node->parent))
                                                          : new QTreeWidgetItem(m_tree);
        item->setText(0, QString::fromStdString(node->text));
        if (m_treeImages) {
            const QIcon& own = node->page >= 0 ? m_icons[static_cast<std::size_t>(node->page)] : QIcon();
            item->setIcon(0, node->page < 0 ? category : (own.isNull() ? plain : own));
        }
        m_items.emplace_back(node, item);
    }
    if (m_expandAll)
        m_tree->expandAll();
    // As wide as its widest caption with its indent and picture, at least the sheet's tree width.
    m_tree->resizeColumnToContents(0);
    m_tree->setFixedWidth(std::max(kTreeWidth - 5, m_tree->columnWidth(0) + 2 * m_tree->frameWidth() + 6));
    m_guard = false;
}

void CTQTreePropSheet::RebuildTabs()
{
    m_guard = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(m_tabs->count() - 1);
    for (std::size_t i = 0; i < m_captions.size(); ++i)
        m_tabs->addTab(m_icons[i], m_captions[i]);
    m_tabs->setCurrentIndex(m_active);
    m_guard = false;
}

void CTQTreePropSheet::OnTabChanged(int index)
{
    if (m_guard || index < 0)
        return;
    m_guard = true;
    // A page that refuses to go keeps its tab.
    if (!SetActivePage(index))
        m_tabs->setCurrentIndex(m_active);
    m_guard = false;
}

QTreeWidgetItem* CTQTreePropSheet::ItemOf(const CPageNode* node) const
{
    for (const auto& [n, item] : m_items)
        if (n == node)
            return item;
    return nullptr;
}

const CPageNode* CTQTreePropSheet::NodeOf(QTreeWidgetItem* item) const
{
    for (const auto& [n, i] : m_items)
        if (i == item)
            return n;
    return nullptr;
}

bool CTQTreePropSheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    if (m_active >= 0 && m_active != index && m_frame->Pages()->isVisible() && !OnKillActive(m_active))
        return false;
    m_active = index;
    m_opened[static_cast<std::size_t>(index)] = true;
    m_frame->Pages()->setCurrentIndex(index);
    m_frame->Pages()->show();
    // At a page's first showing its property lists' columns hold their names.
    if (QWidget* page = GetPage(index); page && !m_fitted.contains(page)) {
        m_fitted.insert(page);
        for (CTQPropTree* tree : page->findChildren<CTQPropTree*>())
            if (!tree->FitsColumnToNames())
                tree->FitColumnToNames();
    }
    m_frame->SetMessageText(QString());
    if (m_treeMode) {
        SelectNode(m_model.FindPageItem(index));
        UpdatePageCaption();
    } else if (m_tabs->currentIndex() != index) {
        const bool guard = std::exchange(m_guard, true);
        m_tabs->setCurrentIndex(index);
        m_guard = guard;
    }
    emit pageActivated(index);
    return true;
}

void CTQTreePropSheet::SelectNode(const CPageNode* node)
{
    QTreeWidgetItem* item = ItemOf(node);
    if (!item || m_tree->currentItem() == item)
        return;
    m_tree->setCurrentItem(item);
}

void CTQTreePropSheet::OnTreeSelection()
{
    if (m_guard)
        return;
    const CPageNode* node = NodeOf(m_tree->currentItem());
    if (!node)
        return;
    m_guard = true;
    if (node->page < 0) {
        // A category: the page goes (when it agrees) and the message shows.
        if (m_active < 0 || OnKillActive(m_active))
            m_frame->Pages()->hide();
        else
            SelectNode(m_model.FindPageItem(m_active));
    } else if (!SetActivePage(node->page)) {
        SelectNode(m_model.FindPageItem(m_active));
    }
    m_guard = false;
    UpdatePageCaption();
}

void CTQTreePropSheet::UpdatePageCaption()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const bool shown = m_frame->Pages()->isVisibleTo(m_frame);
    if (!shown) {
        QString format = m_emptyFormat;
        m_frame->SetMessageText(format.isEmpty() ? QString() : format.replace("%s", item->text(0)));
    } else {
        m_frame->SetMessageText(QString());
    }
    if (m_pageCaption)
        m_frame->SetCaptionContent(item->text(0), m_treeImages ? item->icon(0) : QIcon());
}

void CTQTreePropSheet::StepToNextPage()
{
    if (m_treeMode)
        SelectNode(m_model.Next(NodeOf(m_tree->currentItem())));
    else
        SetActivePage(StepTabPage(m_active, GetPageCount(), true));
}

void CTQTreePropSheet::StepToPreviousPage()
{
    if (m_treeMode)
        SelectNode(m_model.Previous(NodeOf(m_tree->currentItem())));
    else
        SetActivePage(StepTabPage(m_active, GetPageCount(), false));
}

}  // namespace qev::editor
