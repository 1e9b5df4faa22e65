#include "common/files/xml_part/entity_expansion.h"

#include <cctype>
#include <limits>

namespace tqc::xml_part {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool Predefined(std::string_view name)
{
    return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
}

// The characters of a value and its references: "&name;" for each general
// entity, 1 for a character reference.
void ReadValue(std::string_view value, std::size_t& literal, std::vector<std::string>& references)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            ++literal;
            continue;
        }
        const std::size_t end = value.find(';', i + 1);
        if (end == std::string_view::npos) {
            ++literal;
            continue;
        }
        const std::string_view name = value.substr(i + 1, end - i - 1);
        if (name.empty() || name[0] == '#' || Predefined(name))
            ++literal;
        else
            references.emplace_back(name);
        i = end;
    }
}

}  // namespace

bool EntityExpansionCount::Feed(std::string_view bytes)
{
    if (m_first && !bytes.empty()) {
        m_first = false;
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        // A byte-order mark of UTF-16 or a first NUL: wide text.
        m_wide = b0 == 0xFE || b0 == 0xFF || b0 == 0x00 || (bytes.size() > 1 && bytes[1] == '\0');
    }
    if (m_wide)
        return true;
    for (const char c : bytes) {
        Step(c);
        if (Passed())
            return false;
    }
    return true;
}

void EntityExpansionCount::Add(std::size_t characters)
{
    m_expanded = characters > std::numeric_limits<std::size_t>::max() - m_expanded
                     ? std::numeric_limits<std::size_t>::max()
                     : m_expanded + characters;
}

void EntityExpansionCount::Step(char c)
{
    switch (m_state) {
    case State::kText:
        if (c == '<') {
            m_state = State::kMarkupStart;
        } else if (c == '&') {
            m_return = State::kText;
            m_held.clear();
            m_state = State::kReference;
        }
        return;
    case State::kReference:
        if (c == ';') {
            EndReference();
            m_state = m_return;
        } else if (IsSpace(c) || c == '<' || c == '&' || c == m_quote || m_held.size() > kLongestName) {
            // Not a reference: the parser will say what it is.
            m_state = m_return;
            Step(c);
        } else {
            m_held += c;
        }
        return;
    case State::kMarkupStart:
        m_held.clear();
        if (c == '!') {
            m_state = State::kBang;
        } else if (c == '?') {
            m_state = State::kInstruction;
        } else {
            m_quote = 0;
            m_state = State::kTag;
        }
        return;
    case State::kBang:
        m_held += c;
        if (m_held == "--") {
            m_held.clear();
            m_state = State::kComment;
        } else if (m_held == "[CDATA[") {
            m_held.clear();
            m_state = State::kCData;
        } else if (m_held == "DOCTYPE") {
            m_quote = 0;
            m_state = State::kDoctype;
        } else if (std::string_view("--").substr(0, m_held.size()) != m_held &&
                   std::string_view("[CDATA[").substr(0, m_held.size()) != m_held &&
                   std::string_view("DOCTYPE").substr(0, m_held.size()) != m_held) {
            m_quote = 0;
            m_state = State::kTag;
        }
        return;
    case State::kComment:
    case State::kCData:
    case State::kInstruction: {
        // Only the last three bytes matter for the end.
        m_tail[0] = m_tail[1];
        m_tail[1] = m_tail[2];
        m_tail[2] = c;
        const std::string_view end = m_state == State::kComment ? "-->" : m_state == State::kCData ? "]]>" : "?>";
        if (std::string_view(m_tail, 3).ends_with(end)) {
            m_tail[0] = m_tail[1] = m_tail[2] = '\0';
            m_state = m_return == State::kSubset ? State::kSubset : State::kText;
            m_return = State::kText;
        }
        return;
    }
    case State::kTag:
        if (m_quote != 0) {
            if (c == m_quote) {
                m_quote = 0;
            } else if (c == '&') {
                m_return = State::kTag;
                m_held.clear();
                m_state = State::kReference;
            }
        } else if (c == '"' || c == '\'') {
            m_quote = c;
        } else if (c == '>') {
            m_state = State::kText;
        }
        return;
    case State::kDoctype:
        if (m_quote != 0) {
            if (c == m_quote)
                m_quote = 0;
        } else if (c == '"' || c == '\'') {
            m_quote = c;
        } else if (c == '[') {
            m_state = State::kSubset;
        } else if (c == '>') {
            m_state = State::kText;
        }
        return;
    case State::kSubset:
        if (c == ']') {
            m_quote = 0;
            m_state = State::kDoctype;
        } else if (c == '<') {
            m_held.clear();
            m_held.push_back('<');
            m_quote = 0;
            m_state = State::kDeclaration;
        }
        return;
    case State::kDeclaration:
        m_held += c;
        if (m_held == "<!--") {
            m_held.clear();
            m_return = State::kSubset;
            m_state = State::kComment;
        } else if (m_held == "<?") {
            m_held.clear();
            m_return = State::kSubset;
            m_state = State::kInstruction;
        } else if (m_quote != 0) {
            if (c == m_quote)
                m_quote = 0;
        } else if (c == '"' || c == '\'') {
            m_quote = c;
        } else if (c == '>') {
            Declare(m_held);
            m_held.clear();
            m_state = State::kSubset;
        }
        return;
    }
}

void EntityExpansionCount::EndReference()
{
    if (m_held.empty() || m_held[0] == '#' || Predefined(m_held))
        return;
    Add(ExpansionOf(m_held, 0));
}

void EntityExpansionCount::Declare(const std::string& declaration)
{
    // <!ENTITY name "value"> or <!ENTITY name 'value'>; a parameter entity
    // ("%") and an external one expand nothing in the document's text.
    std::string_view text(declaration);
    constexpr std::string_view kStart = "<!ENTITY";
    if (text.substr(0, kStart.size()) != kStart)
        return;
    std::size_t i = kStart.size();
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i < text.size() && text[i] == '%')
        return;
    const std::size_t nameStart = i;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '"' && text[i] != '\'')
        ++i;
    const std::string name(text.substr(nameStart, i - nameStart));
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (name.empty() || i >= text.size() || (text[i] != '"' && text[i] != '\''))
        return;
    const char quote = text[i];
    const std::size_t end = text.find(quote, i + 1);
    if (end == std::string_view::npos)
        return;
    // The first declaration of a name is the one that holds.
    if (m_entities.count(name) != 0)
        return;
    Entity entity;
    ReadValue(text.substr(i + 1, end - i - 1), entity.literal, entity.references);
    m_entities.emplace(name, std::move(entity));
}

std::size_t EntityExpansionCount::ExpansionOf(const std::string& name, int depth)
{
    const auto found = m_entities.find(name);
    if (found == m_entities.end() || found->second.expanded == kVisiting || depth > 64)
        return 0;
    Entity& entity = found->second;
    if (entity.expanded != kUnknown)
        return entity.expanded;
    entity.expanded = kVisiting;
    std::size_t total = entity.literal;
    const std::size_t most = m_bound + 1;
    for (const std::string& reference : entity.references) {
        total += ExpansionOf(reference, depth + 1);
        if (total >= most) {
            total = most;
            break;
        }
    }
    // Looked up again: the map does not move its entries, but be plain.
    m_entities.find(name)->second.expanded = total;
    return total;
}

}  // namespace tqc::xml_part
