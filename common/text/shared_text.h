#pragma once
// An immutable text shared by every holder of the same characters: the pins
// of thousands of blocks of one class carry the same ids, names and
// descriptions, and each distinct text is stored once. A text stays in its
// table while one holder is left. Holders are the size of a pointer and copy
// without a lock. Each module that links this file has a table of its own.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace tqc {

class shared_text {
public:
    struct entry;

    // The empty text (holds nothing).
    shared_text() = default;
    explicit shared_text(std::string_view text);
    // Null is the empty text.
    explicit shared_text(const char* text) : shared_text(text ? std::string_view(text) : std::string_view()) {}
    shared_text(const shared_text& other) noexcept;
    shared_text(shared_text&& other) noexcept : m_entry(other.m_entry) { other.m_entry = nullptr; }
    shared_text& operator=(shared_text other) noexcept
    {
        std::swap(m_entry, other.m_entry);
        return *this;
    }
    ~shared_text();

    const char* c_str() const noexcept;
    std::string_view view() const noexcept;
    bool empty() const noexcept { return m_entry == nullptr; }
    std::string str() const { return std::string(view()); }

    // Two texts of one module's table are equal exactly when their characters are.
    friend bool operator==(const shared_text& a, const shared_text& b) noexcept { return a.m_entry == b.m_entry; }

    // For storage that keeps holders as plain bytes: the holder's reference as
    // a pointer (the holder is left empty), a holder that takes such a
    // reference over, the pointer of a holder that keeps its reference, and
    // the text of a held pointer.
    entry* release() noexcept
    {
        entry* held = m_entry;
        m_entry = nullptr;
        return held;
    }
    static shared_text adopt(entry* held) noexcept
    {
        shared_text text;
        text.m_entry = held;
        return text;
    }
    const entry* held() const noexcept { return m_entry; }
    static const char* c_str(const entry* held) noexcept;

    // The number of distinct texts held in this module's table (for tests).
    static std::size_t distinct_count();

private:
    entry* m_entry = nullptr;
};

}  // namespace tqc
