#pragma once
// CTQBrowseEdit: a single-line edit with a small push button inside its frame,
// to the right of the text or, on request, to the left. Clicking the button, or
// Ctrl with the full stop, runs the edit's browse action between the
// notifications BEN_BEGINBROWSE and BEN_ENDBROWSE. It is the base of the file,
// font and accelerator edits. CTQFontEdit browses with a font dialog,
// CTQAccelEdit with CSetAccelDlg, a dialog that captures one key combination.
#include <QDialog>
#include <QString>

#include "common/files/accelerators.h"
#include "common/graphics/win32_graphics.h"
#include "hosts/controls/edit.h"
#include "hosts/controls/logic/browse_button.h"

class CTQPicture;
class CTQBrowseEdit;

// The notification header and the browse record the parent is told with.
struct NMHDR {
    QWidget* hwndFrom;
    int idFrom;
    UINT code;
};

inline constexpr UINT BEN_BEGINBROWSE = 1;
inline constexpr UINT BEN_ENDBROWSE = 2;
inline constexpr UINT BEN_DROPFILES = 3;

struct NMBROWSEEDIT {
    NMHDR hdr;
    CTQBrowseEdit* control;
    const CTQString* text;  // the proposed text, or null
};

class QEV_EXPORT CTQBrowseEdit : public CTQEdit {
    Q_OBJECT

 public:
    explicit CTQBrowseEdit(int autoDelete = 0, QWidget* parent = nullptr);
    ~CTQBrowseEdit() override;

    BOOL SetFlags(DWORD flags) override;
    // Pixels, -1 for 8/10 of the text height; the button's width before the call.
    int SetButtonWidth(int width);
    int GetButtonWidth() const noexcept;
    void SetButtonToolTipText(const QString& text) { m_buttonTip = text; }
    // The picture the button shows (not owned; null: three dots) and its drawing flags.
    void SetButtonPicture(CTQPicture* picture, int flags = 0);

    // The browse action with its notifications.
    void Browse();
    // The button in the edit's coordinates.
    QRect GetButtonRect() const;
    int GetButtonState() const noexcept { return m_tracker.GetState(); }

 signals:
    // A notification to the parent; a slot connected directly may set *result
    // (a nonzero answer to BEN_BEGINBROWSE stops the browse, to BEN_ENDBROWSE
    // and BEN_DROPFILES keeps the text from being set).
    void notify(const NMBROWSEEDIT& record, LRESULT* result);

 protected:
    // The browse action: nothing in the browse edit itself.
    virtual void OnBrowse();
    // Sends a notification (when there is a parent) and answers the reply.
    LRESULT Notify(UINT code, const CTQString* text);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

 private:
    void RecalcFrame();
    bool IsOnButton(const QPoint& point) const;
    bool IsButtonDisabled() const;
    void DrawButton(QPainter& painter) const;

    int m_buttonSide = -1;
    int m_buttonWidth = -1;
    CTQRect m_button{};
    QString m_buttonTip;
    CTQPicture* m_picture = nullptr;
    int m_pictureFlags = 0;
    tqc::BrowseButtonTracker m_tracker;
};

// The font edit: the text form of a font ("Arial; 10; Bold; "), a font record
// read back from it, and a font dialog of scalable fonts.
class QEV_EXPORT CTQFontEdit : public CTQBrowseEdit {
    Q_OBJECT

 public:
    explicit CTQFontEdit(int autoDelete = 0, QWidget* parent = nullptr);
    ~CTQFontEdit() override;

    // The record, read from the text first when the text changed.
    const LOGFONTA* GetFont();
    void SetFont(const LOGFONTA* font);

 protected:
    void OnBrowse() override;

 private:
    void ParseText();

    bool m_changed = false;
    LOGFONTA m_font{};
};

// The accelerator edit: the text form of a key combination ("Ctrl+Shift+F5").
struct TQACCELDATA {
    ACCEL accel;
    BYTE valid;  // 1 when the accelerator has a text form
};

class QEV_EXPORT CTQAccelEdit : public CTQBrowseEdit {
    Q_OBJECT

 public:
    explicit CTQAccelEdit(int autoDelete = 0, QWidget* parent = nullptr);
    ~CTQAccelEdit() override;

    const TQACCELDATA* GetAccel();
    void SetAccel(const ACCEL* accel);

 protected:
    void OnBrowse() override;

 private:
    void ParseText();

    bool m_changed = false;
    TQACCELDATA m_data{};
};

// The dialog that captures one key combination: every key but Shift, Ctrl and
// Alt alone ends it with that key (Escape and Enter too); only its Cancel
// button (control id 1012) cancels.
inline constexpr int IDC_ACCEL_CANCEL = 1012;

class QEV_EXPORT CSetAccelDlg : public QDialog {
    Q_OBJECT

 public:
    explicit CSetAccelDlg(QWidget* parent = nullptr);
    ~CSetAccelDlg() override;

    const ACCEL& GetAccel() const noexcept { return m_accel; }

 protected:
    bool event(QEvent* event) override;

 private:
    ACCEL m_accel{};
};

namespace tqc {

// A key of the toolkit with its modifiers as an accelerator (FVIRTKEY with the
// key's virtual key, FALT, FCONTROL, FSHIFT); false for the modifier keys alone
// and for keys without a virtual key. A shifted symbol (the "!" of Shift+1 on
// the US layout) is its key with FSHIFT.
QEV_EXPORT bool AccelFromKey(int key, Qt::KeyboardModifiers modifiers, ACCEL& accel);

// The default font of the font edit: 10-point Arial.
QEV_EXPORT LOGFONTA DefaultEditFont();
// A font record as the toolkit's font and back; the record's underline and
// strike-out bytes stay as they are (the font dialog offers neither).
QEV_EXPORT QFont ToQFont(const LOGFONTA& font);
QEV_EXPORT void TakeDialogFont(LOGFONTA& font, const QFont& chosen);

}  // namespace tqc
