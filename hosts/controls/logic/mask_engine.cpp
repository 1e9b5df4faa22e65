#include "hosts/controls/logic/mask_engine.h"

#include <langinfo.h>

#include <algorithm>
#include <cstring>

namespace tqc {

namespace {

// A separator string's first character, when it is a one-byte one.
char FirstByteOr(const char* text, char fallback) noexcept
{
    if (text == nullptr || text[0] == '\0' || static_cast<unsigned char>(text[0]) >= 0x80)
        return fallback;
    return text[0];
}

bool IsAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

char FirstFormatSeparator(const char* format, char fallback) noexcept
{
    if (format == nullptr)
        return fallback;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p == '%') {
            ++p;
            while (*p != '\0' && std::strchr("EO-_0^#", *p) != nullptr)
                ++p;
            switch (*p) {
            case '\0': return fallback;
            case 'T':
            case 'r':
            case 'R': return ':';
            case 'D': return '/';
            case 'F': return '-';
            default: continue;
            }
        }
        if (*p != ' ' && static_cast<unsigned char>(*p) < 0x80)
            return *p;
    }
    return fallback;
}

MaskSeparators ReadLocaleSeparators()
{
    MaskSeparators separators;
    separators.decimal = FirstByteOr(nl_langinfo(RADIXCHAR), separators.decimal);
    separators.thousands = FirstByteOr(nl_langinfo(THOUSEP), separators.thousands);
    separators.date = FirstFormatSeparator(nl_langinfo(D_FMT), separators.date);
    separators.time = FirstFormatSeparator(nl_langinfo(T_FMT), separators.time);
    return separators;
}

void MaskEngine::SetMask(const char* mask)
{
    m_positions.clear();
    for (const char* p = mask; p != nullptr && *p != '\0'; ++p) {
        CTQME_MaskData data;
        switch (*p) {
        case '.': data = {kMaskDecimal, m_separators.decimal}; break;
        case ',': data = {kMaskThousands, m_separators.thousands}; break;
        case ':': data = {kMaskTime, m_separators.time}; break;
        case '/': data = {kMaskDate, m_separators.date}; break;
        case '#': data = {kMaskDigit, m_prompt}; break;
        case 'A': data = {kMaskAlnum, m_prompt}; break;
        case '?': data = {kMaskLetter, m_prompt}; break;
        case '>': data = {kMaskUpper, m_prompt}; break;
        case '<': data = {kMaskLower, m_prompt}; break;
        case '&': data = {kMaskAny, m_prompt}; break;
        case '\\':
            if (p[1] == '\0')
                return;
            ++p;
            data = {kMaskEscaped, *p};
            break;
        default: data = {kMaskLiteral, *p}; break;
        }
        m_positions.push_back(data);
    }
}

bool MaskEngine::IsInputPos(int p) const noexcept
{
    return p >= 0 && p < GetCount() && m_positions[p].kind >= kMaskDigit && m_positions[p].kind <= kMaskAny;
}

bool MaskEngine::SetPromptChar(char prompt)
{
    if (prompt == 0 || prompt == 10 || prompt == 13 || prompt == 127)
        return false;
    for (int p = 0; p < GetCount(); ++p)
        if (IsInputPos(p) && m_positions[p].character == m_prompt)
            m_positions[p].character = prompt;
    m_prompt = prompt;
    return true;
}

bool MaskEngine::Accepts(int kind, char c) const noexcept
{
    if (c == m_prompt)
        return true;
    switch (kind) {
    case kMaskDigit: return IsAsciiDigit(c);
    case kMaskAlnum: return IsAsciiDigit(c) || IsAsciiLetter(c);
    case kMaskLetter:
    case kMaskUpper:
    case kMaskLower: return IsAsciiLetter(c);
    case kMaskAny: return c >= 32 && c <= 126;
    default: return false;
    }
}

char MaskEngine::Shown(int kind, char c) const noexcept
{
    if (c == m_prompt)
        return c;
    if (kind == kMaskUpper && c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (kind == kMaskLower && c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c;
}

std::string MaskEngine::GetInputText() const
{
    if (!m_special.empty())
        return m_special;
    std::string text;
    for (int p = 0; p < GetCount(); ++p)
        if (IsInputPos(p))
            text += m_positions[p].character;
    return text;
}

std::string MaskEngine::GetDisplayText() const
{
    if (!m_special.empty())
        return m_special;
    std::string text;
    for (const CTQME_MaskData& data : m_positions)
        text += data.character;
    return text;
}

bool MaskEngine::IsEmpty() const noexcept
{
    for (int p = 0; p < GetCount(); ++p)
        if (IsInputPos(p) && m_positions[p].character != m_prompt)
            return false;
    return true;
}

int MaskEngine::SetInputText(const std::string& text, int keep, bool raw)
{
    m_special.clear();
    if (std::find(m_specials.begin(), m_specials.end(), text) != m_specials.end()) {
        m_special = text;
        return 1;
    }
    std::string source = GetInputText().substr(0, static_cast<std::size_t>(std::max(keep, 0)));
    for (char c : text)
        if (raw || c != m_prompt)
            source += c;
    int result = 1;
    std::size_t cursor = 0;
    for (int p = 0; p < GetCount(); ++p) {
        if (!IsInputPos(p))
            continue;
        CTQME_MaskData& data = m_positions[p];
        data.character = m_prompt;
        while (cursor < source.size()) {
            const char c = source[cursor++];
            if (Accepts(data.kind, c)) {
                data.character = Shown(data.kind, c);
                break;
            }
            result = 0;
        }
    }
    return result;
}

int MaskEngine::DeleteRange(int from, int to)
{
    std::string kept;
    int count = 0;
    for (int p = 0; p < GetCount(); ++p) {
        if (!IsInputPos(p))
            continue;
        if (p < from || p >= to)
            kept += m_positions[p].character;
        else
            ++count;
    }
    SetInputText(kept, 0, true);
    return count;
}

int MaskEngine::InsertChar(int p, char c)
{
    const std::string remembered = GetInputText();
    std::string text;
    int receiver = -1;
    for (int q = 0; q < GetCount(); ++q) {
        if (!IsInputPos(q))
            continue;
        if (receiver < 0 && q >= p) {
            receiver = q;
            text += c;
        }
        text += m_positions[q].character;
    }
    if (receiver < 0)
        text += c;
    if (SetInputText(text, 0, true) == 0) {
        SetInputText(remembered, 0, true);
        return -1;
    }
    return receiver;
}

int MaskEngine::OverwriteChar(int p, char c)
{
    if (p < 0 || p >= GetCount() || !IsInputPos(p))
        return p;
    CTQME_MaskData& data = m_positions[p];
    if (!Accepts(data.kind, c))
        return -1;
    data.character = Shown(data.kind, c);
    return p;
}

int MaskEngine::NextInputPos(int p) const noexcept
{
    for (int q = std::max(p, 0); q < GetCount(); ++q)
        if (IsInputPos(q))
            return q;
    return GetCount();
}

int MaskEngine::PrevCaretPos(int p) const noexcept
{
    const int start = std::max(p, 0);
    for (int q = start; q >= 0; --q)
        if (IsInputPos(q))
            return q == start ? q : q + 1;
    return NextInputPos(p);
}

std::string MaskEngine::StripLiterals(const std::string& text) const
{
    std::string result = text;
    const int length = static_cast<int>(text.size());
    int stripped = 0;
    int p = 0;
    while (p < GetCount() && p < length) {
        if (IsInputPos(p)) {
            ++p;
            continue;
        }
        const int runStart = p;
        while (p < GetCount() && !IsInputPos(p))
            ++p;
        if (p >= GetCount())
            break;  // a run at the end stays
        std::string run;
        for (int q = runStart; q < p; ++q)
            run += m_positions[q].character;
        const std::size_t at = static_cast<std::size_t>(runStart - stripped);
        if (at <= result.size() && result.compare(at, run.size(), run) == 0) {
            result.erase(at, run.size());
            stripped += static_cast<int>(run.size());
        }
    }
    return result;
}

MaskEditResult MaskEngine::Type(int s, int e, char c)
{
    if (static_cast<unsigned char>(c) < 32 && c != '\b')
        return {-1, false, false};
    if (c == '\b')
        return Backspace(s, e);
    m_special.clear();
    if (s == e) {
        if (!IsInputPos(s))
            return {NextInputPos(s), true};
        const int receiver = m_insert ? InsertChar(s, c) : OverwriteChar(s, c);
        if (receiver < 0)
            return {s, true};
        return {receiver + 1, false};
    }
    if (DeleteRange(s, e) == 0)
        return {s, true};
    const int receiver = InsertChar(s, c);
    if (receiver < 0)
        return {s, true};
    return {receiver + 1, false};
}

MaskEditResult MaskEngine::Backspace(int s, int e)
{
    // Deletes the input position before the caret, or the selection; where that
    // holds only literals the window steps back until an input position is in it.
    int from = s - 1;
    int to = s;
    if (s == e) {
        if (s <= 0)
            return {-1, false};
    } else {
        if (DeleteRange(s, e) > 0 || s == 0)
            return {s, false};
        to = e;
    }
    while (DeleteRange(from, to) == 0 && from > 0) {
        --from;
        --to;
    }
    return {from, false};
}

MaskEditResult MaskEngine::DeleteKey(int s, int e)
{
    int from = s;
    int to = s == e ? s + 1 : e;
    while (DeleteRange(from, to) == 0 && to < GetCount()) {
        ++from;
        ++to;
    }
    return {from, false};
}

MaskEditResult MaskEngine::Clear(int s, int e)
{
    DeleteRange(s, e);
    return {s, false};
}

MaskEditResult MaskEngine::Paste(const std::string& windowText, int selectionStart)
{
    SetInputText(windowText, 0, false);
    int caret = GetCount();
    for (int p = std::max(selectionStart, 0); p < GetCount(); ++p)
        if (IsInputPos(p) && m_positions[p].character == m_prompt) {
            caret = p;
            break;
        }
    return {caret, false};
}

void MaskEngine::Assign(const std::string& text)
{
    std::string assigned;
    if (!m_special.empty())
        assigned = m_special;
    else if (std::find(m_specials.begin(), m_specials.end(), text) != m_specials.end())
        assigned = text;
    else
        assigned = StripLiterals(text);
    SetInputText(assigned, 0, true);
}

}  // namespace tqc
