#pragma once
// The characters that a document's internal entities would expand to, counted
// from the document's own bytes before a parser expands any: every reference
// in the text, in an attribute's value and inside another entity's value
// counts the whole of what it stands for, nested references included. A
// document whose count passes its bound is refused before its expansion
// takes the memory.
//
// The bytes are fed in order, in pieces of any size. Only the internal
// general entities of the document's internal subset expand; character
// references, the predefined entities and external entities (which the data
// parsers do not load) count for nothing. A document in UTF-16 is not
// counted (its bytes hold no references this reading sees).
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tqc::xml_part {

class EntityExpansionCount {
public:
    explicit EntityExpansionCount(std::size_t bound) : m_bound(bound) {}

    // False once the count has passed the bound (the rest need not be fed).
    bool Feed(std::string_view bytes);
    bool Passed() const { return m_expanded > m_bound; }
    // The characters counted, at most one past the bound.
    std::size_t Expanded() const { return m_expanded; }

private:
    enum class State {
        kText,
        kReference,
        kMarkupStart,
        kBang,
        kComment,
        kCData,
        kInstruction,
        kTag,
        kDoctype,
        kSubset,
        kDeclaration,
    };
    struct Entity {
        std::size_t literal = 0;
        std::vector<std::string> references;
        // The whole expansion, once known; kUnknown before, kVisiting while
        // it is being summed (a recursive entity, which the parser refuses,
        // counts for nothing).
        std::size_t expanded = kUnknown;
    };
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    static constexpr std::size_t kVisiting = static_cast<std::size_t>(-2);
    static constexpr std::size_t kLongestName = 256;

    void Step(char c);
    void EndReference();
    void Declare(const std::string& declaration);
    std::size_t ExpansionOf(const std::string& name, int depth);
    void Add(std::size_t characters);

    const std::size_t m_bound;
    std::size_t m_expanded = 0;
    bool m_first = true;
    bool m_wide = false;
    State m_state = State::kText;
    State m_return = State::kText;  // where a reference or a markup goes back to
    char m_quote = 0;
    std::string m_held;  // a reference's name, a markup's start, a declaration
    char m_tail[3] = {};  // the last bytes of a comment, a CDATA section, an instruction
    std::map<std::string, Entity, std::less<>> m_entities;
};

}  // namespace tqc::xml_part
