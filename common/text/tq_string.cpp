#include "common/text/tq_string.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "common/base/exceptions.h"
#include "common/text/ascii.h"

namespace {

constexpr int kMaxIndex = 0x7FFFFFFF;

bool IsInSet(char c, const char* set) noexcept
{
    return c != '\0' && set != nullptr && std::strchr(set, c) != nullptr;
}

bool IsSpaceChar(char c, const char*) noexcept { return tqc::ascii::IsSpace(c); }
bool IsThisChar(char c, const char* arg) noexcept { return c == *arg; }
bool EqualChars(char a, char b) noexcept { return a == b; }
bool EqualNoCase(char a, char b) noexcept { return tqc::ascii::ToUpper(a) == tqc::ascii::ToUpper(b); }

// Length of a text, refused when a string could not hold it.
int CheckedLength(std::size_t length)
{
    if (length > static_cast<std::size_t>(kMaxIndex) - CTQString::kHeaderSize)
        throw CTQMemoryException(std::numeric_limits<std::uint32_t>::max());
    return static_cast<int>(length);
}

void RequirePattern(const char* pattern)
{
    if (pattern == nullptr || *pattern == '\0')
        throw CTQLogicException("The search pattern is empty");
}

// Start positions of `pattern` in `text`, left to right. Overlapping matches
// resume one character after a match's start, the others after its end.
std::vector<int> FindAll(const char* text, const char* pattern, bool overlapping)
{
    std::vector<int> positions;
    const std::size_t step = overlapping ? 1 : std::strlen(pattern);
    for (const char* p = std::strstr(text, pattern); p != nullptr; p = std::strstr(p + step, pattern))
        positions.push_back(static_cast<int>(p - text));
    return positions;
}

std::string UpperCopy(const char* text)
{
    std::string copy(text);
    std::transform(copy.begin(), copy.end(), copy.begin(), tqc::ascii::ToUpper);
    return copy;
}

}  // namespace

struct CTQString::Header {
    std::int32_t length;
    tqc::BSTR wide;
};

// ---- Block management --------------------------------------------------------

CTQString::Header* CTQString::GetHeader() const noexcept
{
    static_assert(sizeof(Header) == kHeaderSize, "the block header is 16 bytes");
    return reinterpret_cast<Header*>(m_text - kHeaderSize);
}

void CTQString::FreeWideCopy() noexcept
{
    Header* header = GetHeader();
    tqc::FreeWideString(header->wide);
    header->wide = nullptr;
}

char* CTQString::AllocBuffer(int n)
{
    if (n < 0)
        throw CTQIndexException(n, 0, kMaxIndex);
    const std::size_t size = BlockSize(static_cast<std::size_t>(n));
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw CTQMemoryException(std::numeric_limits<std::uint32_t>::max());
    Header* old = nullptr;
    if (m_text != nullptr) {
        FreeWideCopy();
        old = GetHeader();
    }
    auto* block = static_cast<Header*>(std::realloc(old, size));
    if (block == nullptr)
        throw CTQMemoryException(static_cast<std::uint32_t>(size));
    block->length = n;
    block->wide = nullptr;
    m_text = reinterpret_cast<char*>(block) + kHeaderSize;
    return m_text;
}

bool CTQString::Contains(const char* p) const noexcept
{
    // Compared as addresses: a text handed in may point into this very block.
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    const auto begin = reinterpret_cast<std::uintptr_t>(m_text);
    return address >= begin && address <= begin + static_cast<std::size_t>(std::max(GetLength(), 0));
}

void CTQString::Assign(const char* text, std::size_t length)
{
    if (Contains(text)) {
        const std::string copy(text, length);
        Assign(copy.data(), copy.size());
        return;
    }
    char* p = AllocBuffer(CheckedLength(length));
    std::memcpy(p, text, length);
    p[length] = '\0';
}

void CTQString::AppendBytes(const char* text, std::size_t length)
{
    if (length == 0)
        return;
    if (Contains(text)) {
        const std::string copy(text, length);
        AppendBytes(copy.data(), copy.size());
        return;
    }
    const std::size_t old = static_cast<std::size_t>(GetLength());
    char* p = AllocBuffer(CheckedLength(old + length));
    std::memcpy(p + old, text, length);
    p[old + length] = '\0';
}

void CTQString::InsertBytes(int position, const char* text, std::size_t length)
{
    const int old = GetLength();
    if (position < 0 || position > old)
        throw CTQIndexException(position, 0, old);
    if (length == 0)
        return;
    if (Contains(text)) {
        const std::string copy(text, length);
        InsertBytes(position, copy.data(), copy.size());
        return;
    }
    char* p = AllocBuffer(CheckedLength(static_cast<std::size_t>(old) + length));
    std::memmove(p + position + length, p + position, static_cast<std::size_t>(old - position));
    std::memcpy(p + position, text, length);
    p[old + length] = '\0';
}

void CTQString::Swap(CTQString& other) noexcept { std::swap(m_text, other.m_text); }

// ---- Construction ------------------------------------------------------------

CTQString::CTQString() : m_text(nullptr)
{
    AllocBuffer(0)[0] = '\0';
}

CTQString::CTQString(const char* text) : CTQString()
{
    if (text != nullptr)
        Assign(text, std::strlen(text));
}

CTQString::CTQString(const CTQString& other) : CTQString()
{
    Assign(other.m_text, static_cast<std::size_t>(other.GetLength()));
}

CTQString::CTQString(const char16_t* text, int length) : CTQString()
{
    if (text == nullptr)
        return;
    const std::size_t available = tqc::WideLength(text);
    if (length < 0 || static_cast<std::size_t>(length) > available)
        throw CTQIndexException(length, 0, static_cast<int>(std::min<std::size_t>(available, kMaxIndex)));
    const std::size_t bytes = tqc::Utf8LengthOf(text, static_cast<std::size_t>(length));
    char* p = AllocBuffer(CheckedLength(bytes));
    p[tqc::Utf16ToUtf8(text, static_cast<std::size_t>(length), p)] = '\0';
}

CTQString::CTQString(char c) : CTQString()
{
    AppendBytes(&c, 1);
}

CTQString::~CTQString()
{
    FreeWideCopy();
    std::free(GetHeader());
}

CTQString& CTQString::operator=(const char* text)
{
    if (text == nullptr)
        Assign("", 0);
    else
        Assign(text, std::strlen(text));
    return *this;
}

CTQString& CTQString::operator=(const CTQString& other)
{
    if (this != &other)
        Assign(other.m_text, static_cast<std::size_t>(other.GetLength()));
    return *this;
}

// ---- Access ------------------------------------------------------------------

int CTQString::GetLength() const noexcept { return GetHeader()->length; }

char CTQString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        throw CTQIndexException(index, 0, GetLength() - 1);
    return m_text[index];
}

// ---- Concatenation -----------------------------------------------------------

void CTQString::Append(char c) { AppendBytes(&c, 1); }

void CTQString::Append(const char* text)
{
    if (text != nullptr)
        AppendBytes(text, std::strlen(text));
}

void CTQString::Append(const CTQString& other)
{
    AppendBytes(other.m_text, static_cast<std::size_t>(other.GetLength()));
}

void CTQString::AppendWide(const char16_t* text)
{
    if (text == nullptr)
        return;
    const std::size_t units = tqc::WideLength(text);
    const std::size_t bytes = tqc::Utf8LengthOf(text, units);
    const std::size_t old = static_cast<std::size_t>(GetLength());
    char* p = AllocBuffer(CheckedLength(old + bytes));
    tqc::Utf16ToUtf8(text, units, p + old);
    p[old + bytes] = '\0';
}

namespace {

// One allocation for the joined text of two parts.
CTQString Joined(const char* a, std::size_t aLength, const char* b, std::size_t bLength)
{
    CTQString result;
    char* p = result.AllocBuffer(CheckedLength(aLength + bLength));
    std::memcpy(p, a, aLength);
    std::memcpy(p + aLength, b, bLength);
    p[aLength + bLength] = '\0';
    return result;
}

std::size_t LengthOf(const CTQString& s) { return static_cast<std::size_t>(s.GetLength()); }
std::size_t LengthOf(const char* s) { return s == nullptr ? 0 : std::strlen(s); }

}  // namespace

CTQString CTQString::Concat(const CTQString& a, const CTQString& b)
{
    return Joined(a, LengthOf(a), b, LengthOf(b));
}

CTQString CTQString::Concat(const CTQString& a, char c) { return Joined(a, LengthOf(a), &c, 1); }

CTQString CTQString::Concat(const CTQString& a, const char* s)
{
    return Joined(a, LengthOf(a), s == nullptr ? "" : s, LengthOf(s));
}

CTQString CTQString::Prepend(char c, const CTQString& a) { return Joined(&c, 1, a, LengthOf(a)); }

CTQString CTQString::Prepend(const char* s, const CTQString& a)
{
    return Joined(s == nullptr ? "" : s, LengthOf(s), a, LengthOf(a));
}

// ---- Substrings --------------------------------------------------------------

namespace {

CTQString Part(const char* text, int length)
{
    return Joined(text, static_cast<std::size_t>(length), "", 0);
}

}  // namespace

CTQString CTQString::Left(int count) const
{
    if (count < 0)
        throw CTQIndexException(count, 0, kMaxIndex);
    return count >= GetLength() ? *this : Part(m_text, count);
}

CTQString CTQString::Right(int count) const
{
    if (count < 0)
        throw CTQIndexException(count, 0, kMaxIndex);
    const int length = GetLength();
    return count >= length ? *this : Part(m_text + length - count, count);
}

CTQString CTQString::Mid(int position, int count) const
{
    const int length = GetLength();
    if (position < 0)
        throw CTQIndexException(position, 0, length - 1);
    if (count < 0)
        throw CTQIndexException(count, 0, kMaxIndex);
    if (count == 0 || position >= length)
        return CTQString();
    return Part(m_text + position, std::min(count, length - position));
}

CTQString CTQString::Mid(int position) const { return Mid(position, GetLength() - position); }

// ---- Searching and counting --------------------------------------------------

namespace {

// Index of a search result within the text, -1 for none.
int IndexIn(const char* text, const void* found)
{
    return found == nullptr ? -1 : static_cast<int>(static_cast<const char*>(found) - text);
}

void CheckOffset(int offset, int length)
{
    if (offset < 0 || offset >= length)
        throw CTQIndexException(offset, 0, length - 1);
}

}  // namespace

int CTQString::Find(char c) const noexcept { return IndexIn(m_text, std::memchr(m_text, c, LengthOf(*this))); }

int CTQString::Find(char c, int offset) const
{
    CheckOffset(offset, GetLength());
    return IndexIn(m_text, std::memchr(m_text + offset, c, LengthOf(*this) - static_cast<std::size_t>(offset)));
}

int CTQString::Find(const char* pattern) const noexcept
{
    return pattern == nullptr ? -1 : IndexIn(m_text, std::strstr(m_text, pattern));
}

int CTQString::Find(const char* pattern, int offset) const
{
    CheckOffset(offset, GetLength());
    return pattern == nullptr ? -1 : IndexIn(m_text, std::strstr(m_text + offset, pattern));
}

int CTQString::ReverseFind(char c) const noexcept { return IndexIn(m_text, memrchr(m_text, c, LengthOf(*this))); }

int CTQString::FindOneOf(const char* set) const noexcept
{
    return set == nullptr ? -1 : IndexIn(m_text, std::strpbrk(m_text, set));
}

int CTQString::CountChar(char c) const noexcept
{
    return static_cast<int>(std::count(m_text, m_text + GetLength(), c));
}

int CTQString::Count(const char* pattern) const
{
    RequirePattern(pattern);
    return static_cast<int>(FindAll(m_text, pattern, true).size());
}

int CTQString::CountAny(const char* set) const noexcept
{
    int count = 0;
    if (set != nullptr)
        for (const char* p = std::strpbrk(m_text, set); p != nullptr; p = std::strpbrk(p + 1, set))
            ++count;
    return count;
}

// ---- Editing -----------------------------------------------------------------

int CTQString::Insert(int position, char c)
{
    const int old = GetLength();
    InsertBytes(position, &c, 1);
    return old;
}

int CTQString::Insert(int position, const char* text)
{
    const int old = GetLength();
    InsertBytes(position, text == nullptr ? "" : text, LengthOf(text));
    return old;
}

int CTQString::Delete(int position, int count)
{
    const int old = GetLength();
    if (position < 0 || position >= old)
        throw CTQIndexException(position, 0, old - 1);
    if (count < 0)
        throw CTQIndexException(count, 0, kMaxIndex);
    if (count > old - position)
        throw CTQIndexException(position + count, 0, old);
    if (count > 0) {
        std::memmove(m_text + position, m_text + position + count, static_cast<std::size_t>(old - position - count));
        AllocBuffer(old - count)[old - count] = '\0';
    }
    return old;
}

void CTQString::MakeUpper() noexcept
{
    FreeWideCopy();
    std::transform(m_text, m_text + GetLength(), m_text, tqc::ascii::ToUpper);
}

int CTQString::RemoveIf(bool (*match)(char, char), char c)
{
    const int length = GetLength();
    char* end = std::remove_if(m_text, m_text + length, [&](char x) { return match(x, c); });
    const int removed = static_cast<int>(m_text + length - end);
    if (removed > 0)
        AllocBuffer(length - removed)[length - removed] = '\0';
    return removed;
}

int CTQString::Remove(char c) { return RemoveIf(EqualChars, c); }

int CTQString::RemoveNoCase(char c) { return RemoveIf(EqualNoCase, c); }

int CTQString::ReplaceIf(bool (*match)(char, char), char oldChar, char newChar) noexcept
{
    FreeWideCopy();
    int count = 0;
    for (char* p = m_text; p != m_text + GetLength(); ++p) {
        if (match(*p, oldChar)) {
            *p = newChar;
            ++count;
        }
    }
    return count;
}

int CTQString::Replace(char oldChar, char newChar) noexcept { return ReplaceIf(EqualChars, oldChar, newChar); }

int CTQString::ReplaceNoCase(char oldChar, char newChar) noexcept
{
    return ReplaceIf(EqualNoCase, oldChar, newChar);
}

void CTQString::ReplaceAt(const std::vector<int>& positions, std::size_t patternLength, const char* text)
{
    if (positions.empty())
        return;
    const std::size_t textLength = LengthOf(text);
    const std::size_t length = LengthOf(*this);
    const std::size_t newLength = length - positions.size() * patternLength + positions.size() * textLength;
    CTQString result;
    char* out;
    try {
        out = result.AllocBuffer(CheckedLength(newLength));
    } catch (const CTQMemoryException&) {
        throw CTQMemoryException(static_cast<std::uint32_t>(std::min<std::size_t>(
            newLength + 1, std::numeric_limits<std::uint32_t>::max())));
    }
    std::size_t from = 0;
    for (const int position : positions) {
        const std::size_t at = static_cast<std::size_t>(position);
        out = std::copy(m_text + from, m_text + at, out);
        out = std::copy(text, text + textLength, out);
        from = at + patternLength;
    }
    out = std::copy(m_text + from, m_text + length, out);
    *out = '\0';
    Swap(result);
}

int CTQString::Replace(const char* pattern, const char* text)
{
    RequirePattern(pattern);
    const std::string replacement = text == nullptr ? std::string() : std::string(text);
    const std::vector<int> positions = FindAll(m_text, pattern, false);
    ReplaceAt(positions, std::strlen(pattern), replacement.c_str());
    return static_cast<int>(positions.size());
}

int CTQString::ReplaceNoCase(const char* pattern, const char* text)
{
    RequirePattern(pattern);
    const std::string replacement = text == nullptr ? std::string() : std::string(text);
    const std::string upperText = UpperCopy(m_text);
    const std::string upperPattern = UpperCopy(pattern);
    const std::vector<int> positions = FindAll(upperText.c_str(), upperPattern.c_str(), false);
    ReplaceAt(positions, upperPattern.size(), replacement.c_str());
    return static_cast<int>(positions.size());
}

void CTQString::TrimLeftWhile(bool (*drop)(char, const char*), const char* arg)
{
    const int length = GetLength();
    int first = 0;
    while (first < length && drop(m_text[first], arg))
        ++first;
    if (first > 0) {
        std::memmove(m_text, m_text + first, static_cast<std::size_t>(length - first));
        AllocBuffer(length - first)[length - first] = '\0';
    }
}

void CTQString::TrimRightWhile(bool (*drop)(char, const char*), const char* arg)
{
    const int length = GetLength();
    int end = length;
    while (end > 0 && drop(m_text[end - 1], arg))
        --end;
    if (end < length)
        AllocBuffer(end)[end] = '\0';
}

void CTQString::TrimLeft() { TrimLeftWhile(IsSpaceChar, nullptr); }
void CTQString::TrimLeft(char c) { TrimLeftWhile(IsThisChar, &c); }
void CTQString::TrimLeft(const char* set) { TrimLeftWhile(IsInSet, set); }
void CTQString::TrimRight() { TrimRightWhile(IsSpaceChar, nullptr); }
void CTQString::TrimRight(char c) { TrimRightWhile(IsThisChar, &c); }
void CTQString::TrimRight(const char* set) { TrimRightWhile(IsInSet, set); }

// ---- Direct access -----------------------------------------------------------

char* CTQString::GetBuffer(int n)
{
    if (n < 0)
        throw CTQIndexException(n, 0, kMaxIndex);
    char* p = AllocBuffer(n);
    p[n] = '\0';
    GetHeader()->length = -1;
    return p;
}

int CTQString::ReleaseBuffer(int n)
{
    if (n < -1)
        throw CTQIndexException(n, -1, kMaxIndex);
    const std::size_t blockSize = malloc_usable_size(GetHeader());
    const std::size_t capacity = blockSize - kHeaderSize;
    // The caller may have overwritten the terminator: never read past the block.
    std::size_t length = strnlen(m_text, capacity);
    if (length >= capacity) {
        GetHeader()->length = 0;
        m_text[0] = '\0';
        throw CTQIndexException(static_cast<int>(std::min<std::size_t>(length, kMaxIndex)), 0,
                                static_cast<int>(std::min<std::size_t>(blockSize - 1, kMaxIndex)));
    }
    if (n >= 0)
        length = std::min(length, static_cast<std::size_t>(n));
    AllocBuffer(static_cast<int>(length))[length] = '\0';
    return static_cast<int>(length);
}

tqc::BSTR CTQString::GetBSTR()
{
    Header* header = GetHeader();
    if (header->wide == nullptr) {
        const std::size_t length = LengthOf(*this);
        const std::size_t units = tqc::Utf16LengthOf(m_text, length);
        if (units > std::numeric_limits<std::uint32_t>::max())
            throw CTQMemoryException();
        tqc::BSTR wide = tqc::AllocWideString(nullptr, static_cast<std::uint32_t>(units));
        if (wide == nullptr)
            throw CTQMemoryException();
        tqc::Utf8ToUtf16(m_text, length, wide);
        header->wide = wide;
    }
    return header->wide;
}

// ---- String tables -----------------------------------------------------------

bool CTQString::LoadString(tqc::ModuleHandle module, unsigned id)
{
    constexpr std::size_t kMaxLoaded = 511;
    const char* text = tqc::FindModuleString(module, id, tqc::kNeutralLanguage);
    if (text == nullptr || *text == '\0')
        return false;
    std::size_t length = strnlen(text, kMaxLoaded + 1);
    if (length > kMaxLoaded) {
        // Cut at a character boundary: never keep half of a UTF-8 sequence.
        length = kMaxLoaded;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    Assign(text, length);
    return true;
}

bool CTQString::LoadString(tqc::ModuleHandle module, unsigned id, std::uint16_t language)
{
    const char* text = tqc::FindModuleString(module, id, language);
    if (text == nullptr)
        return LoadString(module, id);
    Assign(text, std::strlen(text));
    return true;
}

// ---- Splitting and joining ---------------------------------------------------

namespace {

// Sets left and right to the parts around index `at` (-1: left = text, right
// empty). Both parts are taken before either output is written, so an output
// may be the text itself.
void SplitAround(const CTQString& text, CTQString& left, CTQString& right, int at)
{
    const CTQString before = at < 0 ? text : text.Left(at);
    const CTQString after = at < 0 ? CTQString() : text.Mid(at + 1);
    left = before;
    right = after;
}

}  // namespace

int CTQString::SplitAt(const CTQString& text, CTQString& left, CTQString& right, char c)
{
    const int at = text.Find(c);
    SplitAround(text, left, right, at);
    return at < 0 ? 0 : 1;
}

int CTQString::SplitAtAny(const CTQString& text, CTQString& left, CTQString& right, const char* set)
{
    const int at = text.FindOneOf(set);
    const int which = at < 0 ? -1 : static_cast<int>(std::strchr(set, text.m_text[at]) - set);
    SplitAround(text, left, right, at);
    return which;
}

CTQString::List CTQString::SplitAll(const CTQString& text, const char* set)
{
    List parts;
    const char* begin = text.m_text;
    const char* end = begin + text.GetLength();
    for (const char* p = begin; p <= end; ++p) {
        if (p == end || IsInSet(*p, set)) {
            if (p > begin)
                parts.push_back(Part(begin, static_cast<int>(p - begin)));
            begin = p + 1;
        }
    }
    return parts;
}

CTQString::List CTQString::Split(const CTQString& text, char separator, char escape)
{
    List parts;
    std::string current;
    bool escaped = false;
    for (const char* p = text.m_text; p != text.m_text + text.GetLength(); ++p) {
        const char c = *p;
        if (escaped) {
            if (c == separator || c == escape)
                current += c;
            escaped = false;
        } else if (c == escape) {
            escaped = true;
        } else if (c == separator) {
            parts.emplace_back(current.c_str());
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.emplace_back(current.c_str());
    return parts;
}

CTQString CTQString::Join(const List& items, char separator, char escape)
{
    const char escapeText[] = {escape, '\0'};
    const char doubledEscape[] = {escape, escape, '\0'};
    const char separatorText[] = {separator, '\0'};
    const char escapedSeparator[] = {escape, separator, '\0'};
    CTQString result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        CTQString item(items[i]);
        if (escape != '\0') {
            item.Replace(escapeText, doubledEscape);
            if (separator != '\0')
                item.Replace(separatorText, escapedSeparator);
        }
        // The last item is escaped too, so that Split gives the list back.
        if (i + 1 < items.size() || item.IsEmpty())
            item.Append(separator);
        result.Append(item);
    }
    return result;
}

bool operator<(const CTQString& a, const CTQString& b) noexcept { return std::strcmp(a, b) < 0; }

bool operator==(const CTQString& a, const CTQString& b) noexcept
{
    return a.GetLength() == b.GetLength() && std::memcmp(a.m_text, b.m_text, LengthOf(a)) == 0;
}

bool operator==(const CTQString& a, const char* b) noexcept
{
    return b != nullptr && std::strcmp(a, b) == 0;
}
