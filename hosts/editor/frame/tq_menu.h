#pragma once
// The editor's menus on the toolkit: CTQMenu builds a QMenu tree from a menu
// template, with the accelerator keys in each item's text (the menus' own key
// order), the command ids as the items' data and the toolbars' pictures as
// icons; CTQMenuStyle paints menus, the menu bar and the toolbars in the flat
// look (icon column, selection fill and frame, title items in caption colours).
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QProxyStyle>
#include <functional>
#include <vector>

#include "hosts/controls/shared_resources.h"
#include "hosts/editor/frame/model/menu_model.h"

namespace qev::editor {

// The frame library's resource module: the toolbars' picture strips and icons.
tqc::ModuleHandle FrameResourceModule();
// Registers the frame's pictures for the controls' loaders (done once; again is harmless).
void RegisterFrameResources();

// The picture strip of a toolbar resource, its key colour transparent; null when missing.
QImage ToolbarStrip(unsigned toolbarId);
// Image `index` of a toolbar's strip, with its greyed copy as the disabled picture.
QIcon ToolbarImage(unsigned toolbarId, int index);
// An icon resource of the frame (128 the program, 129 a patch document).
QIcon FrameIcon(unsigned id);

// What runs a command chosen in a menu.
using CommandSink = std::function<void(unsigned id)>;

class CTQMenu : public QMenu {
 public:
    explicit CTQMenu(QWidget* parent = nullptr);
    CTQMenu(const QString& title, QWidget* parent);
    // The items of the template: texts with the keys of the table (null: none),
    // pictures of the map (null: none); the sink runs the chosen command.
    void LoadMenu(const MenuTemplate& items, const std::vector<ACCEL>* table, const CTQMenuIconMap* icons,
                  const CommandSink& sink);
    // The item of the command in this menu or its sub-menus (depth first); null for none.
    QAction* FindCommand(unsigned id) const;
    // The sub-menu whose text is exactly `text`; null for none.
    CTQMenu* FindSubMenuByText(const QString& text) const;
    // Inserts items before `before` (null: at the end).
    void InsertItems(QAction* before, const MenuTemplate& items, const std::vector<ACCEL>* table,
                     const CTQMenuIconMap* icons, const CommandSink& sink);
    // A title item at the top (a section drawn in the caption colours).
    void SetTitle(const QString& text);
    // The command id an item stands for, 0 for none.
    static unsigned CommandOf(const QAction* action);

 protected:
    // A typed character chooses the first item, in position order, whose
    // mnemonic it is (case ignored); other keys as the toolkit's menus.
    void keyPressEvent(QKeyEvent* event) override;
};

// The menu as a CTQMenu: null for null; CTQCastException for any other menu.
CTQMenu* ToTQMenu(QMenu* menu);

// The flat look of the menus, the menu bar and the toolbars.
class CTQMenuStyle : public QProxyStyle {
 public:
    CTQMenuStyle();
    // Underlines of the menus' mnemonics are hidden until the keyboard is
    // used on them (Alt, or a key in a menu or the menu bar) and hidden again
    // when a menu bar is clicked; the menus and bars are drawn again when
    // that changes.
    static bool KeyboardCuesShown() noexcept;
    static void ShowKeyboardCues(bool shown);
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

// The colour as the toolkit's.
QColor ToQColor(COLORREF colour);

}  // namespace qev::editor
