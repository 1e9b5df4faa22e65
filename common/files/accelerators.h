#pragma once
// Keyboard accelerators and their texts ("Ctrl+Shift+F5", "Alt+X", "Ctrl++").
//
// An accelerator is a flag byte, a key and a command. With FVIRTKEY the key is
// a virtual-key code (the library's key numbering, shared with the window
// layer), otherwise a character. CTQAccelTable owns a table of accelerators.
#include <cstdint>
#include <list>
#include <vector>

#include "common/base/win32.h"
#include "common/text/tq_string.h"
#include "common/threads/platform/win32_api.h"

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

// ---- Virtual-key codes ---------------------------------------------------------------
inline constexpr WORD VK_LBUTTON = 0x01;
inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_TAB = 0x09;
inline constexpr WORD VK_RETURN = 0x0D;
inline constexpr WORD VK_PAUSE = 0x13;
inline constexpr WORD VK_CAPITAL = 0x14;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_SPACE = 0x20;
inline constexpr WORD VK_PRIOR = 0x21;
inline constexpr WORD VK_NEXT = 0x22;
inline constexpr WORD VK_END = 0x23;
inline constexpr WORD VK_HOME = 0x24;
inline constexpr WORD VK_LEFT = 0x25;
inline constexpr WORD VK_UP = 0x26;
inline constexpr WORD VK_RIGHT = 0x27;
inline constexpr WORD VK_DOWN = 0x28;
inline constexpr WORD VK_SNAPSHOT = 0x2C;
inline constexpr WORD VK_INSERT = 0x2D;
inline constexpr WORD VK_DELETE = 0x2E;
inline constexpr WORD VK_LWIN = 0x5B;
inline constexpr WORD VK_RWIN = 0x5C;
inline constexpr WORD VK_APPS = 0x5D;
inline constexpr WORD VK_SLEEP = 0x5F;
inline constexpr WORD VK_NUMPAD0 = 0x60;  // ... VK_NUMPAD0 + 9
inline constexpr WORD VK_MULTIPLY = 0x6A;
inline constexpr WORD VK_ADD = 0x6B;
inline constexpr WORD VK_SEPARATOR = 0x6C;
inline constexpr WORD VK_SUBTRACT = 0x6D;
inline constexpr WORD VK_DECIMAL = 0x6E;
inline constexpr WORD VK_DIVIDE = 0x6F;
inline constexpr WORD VK_F1 = 0x70;  // ... VK_F1 + 23 (F24)
inline constexpr WORD VK_NUMLOCK = 0x90;
inline constexpr WORD VK_SCROLL = 0x91;
inline constexpr WORD VK_OEM_1 = 0xBA;       // ;
inline constexpr WORD VK_OEM_PLUS = 0xBB;    // =
inline constexpr WORD VK_OEM_COMMA = 0xBC;   // ,
inline constexpr WORD VK_OEM_MINUS = 0xBD;   // -
inline constexpr WORD VK_OEM_PERIOD = 0xBE;  // .
inline constexpr WORD VK_OEM_2 = 0xBF;       // /
inline constexpr WORD VK_OEM_3 = 0xC0;       // `
inline constexpr WORD VK_OEM_4 = 0xDB;       // [
inline constexpr WORD VK_OEM_5 = 0xDC;       // backslash
inline constexpr WORD VK_OEM_6 = 0xDD;       // ]
inline constexpr WORD VK_OEM_7 = 0xDE;       // '

namespace tqc {

// Modifiers "Ctrl", "Shift" and "Alt" (any case) joined by '+' with one key: a
// character, or a key name (VirtualKeyCode). A letter becomes its virtual key.
// The command is 0. A malformed text throws CTQLogicException.
ACCEL ParseAcceleratorText(const char* text);
// The text form; an unknown virtual key ends the text after the modifiers. A
// character key that is a letter is written in upper case: the text reads back
// as that letter's virtual key, whose text is the same.
CTQString FormatAcceleratorText(const ACCEL& accel);

// "0"-"9", "A"-"Z", or a name of the key table (any case); CTQLogicException otherwise.
WORD VirtualKeyCode(const char* name);
// The key's character or table name; CTQLogicException for a code without one.
CTQString VirtualKeyName(WORD code);

std::vector<ACCEL> AcceleratorListToArray(const std::list<ACCEL>& list);

}  // namespace tqc

// ---- Accelerator tables ------------------------------------------------------------------

struct TQAccelTableData;
using HACCEL = TQAccelTableData*;

// A new table holding a copy of the entries; null for no entries.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table) noexcept;
// Copies up to `count` entries into `entries`; with no buffer, the table's
// number of entries. Returns the number of entries copied (or held).
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) noexcept;
// When the message is a key message (win32_api.h) that an entry of the table
// stands for, sends WM_COMMAND (low word: the entry's command, high word: 1) to
// the window and returns true. A virtual-key entry needs WM_KEYDOWN or
// WM_SYSKEYDOWN of its key with exactly its modifiers; a character entry needs
// WM_CHAR or WM_SYSCHAR of its character with Alt as its FALT says (Shift and
// Ctrl already shaped the character). The first matching entry wins.
BOOL TranslateAccelerator(HWND window, HACCEL table, const MSG* message);

class CTQAccelTable {
 public:
    CTQAccelTable() noexcept = default;
    CTQAccelTable(const CTQAccelTable&) = delete;
    CTQAccelTable& operator=(const CTQAccelTable&) = delete;
    virtual ~CTQAccelTable();

    void Destroy() noexcept;
    void Attach(HACCEL table) noexcept;
    HACCEL Detach() noexcept;
    HACCEL GetHandle() const noexcept { return m_table; }

    int GetCount() const noexcept;
    // The entries, copied from the table on first use (null without a table).
    const ACCEL* GetEntries();

    bool Create(const ACCEL* entries, int count);
    bool CreateFromList(const std::list<ACCEL>& list);
    // A copy of another table, which stays as it is.
    bool CreateCopy(HACCEL table);
    bool Append(const ACCEL* entries, int count);
    bool AppendList(const std::list<ACCEL>& list);
    bool AppendTable(HACCEL table);
    // A new table, owned by the caller, with the entries of `table`.
    static HACCEL CopyHandle(HACCEL table);
    // TranslateAccelerator with the held table.
    bool Translate(HWND window, const MSG* message) const;

 private:
    HACCEL m_table = nullptr;
    std::vector<ACCEL> m_entries;  // the cache; empty until asked for
};
