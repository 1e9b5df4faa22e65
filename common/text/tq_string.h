#pragma once
// CTQString: the common library's 8-bit text (UTF-8 on this platform).
//
// The string holds one pointer, to its first character, inside a single block of
// the C heap:
//
//     [ length: int32 | (padding) | wide copy: BSTR | characters ... | NUL ]
//                                                   ^ the string's pointer
//
// The length is -1 while the buffer is handed out by GetBuffer. The wide copy is
// the text as UTF-16, built on the first GetBSTR and dropped whenever the text
// changes. The block has no spare capacity: its size is the header plus the
// length plus the terminator, rounded up to a multiple of 4 bytes; every change
// of length goes through AllocBuffer, which reallocates the block (realloc may
// extend it in place).
//
// Failures throw the common-library exceptions: CTQMemoryException (with the
// byte count that could not be allocated), CTQIndexException (with the index and
// the valid range) and CTQLogicException.
//
// Character classes (white space, letters, upper case) are those of ASCII, so
// results never depend on the process locale; bytes of multibyte characters are
// left as they are. Numbers are formatted in the C locale.
//
// A string is used by one thread at a time; even reading a shared string needs a
// lock, because GetBSTR builds the wide copy on demand.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/text/string_table.h"
#include "common/text/wide_text.h"

class CTQString {
 public:
    using List = std::vector<CTQString>;

    // Size in bytes of the block in front of the characters.
    static constexpr std::size_t kHeaderSize = 16;
    // Size in bytes of the heap block that holds a text of `length` characters.
    static constexpr std::size_t BlockSize(std::size_t length) noexcept
    {
        return (kHeaderSize + length + 1 + 3) & ~std::size_t{3};
    }

    CTQString();
    CTQString(const char* text);  // null: the empty string
    CTQString(const CTQString& other);
    // The first `length` units of a wide text (null: the empty string); the
    // length must not exceed the text's, else CTQIndexException.
    CTQString(const char16_t* text, int length);
    explicit CTQString(char c);
    ~CTQString();

    CTQString& operator=(const char* text);
    CTQString& operator=(const CTQString& other);

    // ---- Access -------------------------------------------------------------
    int GetLength() const noexcept;
    bool IsEmpty() const noexcept { return GetLength() == 0; }
    operator const char*() const noexcept { return m_text; }
    const char* GetString() const noexcept { return m_text; }
    char GetAt(int index) const;

    // ---- Concatenation ------------------------------------------------------
    void Append(char c);
    void Append(const char* text);
    void Append(const CTQString& other);
    void AppendWide(const char16_t* text);
    CTQString& operator+=(char c) { Append(c); return *this; }
    CTQString& operator+=(const char* text) { Append(text); return *this; }
    CTQString& operator+=(const CTQString& other) { Append(other); return *this; }

    static CTQString Concat(const CTQString& a, const CTQString& b);
    static CTQString Concat(const CTQString& a, char c);
    static CTQString Concat(const CTQString& a, const char* s);
    static CTQString Prepend(char c, const CTQString& a);
    static CTQString Prepend(const char* s, const CTQString& a);

    // ---- Substrings ---------------------------------------------------------
    CTQString Left(int count) const;
    CTQString Right(int count) const;
    CTQString Mid(int position, int count) const;
    CTQString Mid(int position) const;

    // ---- Searching and counting ---------------------------------------------
    int Find(char c) const noexcept;
    int Find(char c, int offset) const;
    int Find(const char* pattern) const noexcept;
    int Find(const char* pattern, int offset) const;
    int ReverseFind(char c) const noexcept;
    int FindOneOf(const char* set) const noexcept;
    int CountChar(char c) const noexcept;
    // Occurrences of a non-empty pattern, overlapping ones included.
    int Count(const char* pattern) const;
    // Characters of the string that belong to the set.
    int CountAny(const char* set) const noexcept;

    // ---- Editing ------------------------------------------------------------
    // Both return the length before the edit.
    int Insert(int position, char c);
    int Insert(int position, const char* text);
    int Delete(int position, int count = 1);

    void MakeUpper() noexcept;
    int Remove(char c);
    int RemoveNoCase(char c);
    int Replace(char oldChar, char newChar) noexcept;
    int ReplaceNoCase(char oldChar, char newChar) noexcept;
    // Every non-overlapping occurrence of a non-empty pattern, left to right.
    int Replace(const char* pattern, const char* text);
    int ReplaceNoCase(const char* pattern, const char* text);

    void TrimLeft();
    void TrimLeft(char c);
    void TrimLeft(const char* set);
    void TrimRight();
    void TrimRight(char c);
    void TrimRight(const char* set);

    // ---- Direct access to the block -----------------------------------------
    // Resizes the block to n characters and returns the character pointer; the
    // caller writes the terminator at index n.
    char* AllocBuffer(int n);
    // A buffer of n characters (terminated at n) to write into directly; close it
    // with ReleaseBuffer before any other use of the string.
    char* GetBuffer(int n);
    // The length becomes strlen of the buffer (n = -1), or the smaller of strlen
    // and n; returns it.
    int ReleaseBuffer(int n = -1);

    // The text as a wide string, owned by the string (built on the first call).
    tqc::BSTR GetBSTR();

    // ---- Formatting ---------------------------------------------------------
    // printf-style formatting. Besides the C library's conversions, the size
    // prefix "I64" marks a 64-bit integer argument ("%I64d", "%I64u", "%I64x").
    // The result is sized from the format before it is made, in one pass;
    // positional arguments ("%1$s", "%*2$d") are not supported: they throw
    // CTQLogicException before anything is read.
    void Format(const char* format, ...);
    void FormatV(const char* format, va_list args);
    // Formats with the text `id` of the main module's string table; the string
    // becomes empty when there is no such text.
    void FormatFromResource(unsigned id, ...);
    // Message formatting with numbered inserts: %1 ... %99 take the arguments by
    // number, as texts or with a printf conversion between exclamation marks
    // ("%2!d!", "%3!I64u!"), exactly one conversion of flags, width, precision,
    // size prefix and letter; a '*' in a conversion takes the width or precision
    // from the following argument numbers ("%1!*.*s!" reads them from %2 and %3).
    // "%n" is a line break, "%0" ends the message, and "%%", "% ", "%." and "%!"
    // stand for the character itself. Trailing line breaks are removed. Every
    // argument up to the highest number used must be referenced, each with one
    // type. A malformed format throws CTQLogicException.
    void FormatMessageV(const char* format, va_list args);

    // ---- String tables ------------------------------------------------------
    // The module's text for the id (at most 511 characters); false when the
    // entry is missing or empty.
    bool LoadString(tqc::ModuleHandle module, unsigned id);
    // The text for the id in a language; without an entry in that language the
    // module's default text (as LoadString above). An empty entry gives true.
    bool LoadString(tqc::ModuleHandle module, unsigned id, std::uint16_t language);

    // ---- Splitting and joining ----------------------------------------------
    static int SplitAt(const CTQString& text, CTQString& left, CTQString& right, char c);
    static int SplitAtAny(const CTQString& text, CTQString& left, CTQString& right, const char* set);
    static List SplitAll(const CTQString& text, const char* set);
    static List Split(const CTQString& text, char separator, char escape);
    static CTQString Join(const List& items, char separator, char escape);

    // Byte-wise order of unsigned characters (the order of strcmp).
    friend bool operator<(const CTQString& a, const CTQString& b) noexcept;
    friend bool operator==(const CTQString& a, const CTQString& b) noexcept;
    friend bool operator==(const CTQString& a, const char* b) noexcept;
    friend bool operator==(const char* a, const CTQString& b) noexcept { return b == a; }
    friend bool operator!=(const CTQString& a, const CTQString& b) noexcept { return !(a == b); }
    friend bool operator!=(const CTQString& a, const char* b) noexcept { return !(a == b); }
    friend bool operator!=(const char* a, const CTQString& b) noexcept { return !(b == a); }

 private:
    struct Header;
    Header* GetHeader() const noexcept;
    void FreeWideCopy() noexcept;
    void Assign(const char* text, std::size_t length);
    void AppendBytes(const char* text, std::size_t length);
    void InsertBytes(int position, const char* text, std::size_t length);
    void ReplaceAt(const std::vector<int>& positions, std::size_t patternLength, const char* text);
    void TrimLeftWhile(bool (*drop)(char, const char*), const char* arg);
    void TrimRightWhile(bool (*drop)(char, const char*), const char* arg);
    int RemoveIf(bool (*match)(char, char), char c);
    int ReplaceIf(bool (*match)(char, char), char oldChar, char newChar) noexcept;
    void Swap(CTQString& other) noexcept;
    bool Contains(const char* p) const noexcept;

    char* m_text;
};
