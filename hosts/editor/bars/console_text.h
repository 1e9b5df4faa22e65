#pragma once
// What the message console holds besides its characters: the lengths of its
// lines, so that it keeps at most 4096 of them, and its tags, the ranges of
// text that name an object (an object reference) and locate it when
// double-clicked. Positions count the text's UTF-16 units, as the text widget
// does; a line end is one unit.
#include <deque>
#include <list>
#include <string>
#include <string_view>

namespace qev::editor {

struct ConsoleTag {
    int start;  // first character
    int end;    // one past the last character
    std::string tag;
};

class CConsoleText {
 public:
    static constexpr int kMaxLines = 4096;

    // Appends a text, tagged when `tag` is not null. Returns the number of
    // characters to remove from the front (0: none) so that at most kMaxLines
    // lines stay; the tags have been moved back by as many already, and those
    // that started in the removed lines are gone.
    int Append(std::u16string_view text, const char* tag);
    void Clear();

    // The tag that covers the character, or null (a double click there beeps).
    const ConsoleTag* TagAt(int index) const;

    int GetLength() const noexcept { return m_length; }
    // Lines that hold a character: the closed ones and an open last line.
    int GetLineCount() const noexcept { return static_cast<int>(m_lines.size()) + (m_open > 0 ? 1 : 0); }
    const std::list<ConsoleTag>& GetTags() const noexcept { return m_tags; }

 private:
    int Trim();

    int m_length = 0;
    std::deque<int> m_lines;  // the closed lines' lengths with their line ends
    int m_open = 0;           // the open last line's length
    std::list<ConsoleTag> m_tags;
};

}  // namespace qev::editor
