#pragma once
// CTQColorPopupXP: the drop-down palette of the colour picker. A popup window of
// 40 colours in 8 columns, with a default entry above them and a more-colours
// entry below that opens the colour dialog. It follows the mouse and the
// keyboard and reports every change of the highlighted entry and the end of the
// choice to its owner. The object outlives its window (made by Open, destroyed
// by EndSelection), so its 16 custom colours last from one opening to the next.
#include <array>
#include <memory>

#include <QFont>
#include <QPointer>
#include <QWidget>

#include "common/base/export.h"
#include "common/text/tq_string.h"
#include "hosts/controls/logic/color_palette.h"

class QKeyEvent;
class QPainter;

// What the popup tells its owner (the picker that opened it).
class QEV_EXPORT ITQColorPopupOwner {
 public:
    // The window the popup belongs to.
    virtual QWidget* GetPopupParent() = 0;
    // TQCPN_SELCHANGE, TQCPN_SELENDOK, TQCPN_SELENDCANCEL, TQCPN_CLOSEUP with the colour.
    virtual void OnPopupNotification(unsigned code, COLORREF color) = 0;
    // The key that ended the choice (Tab, Return, Space or Escape; a Qt key code).
    virtual void OnPopupKey(int key) = 0;

 protected:
    ~ITQColorPopupOwner() = default;
};

class QEV_EXPORT CTQColorPopupXP {
 public:
    static constexpr int kCustomColorCount = 16;

    CTQColorPopupXP();
    virtual ~CTQColorPopupXP();
    CTQColorPopupXP(const CTQColorPopupXP&) = delete;
    CTQColorPopupXP& operator=(const CTQColorPopupXP&) = delete;

    void ShowDefaultEntry(bool show) noexcept;
    void ShowMoreColorsEntry(bool show) noexcept;

    // Opens the popup with its top-left corner at (x, y) in screen coordinates on
    // a colour. The entry texts and colour names come from the shared strings: a
    // missing one throws, and the popup stays closed.
    void Open(int x, int y, COLORREF color, ITQColorPopupOwner* owner);
    bool IsOpen() const noexcept { return !m_window.isNull() && !m_ended; }
    // The popup window while it is open (null otherwise).
    QWidget* GetWindow() const noexcept { return IsOpen() ? m_window.data() : nullptr; }

    // Lays the popup out at its window's position and moves it into the work area.
    void CalcLayout();
    // Highlights an entry and tells the owner (TQCPN_SELCHANGE).
    void SetCurrent(int index);
    // Ends the choice (TQCPN_SELENDOK or TQCPN_SELENDCANCEL): an OK on the
    // more-colours entry asks the colour dialog first (its Cancel cancels). Tells
    // the owner the result, closes the window, then tells TQCPN_CLOSEUP.
    void EndSelection(unsigned message);

    const tqc::CTQColorPaletteLayout& GetLayout() const noexcept { return m_layout; }
    const tqc::CTQColorPopupSelection& GetSelection() const noexcept { return m_selection; }

    // ---- The window's events ------------------------------------------------------
    void OnPaint(QPainter& painter);
    void OnMouseMove(QPoint point);
    void OnLeftButtonDown(QPoint point);
    void OnLeftButtonUp(QPoint point);
    // True when the popup took the key.
    bool OnKeyDown(const QKeyEvent& event);
    // The toolkit closes the window (a click beside it, another window's popup).
    void OnClosedByToolkit();
    void OnApplicationDeactivated();
    QString ToolTipAt(QPoint point, QRect& area) const;

 private:
    void LoadTexts();
    void DrawEntry(QPainter& painter, int index);
    // Runs the colour dialog on the initial colour with the custom colours; true
    // with its colour on OK.
    bool RunColorDialog(COLORREF& color);

    std::array<COLORREF, kCustomColorCount> m_customColors;
    tqc::CTQColorPaletteLayout m_layout;
    tqc::CTQColorPopupSelection m_selection;
    CTQString m_defaultText;
    CTQString m_moreColorsText;
    std::array<CTQString, tqc::kPaletteColorCount> m_names;
    QFont m_font;
    ITQColorPopupOwner* m_owner = nullptr;
    QPointer<QWidget> m_window;
    bool m_colorDialogOpen = false;
    bool m_flatMenus = true;
    COLORREF m_menu = 0;
    COLORREF m_highlight = 0;
    COLORREF m_selectionFill = 0;
    COLORREF m_highlightText = 0;
    COLORREF m_menuText = 0;
    COLORREF m_pickedFill = 0;
    bool m_buttonDown = false;
    bool m_ended = true;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
