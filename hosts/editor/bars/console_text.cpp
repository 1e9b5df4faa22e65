#include "hosts/editor/bars/console_text.h"

#include <iterator>

namespace qev::editor {

int CConsoleText::Append(std::u16string_view text, const char* tag)
{
    const int start = m_length;
    for (const char16_t c : text) {
        ++m_open;
        if (c == u'\n') {
            m_lines.push_back(m_open);
            m_open = 0;
        }
    }
    m_length += static_cast<int>(text.size());
    if (tag && m_length > start) {
        // A piece that goes on where the last one with the same reference ended
        // makes that range longer.
        if (!m_tags.empty() && m_tags.back().end == start && m_tags.back().tag == tag)
            m_tags.back().end = m_length;
        else
            m_tags.push_back({start, m_length, tag});
    }
    return Trim();
}

int CConsoleText::Trim()
{
    int removed = 0;
    while (GetLineCount() > kMaxLines && !m_lines.empty()) {
        removed += m_lines.front();
        m_lines.pop_front();
    }
    if (removed == 0)
        return 0;
    m_length -= removed;
    for (auto it = m_tags.begin(); it != m_tags.end();) {
        it->start -= removed;
        it->end -= removed;
        it = it->start < 0 ? m_tags.erase(it) : std::next(it);
    }
    return removed;
}

void CConsoleText::Clear()
{
    m_length = 0;
    m_lines.clear();
    m_open = 0;
    m_tags.clear();
}

const ConsoleTag* CConsoleText::TagAt(int index) const
{
    for (const ConsoleTag& tag : m_tags) {
        if (tag.end <= index)
            continue;
        return tag.start <= index ? &tag : nullptr;
    }
    return nullptr;
}

}  // namespace qev::editor
