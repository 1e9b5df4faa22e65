#pragma once
// CTQColorPickerXP: a button that shows a colour and, when clicked (or on Down
// or F4), drops down its palette popup. It tells its parent, through the
// `notification` signal with its control id, of the drop-down, of every change
// of the highlighted colour, of the choice or the cancellation and of the
// close-up (TQCPN_*). It can look like a push button with a drop-down triangle
// or like a drop-down combo box (a colour box, the colour's name and a drop
// button). CTQInPlaceColorPickerXP is the variant a tree row creates in place:
// it hides itself and gives the focus back to its parent when the choice ends,
// and passes Tab, Return and Escape on to its parent.
#include <QAbstractButton>
#include <QFont>

#include "common/base/export.h"
#include "hosts/controls/color_popup.h"
#include "hosts/controls/logic/color_picker_state.h"

class QEV_EXPORT CTQColorPickerXP : public QAbstractButton, protected ITQColorPopupOwner {
    Q_OBJECT

 public:
    explicit CTQColorPickerXP(QWidget* parent = nullptr);
    ~CTQColorPickerXP() override;

    // A colour with TQ_COLOR_REPLACE_FLAG (CLR_DEFAULT among them) sets the default value.
    void SetColor(COLORREF color);
    // The effective colour: for the default value the default colour with TQ_COLOR_REPLACE_FLAG.
    COLORREF GetColor() const noexcept { return m_state.GetColor(); }
    // The value as set (CLR_DEFAULT for the default value).
    COLORREF GetValue() const noexcept { return m_state.GetValue(); }
    void SetDefaultColor(COLORREF color);
    COLORREF GetDefaultColor() const noexcept { return m_state.GetDefaultColor(); }
    void ShowDefaultEntry(BOOL show);
    void SetTrackSelection(BOOL track) { m_state.SetTrackSelection(track != FALSE); }
    void SetShowValuesWithNames(BOOL show);
    // With TRUE the control takes the height of its font's text + 8.
    void SetComboLook(BOOL combo);
    BOOL GetComboLook() const noexcept { return m_comboLook ? TRUE : FALSE; }
    int GetControlId() const noexcept { return m_controlId; }
    void SetControlId(int id) noexcept { m_controlId = id; }
    bool IsDropped() const noexcept { return m_state.IsDropped(); }
    CTQColorPopupXP& GetPopup() noexcept { return m_popup; }

    // Places the picker in a parent at a rectangle (made a visible child there,
    // or moved and shown), gives it the font (the default font when null) and the
    // focus, and drops the popup down.
    void ShowInPlace(const QRect& rect, QWidget* parent, int controlId, const QFont* font);
    // Drops the popup down under the picker and tells TQCPN_DROPDOWN.
    void DropDown();
    // Draws the combo look's content (or the push look's colour box) into another
    // control's cell; the text and background colours are OLE colours.
    void DrawValue(QPainter& painter, const QRect& rect, const QFont* font, OLE_COLOR textColor,
                   OLE_COLOR backgroundColor) const;

 signals:
    void notification(unsigned code, unsigned color, int controlId);

 protected:
    struct ItemState {
        bool selected = false;
        bool focused = false;
        bool disabled = false;
    };
    // Draws the picker into its paint buffer.
    virtual void DrawItem(QPainter& painter, const QRect& item, const ItemState& state);
    // The combo look's drop button, hot or not.
    virtual void DrawDropButton(QPainter& painter, const QRect& button, bool hot, const ItemState& state);
    // The choice ended (TQCPN_SELENDOK or TQCPN_SELENDCANCEL told).
    virtual void OnChoiceEnded() {}
    // A key that ended the choice in the popup.
    virtual void OnForwardedKey(int key) {}

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QSize sizeHint() const override;

    // ITQColorPopupOwner
    QWidget* GetPopupParent() override { return this; }
    void OnPopupNotification(unsigned code, COLORREF color) override;
    void OnPopupKey(int key) override;

    bool IsHot() const noexcept { return m_hot; }

 private:
    void Tell(unsigned code, COLORREF color);

    tqc::CTQColorPickerState m_state;
    bool m_hot = false;
    bool m_flatMenus = true;
    bool m_comboLook = false;
    int m_controlId = 0;
    CTQColorPopupXP m_popup;
};

class QEV_EXPORT CTQInPlaceColorPickerXP : public CTQColorPickerXP {
    Q_OBJECT

 public:
    explicit CTQInPlaceColorPickerXP(QWidget* parent = nullptr);

 protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void OnChoiceEnded() override;
    void OnForwardedKey(int key) override;

 private:
    void PassToParent(int key, Qt::KeyboardModifiers modifiers);
};
