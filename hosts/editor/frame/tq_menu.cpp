#include "hosts/editor/frame/tq_menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <map>
#include <mutex>
#include <string>

#include "common/base/exceptions.h"
#include "common/files/module_resources.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/model/colors.h"
#include "hosts/editor/frame/model/frame_resources.h"

// The table made from resources/ at build time.
extern const tqc::ResourceData kFrameResources[];
extern const std::size_t kFrameResourcesCount;

namespace qev::editor {

namespace {

const char kFrameModule = 0;
const tqc::ModuleResourceTable kFrameTable = {kFrameResources, kFrameResourcesCount, nullptr, 0};

// The section action of a title item.
constexpr const char* kTitleProperty = "qevTitleItem";

QColor Sys(int index) { return ToQColor(tqc::GetSysColor(index)); }

QImage KeyedToTransparent(QImage image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0x008080)
                row[x] = 0;
    }
    return image;
}

// The greyed copy of a toolbar picture: each pixel's grey mixed with the
// lightened button face, weight 110.
QImage Greyed(const QImage& image)
{
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    const COLORREF tint = LightenColour(115, tqc::GetSysColor(COLOR_BTNFACE));
    for (int y = 0; y < grey.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            const COLORREF c = GreyPixel(RGB(static_cast<BYTE>(qRed(row[x])), static_cast<BYTE>(qGreen(row[x])),
                                             static_cast<BYTE>(qBlue(row[x]))),
                                         110, tint);
            row[x] = qRgba(GetRValue(c), GetGValue(c), GetBValue(c), qAlpha(row[x]));
        }
    }
    return grey;
}

// The silhouette of a picture in one colour.
QPixmap Silhouette(const QPixmap& picture, const QColor& colour)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qAlpha(row[x]) > 0x40 ? colour.rgb() : 0;
    }
    return QPixmap::fromImage(image);
}

QString ItemText(const MenuTemplateItem& item, const std::vector<ACCEL>* table)
{
    return QString::fromStdString(MenuItemText(item.text, item.IsPopup(), table, item.id));
}

QList<QKeySequence> Shortcuts(const std::vector<ACCEL>* table, unsigned id)
{
    QList<QKeySequence> keys;
    if (!table)
        return keys;
    for (const ACCEL& accel : *table)
        if (accel.cmd == (id & 0xFFFF))
            keys.push_back(QKeySequence(QString::fromUtf8(tqc::FormatAcceleratorText(accel).GetString()),
                                        QKeySequence::PortableText));
    return keys;
}

}  // namespace

tqc::ModuleHandle FrameResourceModule() { return &kFrameModule; }

void RegisterFrameResources()
{
    static std::once_flag once;
    std::call_once(once, [] { tqc::RegisterControlsResources(FrameResourceModule(), &kFrameTable); });
}

QImage ToolbarStrip(unsigned toolbarId)
{
    RegisterFrameResources();
    const QImage image = tqc::LoadResourceImage(FrameResourceModule(), toolbarId, tqc::kBitmapType);
    return image.isNull() ? image : KeyedToTransparent(image);
}

QIcon ToolbarImage(unsigned toolbarId, int index)
{
    // Pictures are cut once; the icons are made of them on every call (no
    // toolkit pixmaps outlive the application).
    static std::map<std::pair<unsigned, int>, QImage> cache;
    const auto key = std::make_pair(toolbarId, index);
    auto it = cache.find(key);
    if (it == cache.end()) {
        const ToolbarResource* toolbar = FindToolbarResource(toolbarId);
        const QImage strip = ToolbarStrip(toolbarId);
        QImage image;
        if (toolbar && !strip.isNull() && index >= 0 && (index + 1) * toolbar->imageWidth <= strip.width())
            image = strip.copy(index * toolbar->imageWidth, 0, toolbar->imageWidth, toolbar->imageHeight);
        it = cache.emplace(key, image).first;
    }
    QIcon icon;
    if (!it->second.isNull()) {
        icon.addPixmap(QPixmap::fromImage(it->second), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(Greyed(it->second)), QIcon::Disabled);
    }
    return icon;
}

QIcon FrameIcon(unsigned id)
{
    RegisterFrameResources();
    const QImage image = tqc::LoadResourceImage(FrameResourceModule(), id, tqc::kIconType);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

QColor ToQColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

// ---- Menus ------------------------------------------------------------------------------------

CTQMenu::CTQMenu(QWidget* parent) : QMenu(parent) {}
CTQMenu::CTQMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

void CTQMenu::LoadMenu(const MenuTemplate& items, const std::vector<ACCEL>* table, const CTQMenuIconMap* icons,
                       const CommandSink& sink)
{
    clear();
    InsertItems(nullptr, items, table, icons, sink);
}

void CTQMenu::InsertItems(QAction* before, const MenuTemplate& items, const std::vector<ACCEL>* table,
                          const CTQMenuIconMap* icons, const CommandSink& sink)
{
    for (const MenuTemplateItem& item : items) {
        if (item.IsSeparator()) {
            insertSeparator(before);
            continue;
        }
        if (item.IsPopup()) {
            auto* sub = new CTQMenu(ItemText(item, table), this);
            sub->LoadMenu(item.items, table, icons, sink);
            insertMenu(before, sub);
            continue;
        }
        auto* action = new QAction(ItemText(item, table), this);
        action->setData(item.id);
        if (icons) {
            const auto [toolbar, image] = icons->Find(item.id);
            if (image >= 0)
                action->setIcon(ToolbarImage(toolbar, image));
        }
        // The keys work while the main window is active; the text shows them.
        const QList<QKeySequence> keys = Shortcuts(table, item.id);
        if (!keys.isEmpty()) {
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        const unsigned id = item.id;
        QObject::connect(action, &QAction::triggered, action, [sink, id] {
            if (sink)
                tqc::CatchBoundary("menu command", [&] { sink(id); });
        });
        insertAction(before, action);
    }
}

QAction* CTQMenu::FindCommand(unsigned id) const
{
    for (QAction* action : actions()) {
        if (auto* sub = dynamic_cast<CTQMenu*>(action->menu())) {
            if (QAction* found = sub->FindCommand(id))
                return found;
        } else if (CommandOf(action) == id) {
            return action;
        }
    }
    return nullptr;
}

CTQMenu* CTQMenu::FindSubMenuByText(const QString& text) const
{
    for (QAction* action : actions())
        if (auto* sub = dynamic_cast<CTQMenu*>(action->menu()); sub && action->text() == text)
            return sub;
    return nullptr;
}

void CTQMenu::SetTitle(const QString& text)
{
    const QList<QAction*> items = actions();
    QAction* title = !items.isEmpty() && items.first()->property(kTitleProperty).toBool() ? items.first() : nullptr;
    if (!title) {
        title = new QAction(this);
        title->setSeparator(true);
        title->setProperty(kTitleProperty, true);
        insertAction(items.isEmpty() ? nullptr : items.first(), title);
    }
    title->setText(text);
}

void CTQMenu::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.size() == 1 && typed[0].isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QList<QAction*> items = actions();
        std::vector<std::string> texts;
        for (QAction* item : items)
            texts.push_back(item->isVisible() && item->isEnabled() ? item->text().toStdString() : std::string());
        const long result = MenuCharResult(texts, typed[0].toLatin1());
        if (result != 0) {
            // Chosen as Return on it would: a sub-menu opens, a command runs and the menus close.
            setActiveAction(items[static_cast<qsizetype>(result - 0x20000L)]);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QMenu::keyPressEvent(&enter);
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

unsigned CTQMenu::CommandOf(const QAction* action)
{
    return action && !action->menu() && !action->isSeparator() ? action->data().toUInt() : 0;
}

CTQMenu* ToTQMenu(QMenu* menu)
{
    if (!menu)
        return nullptr;
    if (auto* own = dynamic_cast<CTQMenu*>(menu))
        return own;
    throw CTQCastException();
}

// ---- The flat look ----------------------------------------------------------------------------

namespace {

constexpr int kIconWidth = 16;
constexpr int kIconHeight = 15;

// The flat look's colours: the text background B, the icon column C, the
// selection S, its frame F and the menu's own M.
struct MenuColours {
    QColor text, column, selection, frame, menu;
    COLORREF columnRef, selectionRef, menuRef;
};

MenuColours Colours()
{
    const COLORREF window = tqc::GetSysColor(COLOR_WINDOW);
    const COLORREF menu = tqc::GetSysColor(COLOR_BTNFACE);
    const COLORREF column = MixColour86(menu, window);
    const COLORREF selection = MixColour70(window, tqc::GetSysColor(COLOR_HIGHLIGHT));
    return {ToQColor(MixColour86(window, menu)), ToQColor(column), ToQColor(selection), Sys(COLOR_HIGHLIGHT),
            ToQColor(menu), column, selection, menu};
}

bool g_keyboardCues = false;
bool g_watching = false;

// Mnemonics underlined only once the keyboard is in use.
int MnemonicFlag(const QStyle& style, const QStyleOption* option, const QWidget* widget)
{
    return style.styleHint(QStyle::SH_UnderlineShortcut, option, widget) ? Qt::TextShowMnemonic
                                                                          : Qt::TextHideMnemonic;
}

void DrawCheck(QPainter& p, const QRect& box, bool radio, const QColor& colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6));
    p.setBrush(colour);
    const QPointF c = QRectF(box).center();
    if (radio) {
        p.drawEllipse(c, 2.5, 2.5);
    } else {
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({c + QPointF(-3.5, 0), c + QPointF(-1, 2.5), c + QPointF(3.5, -3)}));
    }
    p.restore();
}

}  // namespace

CTQMenuStyle::CTQMenuStyle() : QProxyStyle("Fusion") {}

bool CTQMenuStyle::KeyboardCuesShown() noexcept { return g_keyboardCues; }

void CTQMenuStyle::ShowKeyboardCues(bool shown)
{
    if (g_keyboardCues == shown)
        return;
    g_keyboardCues = shown;
    for (QWidget* widget : QApplication::allWidgets())
        if ((qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget)) && widget->isVisible())
            widget->update();
}

int CTQMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* data) const
{
    if (hint == SH_UnderlineShortcut)
        return g_keyboardCues ? 1 : 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
}

void CTQMenuStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // The keys and clicks of the whole program tell when the keyboard is in use.
    if (!g_watching && qobject_cast<QMenuBar*>(widget) && qApp) {
        qApp->installEventFilter(this);
        g_watching = true;
    }
}

bool CTQMenuStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt || qobject_cast<QMenu*>(watched) || qobject_cast<QMenuBar*>(watched))
            ShowKeyboardCues(true);
    } else if (event->type() == QEvent::MouseButtonPress && qobject_cast<QMenuBar*>(watched)) {
        ShowKeyboardCues(false);
    }
    return QProxyStyle::eventFilter(watched, event);
}

int CTQMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_SmallIconSize:
        return kIconWidth;
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 1;
    case PM_ToolBarIconSize:
        return kIconWidth;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize CTQMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const
{
    if (type != CT_MenuItem)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        if (item->text.isEmpty())
            return {3, 3};
        QFont title("Arial");
        title.setPixelSize(16);
        title.setBold(true);
        const QFontMetrics metrics(title);
        return {metrics.horizontalAdvance(item->text) + 8, metrics.height() + 2};
    }
    // The text with the tab as "nnn", the icon column and margins; at least 22 high.
    const QFontMetrics metrics(item->font);
    QString text = item->text;
    text.replace('\t', "nnn");
    const int height = std::max(kIconHeight + 7, metrics.height() + 4);
    return {height / 2 + kIconWidth + metrics.horizontalAdvance(text) + 6 + 24, height};
}

void CTQMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        const MenuColours c = Colours();
        if (element == PE_PanelMenu)
            painter->fillRect(option->rect, c.text);
        painter->setPen(Sys(COLOR_BTNSHADOW));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    }
    if (element == PE_PanelMenuBar) {
        painter->fillRect(option->rect, Colours().menu);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CTQMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const MenuColours c = Colours();
    if (element == CE_MenuBarEmptyArea) {
        painter->fillRect(option->rect, c.menu);
        return;
    }
    if (element == CE_MenuBarItem) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item)
            return QProxyStyle::drawControl(element, option, painter, widget);
        painter->fillRect(item->rect, c.menu);
        // A bar entry keeps 4 pixels at its right for the pressed shadow.
        const QRect frame = item->rect.adjusted(0, 1, -4, -1);
        const bool selected = item->state & State_Selected;
        const bool pressed = item->state & State_Sunken;
        if (selected && (item->state & State_Enabled)) {
            painter->fillRect(frame, pressed ? c.column : c.selection);
            painter->setPen(pressed ? ToQColor(DarkenColour(128, tqc::GetSysColor(COLOR_BTNFACE))) : c.frame);
            painter->drawRect(frame.adjusted(0, 0, -1, -1));
            if (pressed) {
                // The shadow in the entry's free 4-pixel strip, column right - k
                // (the entry's right edge exclusive): its first four rows in the
                // menu's colour, the next four graded, the rest darkened by 30 k.
                const QRect& r = item->rect;
                const int right = r.left() + r.width(), top = r.top(), bottom = r.top() + r.height();
                for (int k = 1; k <= 4; ++k) {
                    const int x = right - k;
                    painter->fillRect(QRect(x, top, 1, 4), ToQColor(c.menuRef));
                    for (int row = 0; row < 4; ++row)
                        painter->fillRect(QRect(x, top + 4 + row, 1, 1), ToQColor(DarkenColour(6 * k * (row + 1), c.menuRef)));
                    if (bottom > top + 8)
                        painter->fillRect(QRect(x, top + 8, 1, bottom - top - 8), ToQColor(DarkenColour(30 * k, c.menuRef)));
                }
            }
        }
        painter->setPen(item->state & State_Enabled ? Sys(COLOR_MENUTEXT) : Sys(COLOR_GRAYTEXT));
        painter->setFont(item->font);
        painter->drawText(frame, Qt::AlignCenter | MnemonicFlag(*this, option, widget) | Qt::TextSingleLine, item->text);
        return;
    }
    if (element != CE_MenuItem)
        return QProxyStyle::drawControl(element, option, painter, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item)
        return;
    const QRect r = item->rect;
    const QRect column(r.left(), r.top(), kIconWidth + 8, r.height());
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        if (!item->text.isEmpty()) {
            // A title item: caption colours, the text centred in the title font.
            painter->fillRect(r, Sys(COLOR_ACTIVECAPTION));
            painter->setPen(Sys(COLOR_BTNSHADOW));
            painter->drawLine(r.topLeft(), r.topRight());
            painter->drawLine(r.topLeft(), r.bottomLeft());
            painter->setPen(Sys(COLOR_BTNHIGHLIGHT));
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            painter->drawLine(r.topRight(), r.bottomRight());
            QFont title("Arial");
            title.setPixelSize(16);
            title.setBold(true);
            painter->setFont(title);
            painter->setPen(Sys(COLOR_CAPTIONTEXT));
            painter->drawText(r, Qt::AlignCenter, item->text);
            return;
        }
        painter->fillRect(column, c.column);
        painter->fillRect(r.adjusted(column.width(), 0, 0, 0), c.text);
        painter->setPen(Sys(COLOR_GRAYTEXT));
        const int y = r.top() + r.height() / 2;
        painter->drawLine(r.left() + kIconWidth + 12, y, r.right(), y);
        return;
    }
    const bool enabled = item->state & State_Enabled;
    const bool selected = (item->state & State_Selected) && enabled;
    painter->fillRect(column, c.column);
    painter->fillRect(r.adjusted(column.width(), 0, 0, 0), c.text);
    if (selected) {
        painter->fillRect(r, c.selection);
        painter->setPen(c.frame);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    const QRect box(r.left() + 1, r.top() + 1, kIconWidth + 6, r.height() - 2);
    if (checked) {
        // The check box: the selection or the icon column, each mixed with the highlight.
        const COLORREF highlight = tqc::GetSysColor(COLOR_HIGHLIGHT);
        painter->fillRect(box, ToQColor(MixColour86(selected ? c.selectionRef : c.columnRef, highlight)));
        painter->setPen(c.frame);
        painter->drawRect(box.adjusted(0, 0, -1, -1));
    }
    if (!item->icon.isNull()) {
        const QPoint at(r.left() + 3 + 3, r.top() + (r.height() - kIconHeight) / 2);
        const QPixmap picture = item->icon.pixmap(QSize(kIconWidth, kIconHeight), QIcon::Normal);
        if (!enabled) {
            painter->drawPixmap(at, Silhouette(picture, ToQColor(DarkenColour(70, MixColour86(tqc::GetSysColor(COLOR_BTNFACE), tqc::GetSysColor(COLOR_WINDOW))))));
        } else if (selected && !checked) {
            painter->drawPixmap(at + QPoint(1, 1), Silhouette(picture, ToQColor(ShadowColour(MixColour70(tqc::GetSysColor(COLOR_WINDOW), tqc::GetSysColor(COLOR_HIGHLIGHT))))));
            painter->drawPixmap(at - QPoint(1, 1), picture);
        } else {
            painter->drawPixmap(at, picture);
        }
    } else if (checked) {
        DrawCheck(*painter, box, item->checkType == QStyleOptionMenuItem::Exclusive,
                  enabled ? Sys(COLOR_MENUTEXT) : Sys(COLOR_GRAYTEXT));
    }
    // The text before the first tab at the left, the keys after the last tab at the right.
    const QRect textRect(r.left() + kIconWidth + 12, r.top(), r.width() - kIconWidth - 12 - 15, r.height());
    painter->setFont(item->font);
    painter->setPen(enabled ? Sys(COLOR_MENUTEXT) : Sys(COLOR_GRAYTEXT));
    const QString& text = item->text;
    const int first = text.indexOf('\t');
    const int last = text.lastIndexOf('\t');
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | MnemonicFlag(*this, option, widget) | Qt::TextSingleLine,
                      first < 0 ? text : text.left(first));
    if (last >= 0)
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text.mid(last + 1));
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption arrow(*item);
        arrow.rect = QRect(r.right() - 12, r.top() + r.height() / 2 - 4, 8, 8);
        QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
}

}  // namespace qev::editor
