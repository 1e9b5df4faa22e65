#pragma once
// CTQEdit: the library's single-line edit, configured by one flag word (border,
// transparency, visibility, enabled state, dropped files, tool tip) and two
// colours; the base of every edit of the controls. CTQComboBox: a combo box
// configured the same way, with a read-only mode, its own colours and
// type-ahead completion of its edit part from its own items.
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <memory>

#include "common/base/export.h"
#include "common/base/win32.h"
#include "hosts/controls/logic/auto_complete.h"
#include "hosts/controls/model/colors.h"

class CTQAutoComplete;

// Flag bits of CTQEdit.
inline constexpr DWORD TQEF_NOBORDER = 0x80000000;
inline constexpr DWORD TQEF_STATICEDGE = 0x40000000;
inline constexpr DWORD TQEF_MODALFRAME = 0x20000000;
inline constexpr DWORD TQEF_TRANSPARENT = 0x10000000;
inline constexpr DWORD TQEF_HIDDEN = 0x08000000;
inline constexpr DWORD TQEF_DISABLED = 0x04000000;
inline constexpr DWORD TQEF_ACCEPTFILES = 0x02000000;
inline constexpr DWORD TQEF_TOOLTIP = 0x01000000;

// A colour of -1: the system colour.
inline constexpr COLORREF TQE_SYSTEM_COLOR = 0xFFFFFFFF;

class QEV_EXPORT CTQEdit : public QLineEdit {
    Q_OBJECT

 public:
    // With autoDelete the edit deletes itself once it is closed.
    explicit CTQEdit(int autoDelete = 0, QWidget* parent = nullptr);
    ~CTQEdit() override;

    // Stores the flags, puts the edit into the parent at the rectangle with the
    // control id and applies the flags; FALSE when they are refused. The low
    // word of `style` is kept for the derived edits (the read-only bit ES_READONLY).
    virtual BOOL Create(DWORD flags, const QRect& rect, QWidget* parent, int id, DWORD style = 0);
    // Applies a flag word; TRUE.
    virtual BOOL SetFlags(DWORD flags);
    virtual DWORD GetFlags() const { return m_flags; }

    int GetDlgCtrlID() const noexcept { return m_id; }
    void SetDlgCtrlID(int id) noexcept { m_id = id; }
    // The text and background colours (TQE_SYSTEM_COLOR: the system's).
    void SetColors(COLORREF text, COLORREF background);
    COLORREF GetTextColor() const noexcept { return m_textColor; }
    COLORREF GetBkColor() const noexcept { return m_backColor; }
    void SetToolTipText(const QString& text);
    const QString& GetToolTipText() const noexcept { return m_toolTipText; }

 protected:
    void ApplyColors();

    DWORD m_flags = 0;
    int m_id = 0;
    COLORREF m_textColor = TQE_SYSTEM_COLOR;
    COLORREF m_backColor = TQE_SYSTEM_COLOR;
    QString m_toolTipText;
};

inline constexpr DWORD ES_READONLY = 0x0800;

// Option bits of CTQComboBox.
inline constexpr DWORD TQCBF_EDITABLE = 0x80000000;
inline constexpr DWORD TQCBF_AUTOCOMPLETE = 0x40000000;
inline constexpr DWORD TQCBF_TRANSPARENT = 0x20000000;
inline constexpr DWORD TQCBF_HIDDEN = 0x08000000;
inline constexpr DWORD TQCBF_DISABLED = 0x04000000;
inline constexpr DWORD TQCBF_READONLY = 0x02000000;

class QEV_EXPORT CTQComboBox : public QComboBox, public CTQAutoCompleteEnumerator {
    Q_OBJECT

 public:
    // The combo's edit part: an edit that tells the combo box of its focus loss.
    class CComboBoxEdit;

    explicit CTQComboBox(QWidget* parent = nullptr);
    ~CTQComboBox() override;

    // Editable or a drop-down list, with completion from the items, transparent,
    // hidden, disabled or read-only as the options say. TRUE.
    virtual BOOL Create(DWORD options, const QRect& rect, QWidget* parent, int id, DWORD style = 0);

    void SetItems(const std::list<CTQString>& items);
    CTQString GetItemText(int index) const;
    // The items whose prefix-stripped text begins with the stripped text (any
    // case), in item order; every item for an empty text.
    bool Enumerate(const char* text, std::list<CTQString>& proposals) override;

    void SetColors(COLORREF text, COLORREF background);
    BOOL IsReadOnly() const noexcept { return m_readOnly ? TRUE : FALSE; }
    CTQEdit* GetEditPart() const noexcept;
    CTQAutoComplete* GetAutoComplete() const noexcept { return m_autoComplete.get(); }

    void showPopup() override;

 protected:
    bool event(QEvent* event) override;

 private:
    void ApplyColors();

    COLORREF m_textColor = TQE_SYSTEM_COLOR;
    COLORREF m_backColor = TQE_SYSTEM_COLOR;
    DWORD m_options = 0;
    bool m_readOnly = false;
    int m_id = 0;
    std::unique_ptr<CTQAutoComplete> m_autoComplete;
};
