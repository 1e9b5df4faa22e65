#pragma once
// The masked edit's engine: a fixed row of mask positions, each a literal the
// user cannot change or an input position taking one character of a class, and
// the rules by which typing, deleting, pasting and assigning a text change it.
// Toolkit-free: the widget passes its keys and clipboard commands here and
// shows GetDisplayText with the caret the engine answers.
//
// Mask characters: "#" digit, "A" letter or digit, "?" letter, ">" letter kept
// in upper case, "<" letter kept in lower case, "&" any character 32..126;
// "." "," ":" "/" the locale's decimal, thousands, time and date separators; a
// backslash makes the next character a literal; any other character is itself.
#include <string>
#include <vector>

#include "common/base/export.h"

namespace tqc {

// The four separators of the masks, read from the process locale.
struct MaskSeparators {
    char decimal = '.';
    char thousands = ',';
    char time = ':';
    char date = '/';
};

// RADIXCHAR and THOUSEP of the current LC_NUMERIC; the date and time separators
// are the first separators of D_FMT and T_FMT of LC_TIME (%T, %r and %R give
// ':', %D '/', %F '-'). A separator that is empty or not a one-byte character
// keeps its default.
QEV_EXPORT MaskSeparators ReadLocaleSeparators();
// The first separator of a strftime format; `fallback` when there is none.
QEV_EXPORT char FirstFormatSeparator(const char* format, char fallback) noexcept;

// One mask position: its kind (MaskKind) and the character it shows.
struct CTQME_MaskData {
    int kind = 11;
    char character = 0;
};

enum MaskKind : int {
    kMaskDecimal = 0,
    kMaskThousands = 1,
    kMaskTime = 2,
    kMaskDate = 3,
    kMaskDigit = 4,
    kMaskAlnum = 5,
    kMaskLetter = 6,
    kMaskUpper = 7,
    kMaskLower = 8,
    kMaskAny = 9,
    kMaskEscaped = 10,
    kMaskLiteral = 11,
};

// What a key or command did: the caret to place (through SetCaret, -1 keeps
// it), and whether the input was refused (the widget beeps).
struct MaskEditResult {
    int caret = -1;
    bool refused = false;
    bool handled = true;  // false: the widget's default handling runs
};

class QEV_EXPORT MaskEngine {
 public:
    explicit MaskEngine(const MaskSeparators& separators = {}) : m_separators(separators) {}

    // Builds the positions; an empty or null mask gives no mask (a plain edit).
    // A mask ending in a lone backslash adds nothing for it.
    void SetMask(const char* mask);
    bool HasMask() const noexcept { return !m_positions.empty(); }
    int GetCount() const noexcept { return static_cast<int>(m_positions.size()); }
    const std::vector<CTQME_MaskData>& GetPositions() const noexcept { return m_positions; }
    bool IsInputPos(int p) const noexcept;

    // NUL, LF, CR and DEL are refused (false); else the shown prompts change too.
    bool SetPromptChar(char prompt);
    char GetPromptChar() const noexcept { return m_prompt; }
    void SetInsertMode(bool insert) noexcept { m_insert = insert; }
    bool GetInsertMode() const noexcept { return m_insert; }
    const MaskSeparators& GetSeparators() const noexcept { return m_separators; }

    void SetSpecialValues(std::vector<std::string> values) { m_specials = std::move(values); }
    const std::string& GetSpecialText() const noexcept { return m_special; }
    void ClearSpecialText() noexcept { m_special.clear(); }

    // Whether position `kind` takes `c` (the prompt is always taken).
    bool Accepts(int kind, char c) const noexcept;

    // The characters of the input positions (or the special text shown).
    std::string GetInputText() const;
    // The characters of every position (or the special text shown).
    std::string GetDisplayText() const;
    // Every input position shows the prompt.
    bool IsEmpty() const noexcept;

    // The engine's primitives; each returns what its rule says.
    int SetInputText(const std::string& text, int keep, bool raw);
    int DeleteRange(int from, int to);
    int InsertChar(int p, char c);
    int OverwriteChar(int p, char c);
    int NextInputPos(int p) const noexcept;
    int PrevCaretPos(int p) const noexcept;
    std::string StripLiterals(const std::string& text) const;

    // The control's behaviour over the selection [s, e).
    MaskEditResult Type(int s, int e, char c);
    MaskEditResult Backspace(int s, int e);
    MaskEditResult DeleteKey(int s, int e);
    // Cut and Clear remove the input characters of the selection.
    MaskEditResult Clear(int s, int e);
    // `windowText` is the shown text with the pasted text put over the selection.
    MaskEditResult Paste(const std::string& windowText, int selectionStart);
    // An assignment from outside (a special value shown stays shown).
    void Assign(const std::string& text);

 private:
    char Shown(int kind, char c) const noexcept;

    std::vector<CTQME_MaskData> m_positions;
    MaskSeparators m_separators;
    bool m_insert = false;
    char m_prompt = ' ';
    std::vector<std::string> m_specials;
    std::string m_special;
};

}  // namespace tqc
