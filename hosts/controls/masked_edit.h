#pragma once
// CTQMaskedEdit: a single-line edit whose text follows a mask of literals and
// input positions (dates, times, time spans), and which can show one of a list
// of special values instead. The mask engine decides what typing, deleting,
// cutting, pasting and assigning do; the widget routes every way text gets in
// (keys, its own context menu, the middle-button paste of the X11 selection,
// drops and input-method commits) through it. With an empty mask it is a plain
// CTQEdit. Losing the focus asks the parent through MEN_VALIDATE.
#include <QString>
#include <string>
#include <vector>

#include "hosts/controls/browse_edit.h"
#include "hosts/controls/logic/mask_engine.h"

inline constexpr UINT MEN_VALIDATE = 210;

struct NMMASKEDEDIT {
    NMHDR hdr;
    int accept;  // preset 1; 0 keeps the focus in the edit
    int check;   // preset 1; with it IsInputValid decides as well
    int caret;   // where the caret goes when the focus is kept
};

class QEV_EXPORT CTQMaskedEdit : public CTQEdit {
    Q_OBJECT

 public:
    // The separators come from the process locale at construction.
    explicit CTQMaskedEdit(const char* mask = nullptr, QWidget* parent = nullptr);
    ~CTQMaskedEdit() override;

    // Window style first and flag word last (the reverse of CTQEdit::Create).
    BOOL Create(DWORD style, const QRect& rect, QWidget* parent, int id, DWORD flags) override;

    void SetMask(const char* mask);
    // NUL, line feed, carriage return and DEL are refused (false).
    bool SetPromptChar(char prompt);
    void SetInsertMode(int insert) noexcept { m_engine.SetInsertMode(insert != 0); }
    int GetInsertMode() const noexcept { return m_engine.GetInsertMode() ? 1 : 0; }
    char GetTimeSeparator() const noexcept { return m_engine.GetSeparators().time; }
    void SetAutoAdvance(int advance) noexcept { m_autoAdvance = advance != 0; }
    void SetSpecialValues(const std::vector<std::string>& values) { m_engine.SetSpecialValues(values); }

    // 1 when every character taken was accepted; the text shows with the caret at 0.
    int SetInputText(const char* text, int keep = 0, int raw = 0);
    CTQString GetInputText() const;
    CTQString GetDisplayText() const;
    // Assigns the text as from outside: literals in their places are stripped,
    // a special value shown stays shown. Without a mask, the plain text.
    void SetWindowText(const QString& text);
    void Refresh(int caret);
    void SetCaret(int position);
    const tqc::MaskEngine& GetEngine() const noexcept { return m_engine; }

 signals:
    // The focus left the edit; a slot connected directly may clear accept.
    void validate(NMMASKEDEDIT* record);
    // The control itself changed its text (not sent while it applies an assignment).
    void changeNotified();

 protected:
    // Rejected input: a beep.
    virtual void OnInvalidInput();
    // Whether the text may be left.
    virtual BOOL IsInputValid();

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

 private:
    struct Selection {
        int start;
        int end;
    };
    Selection GetSel() const;
    void Apply(const tqc::MaskEditResult& result, int fallbackCaret);
    void TypeText(const QString& text);
    void Cut();
    void Clear();
    void PasteText(const QString& text, int at, int end);
    bool IsEmptyText() const;

    tqc::MaskEngine m_engine;
    bool m_autoAdvance = false;
    int m_refreshDepth = 0;
    bool m_notifyChange = true;
    bool m_clickedIntoEmpty = false;  // the focus came with a click on the empty edit
};
