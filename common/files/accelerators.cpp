#include "common/files/accelerators.h"

#include <strings.h>

#include <cstring>
#include <iterator>
#include <new>

#include "common/base/exceptions.h"
#include "common/text/ascii.h"

namespace {

struct KeyName {
    const char* name;
    WORD code;
};

// Searched in this order; the first entry of a code gives its name.
constexpr KeyName kKeyNames[] = {
    {"F1", VK_F1},           {"F2", VK_F1 + 1},        {"F3", VK_F1 + 2},        {"F4", VK_F1 + 3},
    {"F5", VK_F1 + 4},       {"F6", VK_F1 + 5},        {"F7", VK_F1 + 6},        {"F8", VK_F1 + 7},
    {"F9", VK_F1 + 8},       {"F10", VK_F1 + 9},       {"F11", VK_F1 + 10},      {"F12", VK_F1 + 11},
    {"F13", VK_F1 + 12},     {"F14", VK_F1 + 13},      {"F15", VK_F1 + 14},      {"F16", VK_F1 + 15},
    {"F17", VK_F1 + 16},     {"F18", VK_F1 + 17},      {"F19", VK_F1 + 18},      {"F20", VK_F1 + 19},
    {"F21", VK_F1 + 20},     {"F22", VK_F1 + 21},      {"F23", VK_F1 + 22},      {"F24", VK_F1 + 23},
    {"PgDown", VK_NEXT},     {"PgUp", VK_PRIOR},       {"Backspace", VK_BACK},   {"Tab", VK_TAB},
    {"Esc", VK_ESCAPE},      {"Enter", VK_RETURN},     {"Space", VK_SPACE},      {"Left", VK_LEFT},
    {"Right", VK_RIGHT},     {"Up", VK_UP},            {"Down", VK_DOWN},        {"Home", VK_HOME},
    {"End", VK_END},         {"Insert", VK_INSERT},    {"Delete", VK_DELETE},    {";", VK_OEM_1},
    {"=", VK_OEM_PLUS},      {",", VK_OEM_COMMA},      {"-", VK_OEM_MINUS},      {".", VK_OEM_PERIOD},
    {"/", VK_OEM_2},         {"`", VK_OEM_3},          {"NumLock", VK_NUMLOCK},  {"ScrollLock", VK_SCROLL},
    {"PrintScreen", VK_SNAPSHOT},
    {"NumPad 0", VK_NUMPAD0},     {"NumPad 1", VK_NUMPAD0 + 1}, {"NumPad 2", VK_NUMPAD0 + 2},
    {"NumPad 3", VK_NUMPAD0 + 3}, {"NumPad 4", VK_NUMPAD0 + 4}, {"NumPad 5", VK_NUMPAD0 + 5},
    {"NumPad 6", VK_NUMPAD0 + 6}, {"NumPad 7", VK_NUMPAD0 + 7}, {"NumPad 8", VK_NUMPAD0 + 8},
    {"NumPad 9", VK_NUMPAD0 + 9},
    {"NumPad Multiply", VK_MULTIPLY}, {"NumPad Add", VK_ADD},       {"NumPad Sep", VK_SEPARATOR},
    {"NumPad Subtract", VK_SUBTRACT}, {"NumPad Dot", VK_DECIMAL},   {"NumPad Divide", VK_DIVIDE},
    {"[", VK_OEM_4},         {"\\", VK_OEM_5},         {"]", VK_OEM_6},          {"'", VK_OEM_7},
    {"CapsLock", VK_CAPITAL}, {"Pause", VK_PAUSE},     {"Left Win", VK_LWIN},    {"Right Win", VK_RWIN},
    {"Apps", VK_APPS},       {"Sleep", VK_SLEEP},
};
static_assert(std::size(kKeyNames) == 75);

constexpr bool IsKeyCharacter(int c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

[[noreturn]] void ThrowMalformed()
{
    throw CTQLogicException();
}

// Reads one part of an accelerator text: a modifier (only before a '+') or the key.
void ReadPart(const CTQString& part, bool beforePlus, ACCEL& accel, bool& keySeen)
{
    if (beforePlus) {
        CTQString upper(part);
        upper.MakeUpper();
        const BYTE modifier = upper == "CTRL" ? FCONTROL : upper == "SHIFT" ? FSHIFT : upper == "ALT" ? FALT : 0;
        if (modifier) {
            if (accel.fVirt & modifier)
                ThrowMalformed();
            accel.fVirt |= modifier;
            return;
        }
    } else if (part.IsEmpty()) {
        return;  // a text ending in '+'
    }
    if (keySeen)
        ThrowMalformed();
    keySeen = true;
    if (part.IsEmpty()) {
        accel.key = '+';  // "Ctrl++"
    } else if (part.GetLength() == 1) {
        accel.key = static_cast<unsigned char>(part.GetAt(0));
    } else {
        accel.key = tqc::VirtualKeyCode(part);
        accel.fVirt |= FVIRTKEY;
    }
}

}  // namespace

namespace tqc {

WORD VirtualKeyCode(const char* name)
{
    if (name && name[0] && !name[1] && IsKeyCharacter(static_cast<unsigned char>(name[0])))
        return static_cast<unsigned char>(name[0]);
    for (const KeyName& entry : kKeyNames)
        if (name && ::strcasecmp(entry.name, name) == 0)
            return entry.code;
    ThrowMalformed();
}

CTQString VirtualKeyName(WORD code)
{
    if (IsKeyCharacter(code))
        return CTQString(static_cast<char>(code));
    for (const KeyName& entry : kKeyNames)
        if (entry.code == code)
            return CTQString(entry.name);
    ThrowMalformed();
}

ACCEL ParseAcceleratorText(const char* text)
{
    ACCEL accel{0, 0, 0};
    bool keySeen = false;
    CTQString rest(text);
    while (rest.Find('+') >= 0) {
        CTQString token;
        CTQString tail;
        CTQString::SplitAt(rest, token, tail, '+');
        ReadPart(token, true, accel, keySeen);
        rest = tail;
    }
    ReadPart(rest, false, accel, keySeen);
    if (!(accel.fVirt & FVIRTKEY) && accel.key < 0x80 && ascii::IsAlpha(static_cast<char>(accel.key))) {
        accel.fVirt |= FVIRTKEY;
        accel.key = static_cast<WORD>(ascii::ToUpper(static_cast<char>(accel.key)));
    }
    return accel;
}

CTQString FormatAcceleratorText(const ACCEL& accel)
{
    CTQString text;
    if (accel.fVirt == 0 && accel.key == 0)
        return text;
    for (const auto& [flag, name] : {std::pair{FCONTROL, "Ctrl"}, std::pair{FSHIFT, "Shift"}, std::pair{FALT, "Alt"}}) {
        if (!(accel.fVirt & flag))
            continue;
        if (!text.IsEmpty())
            text.Append('+');
        text.Append(name);
    }
    if (!text.IsEmpty())
        text.Append('+');
    if (accel.fVirt & FVIRTKEY) {
        try {
            text.Append(VirtualKeyName(accel.key));
        } catch (const CTQLogicException&) {
            // an unknown key: the modifiers alone
        }
    } else if (accel.key != 0) {
        // A letter reads back as the letter's virtual key: written as that key is.
        const char key = static_cast<char>(accel.key & 0xFF);
        text.Append(ascii::IsAlpha(key) ? ascii::ToUpper(key) : key);
    }
    return text;
}

std::vector<ACCEL> AcceleratorListToArray(const std::list<ACCEL>& list)
{
    return std::vector<ACCEL>(list.begin(), list.end());
}

}  // namespace tqc

// ---- Accelerator tables -----------------------------------------------------------------

struct TQAccelTableData {
    std::vector<ACCEL> entries;
};

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return new TQAccelTableData{std::vector<ACCEL>(entries, entries + count)};
}

BOOL DestroyAcceleratorTable(HACCEL table) noexcept
{
    delete table;
    return table != nullptr;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) noexcept
{
    if (!table)
        return 0;
    const int held = static_cast<int>(table->entries.size());
    if (!entries)
        return held;
    const int copied = count < held ? (count > 0 ? count : 0) : held;
    std::memcpy(entries, table->entries.data(), static_cast<std::size_t>(copied) * sizeof(ACCEL));
    return copied;
}

namespace {

bool StandsFor(const ACCEL& entry, const MSG& message)
{
    const bool alt = (message.lParam & KEY_MESSAGE_ALT) != 0 || message.message == WM_SYSKEYDOWN ||
                     message.message == WM_SYSCHAR;
    const bool held[] = {(message.lParam & MK_SHIFT) != 0, (message.lParam & MK_CONTROL) != 0, alt};
    const BYTE flags[] = {FSHIFT, FCONTROL, FALT};
    if (entry.fVirt & FVIRTKEY) {
        if ((message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) || message.wParam != entry.key)
            return false;
        for (int i = 0; i < 3; ++i)
            if (held[i] != ((entry.fVirt & flags[i]) != 0))
                return false;
        return true;
    }
    return (message.message == WM_CHAR || message.message == WM_SYSCHAR) && message.wParam == entry.key &&
           alt == ((entry.fVirt & FALT) != 0);
}

// A copy of the entries of a table, which stays as it is.
std::vector<ACCEL> EntriesOf(HACCEL table)
{
    std::vector<ACCEL> entries(static_cast<std::size_t>(CopyAcceleratorTable(table, nullptr, 0)));
    CopyAcceleratorTable(table, entries.data(), static_cast<int>(entries.size()));
    return entries;
}

}  // namespace

BOOL TranslateAccelerator(HWND window, HACCEL table, const MSG* message)
{
    if (!window || !table || !message)
        return FALSE;
    for (const ACCEL& entry : table->entries)
        if (StandsFor(entry, *message)) {
            SendMessage(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
            return TRUE;
        }
    return FALSE;
}

CTQAccelTable::~CTQAccelTable()
{
    Destroy();
}

void CTQAccelTable::Destroy() noexcept
{
    if (m_table) {
        DestroyAcceleratorTable(m_table);
        m_table = nullptr;
    }
    m_entries.clear();
}

void CTQAccelTable::Attach(HACCEL table) noexcept
{
    Destroy();
    m_table = table;
}

HACCEL CTQAccelTable::Detach() noexcept
{
    HACCEL table = m_table;
    m_table = nullptr;
    m_entries.clear();
    return table;
}

int CTQAccelTable::GetCount() const noexcept
{
    return CopyAcceleratorTable(m_table, nullptr, 0);
}

const ACCEL* CTQAccelTable::GetEntries()
{
    if (!m_table)
        return nullptr;
    if (m_entries.empty())
        m_entries = EntriesOf(m_table);
    return m_entries.data();
}

bool CTQAccelTable::Create(const ACCEL* entries, int count)
{
    Destroy();
    m_table = CreateAcceleratorTable(entries, count);
    return m_table != nullptr;
}

bool CTQAccelTable::CreateFromList(const std::list<ACCEL>& list)
{
    const std::vector<ACCEL> entries = tqc::AcceleratorListToArray(list);
    return Create(entries.data(), static_cast<int>(entries.size()));
}

bool CTQAccelTable::CreateCopy(HACCEL table)
{
    const std::vector<ACCEL> entries = EntriesOf(table);
    return Create(entries.data(), static_cast<int>(entries.size()));
}

bool CTQAccelTable::Append(const ACCEL* entries, int count)
{
    std::vector<ACCEL> joined = EntriesOf(m_table);
    if (entries && count > 0)
        joined.insert(joined.end(), entries, entries + count);
    Destroy();
    return Create(joined.data(), static_cast<int>(joined.size()));
}

bool CTQAccelTable::AppendList(const std::list<ACCEL>& list)
{
    const std::vector<ACCEL> entries = tqc::AcceleratorListToArray(list);
    return Append(entries.data(), static_cast<int>(entries.size()));
}

bool CTQAccelTable::AppendTable(HACCEL table)
{
    const std::vector<ACCEL> entries = EntriesOf(table);
    return Append(entries.data(), static_cast<int>(entries.size()));
}

HACCEL CTQAccelTable::CopyHandle(HACCEL table)
{
    CTQAccelTable copy;
    copy.CreateCopy(table);
    return copy.Detach();
}

bool CTQAccelTable::Translate(HWND window, const MSG* message) const
{
    return TranslateAccelerator(window, m_table, message) != FALSE;
}
