#include "hosts/controls/logic/auto_complete.h"

#include <algorithm>
#include <cstring>

namespace tqc {

namespace {

char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int CompareNoCase(const char* a, const char* b) noexcept
{
    for (;; ++a, ++b) {
        const int ca = static_cast<unsigned char>(Lower(*a));
        const int cb = static_cast<unsigned char>(Lower(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

bool StartsWithNoCase(const char* text, const char* prefix) noexcept
{
    for (; *prefix != '\0'; ++text, ++prefix)
        if (*text == '\0' || Lower(*text) != Lower(*prefix))
            return false;
    return true;
}

AutoCompleteView::~AutoCompleteView() = default;

}  // namespace tqc

CTQAutoCompleteEnumerator::~CTQAutoCompleteEnumerator() = default;

void CTQAutoCompleteEnumerator::StripPrefix(CTQString& text) const
{
    if (!m_stripPrefixes)
        return;
    for (const CTQString& prefix : m_prefixes) {
        const int length = prefix.GetLength();
        if (tqc::StartsWithNoCase(text, prefix)) {
            text = text.Mid(length);
            return;
        }
    }
}

bool CTQAutoCompleteEnumerator::Begins(const CTQString& candidate, const CTQString& strippedText) const
{
    CTQString stripped(candidate);
    StripPrefix(stripped);
    return tqc::StartsWithNoCase(stripped, strippedText);
}

CTQAutoCompleteEnumerator_StringList::~CTQAutoCompleteEnumerator_StringList() = default;

void CTQAutoCompleteEnumerator_StringList::SetStrings(const std::list<CTQString>& strings)
{
    m_strings = strings;
    m_strings.sort([](const CTQString& a, const CTQString& b) { return tqc::CompareNoCase(a, b) < 0; });
}

bool CTQAutoCompleteEnumerator_StringList::Enumerate(const char* text, std::list<CTQString>& proposals)
{
    return Match(text, m_strings, proposals);
}

namespace tqc {

void AutoCompleteLogic::Attach(CTQAutoCompleteEnumerator* enumerator, unsigned options)
{
    m_enumerator = enumerator;
    m_options = options;
    m_enabled = options != 0;
    m_typed = m_view.EditText();
    m_candidates = false;
    m_backspace = false;
    m_entries.clear();
    m_selection = -1;
}

void AutoCompleteLogic::Detach()
{
    m_view.HideList(false);
    m_enumerator = nullptr;
    m_options = 0;
    m_enabled = false;
    m_typed.clear();
    m_candidates = false;
    m_backspace = false;
    m_entries.clear();
    m_selection = -1;
}

void AutoCompleteLogic::SetEditText(const std::string& text, int selectFrom)
{
    m_settingText = true;
    m_view.SetEditText(text, selectFrom);
    m_settingText = false;
}

void AutoCompleteLogic::Update(const std::string& text)
{
    if (m_settingText)
        return;
    std::list<CTQString> proposals;
    if (m_enabled && m_enumerator != nullptr && static_cast<int>(text.size()) >= m_minLength &&
        m_enumerator->Enumerate(text.c_str(), proposals)) {
        m_entries.clear();
        for (const CTQString& proposal : proposals)
            m_entries.emplace_back(proposal.GetString());
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const std::string& a, const std::string& b) { return CompareNoCase(a.c_str(), b.c_str()) < 0; });
        m_selection = 0;
        m_view.ListChanged();
        if ((m_options & ACO_APPEND_INLINE) != 0 && !m_backspace)
            SetEditText(proposals.front().GetString(), static_cast<int>(text.size()));
        if ((m_options & ACO_LIST_ALWAYS) != 0)
            m_view.ShowList();
        m_candidates = true;
    } else {
        m_candidates = false;
        m_view.HideList(false);
    }
    m_typed = text;
}

void AutoCompleteLogic::Step(bool down)
{
    if (!m_candidates || m_entries.empty())
        return;
    if ((m_options & (ACO_LIST_ALWAYS | ACO_LIST_ON_STEP)) != 0)
        m_view.ShowList();
    const int last = static_cast<int>(m_entries.size()) - 1;
    m_selection = m_selection < 0 ? 0 : std::clamp(m_selection + (down ? 1 : -1), 0, last);
    m_view.ListChanged();
    SetEditText(m_entries[static_cast<std::size_t>(m_selection)], -1);
}

void AutoCompleteLogic::Accept()
{
    SetEditText(m_view.EditText(), -1);
    m_typed.clear();
    m_view.HideList(false);
    m_candidates = false;
    m_backspace = false;
}

void AutoCompleteLogic::Cancel()
{
    if (!m_candidates)
        return;
    SetEditText(m_typed, -1);
    m_typed.clear();
    m_view.HideList(false);
    m_candidates = false;
    m_backspace = false;
}

bool AutoCompleteLogic::KeyDown(CompletionKey key)
{
    switch (key) {
    case CompletionKey::Backspace:
    case CompletionKey::Delete: m_backspace = true; return false;
    case CompletionKey::Enter:
        if (!m_candidates)
            return false;
        Accept();
        return true;
    case CompletionKey::Escape:
        if (!m_candidates)
            return false;
        Cancel();
        return true;
    case CompletionKey::PageUp:
    case CompletionKey::PageDown:
        if (!m_view.IsListVisible())
            return false;
        m_view.PageList(key == CompletionKey::PageDown);
        return true;
    case CompletionKey::Up:
    case CompletionKey::Down:
        if (!m_candidates)
            return false;
        Step(key == CompletionKey::Down);
        return true;
    case CompletionKey::Other: m_backspace = false; return false;
    }
    return false;
}

bool AutoCompleteLogic::ParentKeyDown(CompletionKey key)
{
    if (!m_candidates)
        return false;
    if (key == CompletionKey::Enter) {
        Accept();
        return true;
    }
    if (key == CompletionKey::Escape) {
        Cancel();
        return true;
    }
    return false;
}

void AutoCompleteLogic::ListSelected(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    m_selection = index;
    SetEditText(m_entries[static_cast<std::size_t>(index)], -1);
}

void AutoCompleteLogic::EditLostFocus()
{
    if (m_candidates)
        m_view.HideList(false);
}

}  // namespace tqc
