#pragma once
// CTQButton: an owner-drawn push button or check box with a flat look that lights
// up under the mouse, six colours, an icon beside its caption (with a greyed
// variant made from it), a tool tip, and a check-box mode in which it stays
// pressed while checked. Double clicks count as clicks, so fast clicks all count.
#include <QImage>
#include <QPushButton>
#include <QString>

#include "common/base/export.h"
#include "common/base/win32.h"
#include "hosts/controls/logic/button_look.h"

// Button styles (the low four bits of a button's style).
inline constexpr UINT BS_PUSHBUTTON = 0x0;
inline constexpr UINT BS_DEFPUSHBUTTON = 0x1;
inline constexpr UINT BS_CHECKBOX = 0x2;
inline constexpr UINT BS_AUTOCHECKBOX = 0x3;
inline constexpr UINT BS_TYPEMASK = 0xF;

// SetIcon's out icon: none, or a grey copy of the in icon.
inline constexpr int TQBTN_NO_OUT_ICON = 0;
inline constexpr int TQBTN_GREY_OUT_ICON = -2;

class QEV_EXPORT CTQButton : public QPushButton {
    Q_OBJECT

 public:
    explicit CTQButton(QWidget* parent = nullptr);
    CTQButton(const QString& caption, QWidget* parent = nullptr);
    ~CTQButton() override;

    // The button's type from a button style: bit 1 makes a check box, the default
    // push style makes the default button (then counted as a push button).
    void SetButtonStyle(UINT style);
    UINT GetButtonType() const noexcept { return m_type; }

    void SetFlat(BOOL flat, BOOL repaint = TRUE);
    BOOL IsFlatLook() const noexcept { return m_look.IsFlat() ? TRUE : FALSE; }
    // 0, or 3 for an index above 5 (nothing changes).
    int SetColour(int index, COLORREF colour, BOOL repaint = TRUE);
    COLORREF GetColour(int index) const noexcept { return m_look.GetColor(index); }
    void SetDefaultColours(BOOL repaint = TRUE);
    // Style 0 offsets a pressed caption and icon by (1, 1), style 1 by (0, 2); 0,
    // or 6 for another style (nothing changes).
    int SetPressedOffset(int style, BOOL repaint = TRUE);
    void SetDrawBorder(BOOL draw, BOOL repaint = TRUE);
    void SetDrawFlatFocus(BOOL draw, BOOL repaint = TRUE);
    // Light up under the mouse also while the application is inactive (the default).
    void SetAlwaysTrack(BOOL always) noexcept { m_look.SetAlwaysTrack(always != FALSE); }

    // Only in check-box mode.
    void SetCheck(BOOL checked, BOOL repaint = TRUE);
    BOOL GetCheck() const noexcept { return isChecked() ? TRUE : FALSE; }

    // The icons "#id" of the current resource module (type "ICON"); the out icon
    // id TQBTN_NO_OUT_ICON for none, TQBTN_GREY_OUT_ICON for a grey copy of the
    // in icon. 1 when an icon cannot be read (every icon is then dropped), else 0.
    int SetIcon(int inIconId, int outIconId = TQBTN_NO_OUT_ICON);
    // The icons themselves; with greyOutIcon the out icon is a grey copy of the in icon.
    int SetIcon(const QImage& inIcon, const QImage& outIcon = QImage(), bool greyOutIcon = false);

    // The string `id` of the current resource module (nothing for an empty text).
    void SetTooltipText(unsigned stringId, BOOL activate = TRUE);
    void SetTooltipText(const QString& text, BOOL activate = TRUE);
    // Only once the tool tip has a text.
    void ActivateTooltip(BOOL activate = TRUE);

    bool IsHot() const noexcept { return m_look.IsHot(); }

 protected:
    struct Colours {
        COLORREF background;
        COLORREF text;
    };
    virtual void DrawBackground(QPainter& painter, const QRect& rect, COLORREF colour);
    virtual void DrawBorder(QPainter& painter, const QRect& rect, bool pressed);
    virtual void DrawIcon(QPainter& painter, bool hasCaption, const QRect& item, const QRect& icon, bool pressed,
                          bool disabled, bool outIcon);
    virtual void DrawCaption(QPainter& painter, const QString& text, const QRect& item, const QRect& caption,
                             bool pressed, bool disabled, COLORREF textColour);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

 private:
    void LeaveHot();
    void Repaint(BOOL repaint);

    tqc::CTQButtonLook m_look;
    UINT m_type = BS_PUSHBUTTON;
    QImage m_inIcon;
    QImage m_outIcon;
    QString m_tooltip;
    bool m_tooltipActive = false;
};
