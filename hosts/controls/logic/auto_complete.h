#pragma once
// Type-ahead completion without the toolkit: the sources of proposals (the
// enumerators) and the completion's state machine, which the edit's hooks feed
// with text changes and keys and which tells its view what to show.
//
// Letter case is compared in ASCII, whatever locale the program runs in.
#include <list>
#include <string>
#include <vector>

#include "common/base/export.h"
#include "common/text/tq_string.h"

// A source of completion proposals.
class QEV_EXPORT CTQAutoCompleteEnumerator {
 public:
    explicit CTQAutoCompleteEnumerator(bool stripPrefixes) noexcept : m_stripPrefixes(stripPrefixes) {}
    virtual ~CTQAutoCompleteEnumerator();

    // Removes from the text's front the first prefix of the list it begins with
    // (any case); nothing with stripping off or no prefixes.
    void StripPrefix(CTQString& text) const;
    // Fills `proposals` (emptied first); whether there is at least one.
    virtual bool Enumerate(const char* text, std::list<CTQString>& proposals) = 0;

    void SetPrefixes(std::list<CTQString> prefixes) { m_prefixes = std::move(prefixes); }
    const std::list<CTQString>& GetPrefixes() const noexcept { return m_prefixes; }

 protected:
    // The proposals among `candidates` (in their order) whose stripped text begins
    // with the stripped text; every candidate for an empty text.
    template <class Range>
    bool Match(const char* text, const Range& candidates, std::list<CTQString>& proposals) const;
    bool Begins(const CTQString& candidate, const CTQString& strippedText) const;

    bool m_stripPrefixes;
    std::list<CTQString> m_prefixes;
};

// Proposals from a fixed list of strings, kept sorted without regard to case
// (stable: strings that differ only in case keep their order).
class QEV_EXPORT CTQAutoCompleteEnumerator_StringList : public CTQAutoCompleteEnumerator {
 public:
    explicit CTQAutoCompleteEnumerator_StringList(bool stripPrefixes) noexcept
        : CTQAutoCompleteEnumerator(stripPrefixes) {}
    ~CTQAutoCompleteEnumerator_StringList() override;

    void SetStrings(const std::list<CTQString>& strings);
    const std::list<CTQString>& GetStrings() const noexcept { return m_strings; }
    bool Enumerate(const char* text, std::list<CTQString>& proposals) override;

 private:
    std::list<CTQString> m_strings;
};

template <class Range>
bool CTQAutoCompleteEnumerator::Match(const char* text, const Range& candidates,
                                      std::list<CTQString>& proposals) const
{
    proposals.clear();
    if (text == nullptr || *text == '\0') {
        for (const CTQString& candidate : candidates)
            proposals.push_back(candidate);
        return !proposals.empty();
    }
    CTQString stripped(text);
    StripPrefix(stripped);
    for (const CTQString& candidate : candidates)
        if (Begins(candidate, stripped))
            proposals.push_back(candidate);
    return !proposals.empty();
}

namespace tqc {

// Case-insensitive (ASCII) comparison in the manner of _stricmp.
QEV_EXPORT int CompareNoCase(const char* a, const char* b) noexcept;
QEV_EXPORT bool StartsWithNoCase(const char* text, const char* prefix) noexcept;

// The completion's option bits.
inline constexpr unsigned ACO_APPEND_INLINE = 0x40000000;
inline constexpr unsigned ACO_LIST_ALWAYS = 0x80000000;
inline constexpr unsigned ACO_LIST_ON_STEP = 0x20000000;

// The keys the completion reads.
enum class CompletionKey { Backspace, Delete, Enter, Escape, PageUp, PageDown, Up, Down, Other };

// What the completion does to its edit and its list. The view shows the list
// below the edit (without taking the keyboard) and reads the entries from the
// state machine.
class QEV_EXPORT AutoCompleteView {
 public:
    virtual ~AutoCompleteView();
    virtual std::string EditText() const = 0;
    // Sets the text; selects from `selectFrom` to the end, or, with -1, puts the caret at the end.
    virtual void SetEditText(const std::string& text, int selectFrom) = 0;
    virtual void ListChanged() = 0;  // the entries or the selection changed
    virtual void ShowList() = 0;
    virtual void HideList(bool focusEdit) = 0;
    virtual bool IsListVisible() const = 0;
    virtual void PageList(bool down) = 0;  // Page Up or Page Down posted to the list
};

// The completion's state machine.
class QEV_EXPORT AutoCompleteLogic {
 public:
    AutoCompleteLogic(AutoCompleteView& view) noexcept : m_view(view) {}

    void Attach(CTQAutoCompleteEnumerator* enumerator, unsigned options);
    void Detach();
    bool IsEnabled() const noexcept { return m_enabled; }
    void SetMinLength(int length) noexcept { m_minLength = length; }

    // The edit's text changed (by anyone but the completion itself).
    void Update(const std::string& text);
    // A key at the edit; true when the completion took it.
    bool KeyDown(CompletionKey key);
    // A key at the edit's parent; true when taken.
    bool ParentKeyDown(CompletionKey key);
    void Step(bool down);
    void Accept();
    void Cancel();
    // The list's selection changed by the user (a click): the edit shows it.
    void ListSelected(int index);
    // The edit lost the focus, not to the list.
    void EditLostFocus();

    bool HasCandidates() const noexcept { return m_candidates; }
    bool IsSettingText() const noexcept { return m_settingText; }
    const std::string& GetTypedText() const noexcept { return m_typed; }
    // The list's entries, sorted as a sorted list box sorts them, and the selected one (-1 none).
    const std::vector<std::string>& GetEntries() const noexcept { return m_entries; }
    int GetSelection() const noexcept { return m_selection; }

 private:
    void SetEditText(const std::string& text, int selectFrom);

    AutoCompleteView& m_view;
    CTQAutoCompleteEnumerator* m_enumerator = nullptr;
    unsigned m_options = 0;
    int m_minLength = 1;
    std::string m_typed;
    bool m_candidates = false;
    bool m_settingText = false;
    bool m_backspace = false;
    bool m_enabled = false;
    std::vector<std::string> m_entries;
    int m_selection = -1;
};

}  // namespace tqc
