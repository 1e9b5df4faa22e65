#include "common/files/xml_tree.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/files/page_arena.h"
#include "common/files/xml_part.h"
#include "common/text/wide_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tqc {

namespace {

using XmlString = std::u16string;
using XmlView = std::u16string_view;

// FNV-1a over the UTF-16 units of a name.
struct XmlViewHash {
    std::size_t operator()(XmlView name) const noexcept
    {
        std::size_t hash = 14695981039346656037ull;
        for (char16_t c : name)
            hash = (hash ^ static_cast<std::size_t>(c)) * 1099511628211ull;
        return hash;
    }
};


}  // namespace

// What a tree makes in its memory: elements, attribute lists and texts.
class XmlArena {
public:
    explicit XmlArena(PageArena& memory) : m_memory(memory) {}

    XmlElement* MakeElement(XmlText name)
    {
        return new (m_memory.Allocate(sizeof(XmlElement), alignof(XmlElement))) XmlElement(name);
    }
    XmlAttribute* MakeAttributes(std::size_t count)
    {
        return count == 0 ? nullptr
                          : static_cast<XmlAttribute*>(m_memory.Allocate(count * sizeof(XmlAttribute), alignof(XmlAttribute)));
    }
    // The text copied here, followed by a NUL.
    XmlText Copy(std::string_view text)
    {
        if (text.empty())
            return {};
        char* const at = StartText(text.size());
        std::memcpy(at, text.data(), text.size());
        return EndText(at, text.size());
    }
    // Room for a text of at most `most` bytes, to be written at once and
    // ended by EndText before anything else is made.
    char* StartText(std::size_t most) { return static_cast<char*>(m_memory.Allocate(most + 1, 1)); }
    // The text of that size written at the start; the room after it is
    // handed out again.
    XmlText EndText(char* start, std::size_t size)
    {
        start[size] = '\0';
        m_memory.TrimLast(start, size + 1);
        return {start, size};
    }

private:
    PageArena& m_memory;
};

namespace {

// The UTF-16 text as UTF-8 in the arena.
XmlText ToUtf8(XmlArena& arena, const char16_t* text, std::size_t length)
{
    if (length == 0)
        return {};
    // Names, ids and numbers are mostly ASCII: one byte a unit, copied as it is.
    std::size_t ascii = 0;
    while (ascii < length && text[ascii] < 0x80)
        ++ascii;
    char* const out = arena.StartText(ascii == length ? length : 3 * length);  // a unit takes up to three bytes
    if (ascii == length) {
        for (std::size_t i = 0; i < length; ++i)
            out[i] = static_cast<char>(text[i]);
        return arena.EndText(out, length);
    }
    return arena.EndText(out, Utf16ToUtf8(text, length, out));
}

XmlText ToUtf8(XmlArena& arena, std::u16string_view text) { return ToUtf8(arena, text.data(), text.size()); }

}  // namespace

const XmlText& XmlElement::Attribute(std::string_view name) const
{
    static const XmlText kNone;
    const XmlText* value = FindAttribute(name);
    return value ? *value : kNone;
}

const XmlText* XmlElement::FindAttribute(std::string_view name) const
{
    for (const XmlAttribute& attribute : AllAttributes())
        if (attribute.name == name)
            return &attribute.value;
    return nullptr;
}

// Builds the element tree from the XML library's events. Only the text that
// starts an element is gathered: once a child element, a comment, a
// processing instruction or a CDATA section comes, the element's text is
// complete.
class XmlTreeBuilder final : public XmlParseEvents {
public:
    explicit XmlTreeBuilder(XmlArena& arena) : m_arena(arena) {}

    XmlElement* Root() const { return m_root; }
    bool HasRoot() const override { return m_root != nullptr; }

    void StartElement(std::u16string_view name, const XmlEventAttribute* attributes, std::size_t count,
                      bool isEmpty) override
    {
        EndText();
        XmlElement* const element = m_arena.MakeElement(Name(name));
        XmlAttribute* const list = m_arena.MakeAttributes(count);
        for (std::size_t i = 0; i < count; ++i)
            new (list + i) XmlAttribute{Name(attributes[i].name), ToUtf8(m_arena, attributes[i].value)};
        element->m_attributes = list;
        element->m_attributeCount = count;
        if (m_open.empty()) {
            if (!m_root)
                m_root = element;
        } else {
            OpenElement& parent = m_open.back();
            (parent.lastChild ? parent.lastChild->m_next : parent.element->m_firstChild) = element;
            parent.lastChild = element;
        }
        if (!isEmpty) {
            m_open.push_back({element, nullptr});
            m_inText = true;
        }
    }
    void EndElement() override
    {
        EndText();
        if (!m_open.empty())
            m_open.pop_back();
    }
    void Characters(std::u16string_view text, bool cdataSection) override
    {
        if (cdataSection)
            EndText();
        else if (m_inText)
            m_text.append(text);
    }
    void Markup() override { EndText(); }

private:
    // A document repeats a few names many times: each is transcoded once,
    // then found by its UTF-16 text.
    XmlText Name(XmlView text)
    {
        if (const auto known = m_byText.find(text); known != m_byText.end())
            return known->second;
        const XmlText kept = ToUtf8(m_arena, text.data(), text.size());
        const XmlString& key = m_texts.emplace_back(text);
        m_byText.emplace(XmlView(key), kept);
        return kept;
    }
    // Hands the gathered characters to the innermost open element.
    void EndText()
    {
        if (m_inText && !m_open.empty() && !m_text.empty())
            m_open.back().element->m_text = ToUtf8(m_arena, m_text.data(), m_text.size());
        m_text.clear();
        m_inText = false;
    }

    struct OpenElement {
        XmlElement* element;
        XmlElement* lastChild;
    };

    XmlArena& m_arena;
    std::deque<XmlString> m_texts;  // the keys' storage, which stays in place
    std::unordered_map<XmlView, XmlText, XmlViewHash> m_byText;
    XmlElement* m_root = nullptr;
    std::vector<OpenElement> m_open;
    XmlString m_text;
    bool m_inText = false;
};

// Reads a plain document (see XmlTree::FromPlainText) into the tree that
// XmlTreeBuilder makes of the library's events for the same text: the same
// names, attribute values (a literal tab or line feed in a value becomes a
// space, as the library normalises it), texts and siblings. Anything outside
// the plain form, and anything not well formed, makes it decline (null), so
// that the library reads the document and reports what it finds.
class XmlPlainReader {
public:
    XmlPlainReader(const char* text, std::size_t length, XmlArena& arena)
        : m_p(text), m_end(text + length), m_arena(arena)
    {
    }
    // A reader that leaves the plain values and texts where they are in the
    // text, which it writes into: each is ended by a NUL written over the
    // quote or the '<' after it, which the reading never goes back to. When
    // it declines, the text is no longer what it was.
    XmlPlainReader(char* text, std::size_t length, XmlArena& arena, bool inPlace)
        : m_p(text), m_end(text + length), m_arena(arena), m_writable(inPlace ? text : nullptr)
    {
    }

    XmlElement* Read()
    {
        if (!m_p || !Declaration() || !Misc() || !At('<'))
            return nullptr;
        XmlElement* root = Elements();
        if (!root || !Misc() || m_p != m_end)
            return nullptr;
        return root;
    }

private:
    // More attributes on one element are left to the library, whose check of
    // repeated names does not grow with their square.
    static constexpr std::size_t kMaxAttributes = 64;

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
    // What an ASCII byte may be in a name: bit 1 its start, bit 2 the rest.
    static constexpr std::array<std::uint8_t, 256> kNameBytes = [] {
        std::array<std::uint8_t, 256> bytes{};
        for (int c = 0; c < 256; ++c) {
            const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
            const bool rest = start || (c >= '0' && c <= '9') || c == '.' || c == '-';
            bytes[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((start ? 1 : 0) | (rest ? 2 : 0));
        }
        return bytes;
    }();
    // Bytes that text (bit 1) or an attribute value (bit 2) takes as they
    // stand: printable ASCII but for the markup each of them stops at, and in
    // text the tab and the line feed too.
    static constexpr std::array<std::uint8_t, 256> kPlainBytes = [] {
        std::array<std::uint8_t, 256> bytes{};
        for (int c = 0x20; c < 0x80; ++c) {
            const bool text = c != '<' && c != '&' && c != ']';
            const bool value = c != '<' && c != '&' && c != '"' && c != '\'';
            bytes[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((text ? 1 : 0) | (value ? 2 : 0));
        }
        bytes['\t'] = bytes['\n'] = 1;
        return bytes;
    }();
    // Skips the bytes of the kind (a bit of kPlainBytes).
    void SkipPlain(std::uint8_t kind)
    {
#if defined(__SSE2__)
        // Sixteen bytes at a time: the first that the kind does not take ends
        // the run. Compared as signed, a byte of 0x80 or more is below 0x20 too.
        const auto same = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        while (m_end - m_p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p));
            __m128i stop = _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                                        _mm_or_si128(same(bytes, '<'), same(bytes, '&')));
            if (kind == 1)
                stop = _mm_andnot_si128(_mm_or_si128(same(bytes, '\t'), same(bytes, '\n')),
                                        _mm_or_si128(stop, same(bytes, ']')));
            else
                stop = _mm_or_si128(stop, _mm_or_si128(same(bytes, '"'), same(bytes, '\'')));
            if (const int mask = _mm_movemask_epi8(stop); mask != 0) {
                m_p += __builtin_ctz(static_cast<unsigned>(mask));
                return;
            }
            m_p += 16;
        }
#endif
        while (m_p < m_end && (kPlainBytes[static_cast<unsigned char>(*m_p)] & kind) != 0)
            ++m_p;
    }
    static bool IsNameStart(char c) { return (kNameBytes[static_cast<unsigned char>(c)] & 1) != 0; }
    static bool IsNameChar(char c) { return (kNameBytes[static_cast<unsigned char>(c)] & 2) != 0; }
    static bool IsXmlChar(std::uint32_t c)
    {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
               (c >= 0x10000 && c <= 0x10FFFF);
    }
    // Where a translated text is written: room in the arena of the length of
    // its markup, which a reference or a normalised space never outgrows.
    struct TextOut {
        char* at;
        void Put(char c) { *at++ = c; }
        void Put(const char* from, const char* to)
        {
            std::memcpy(at, from, static_cast<std::size_t>(to - from));
            at += to - from;
        }
    };
    static void AppendUtf8(TextOut& out, std::uint32_t c)
    {
        if (c < 0x80) {
            out.Put(static_cast<char>(c));
        } else if (c < 0x800) {
            out.Put(static_cast<char>(0xC0 | (c >> 6)));
            out.Put(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.Put(static_cast<char>(0xE0 | (c >> 12)));
            out.Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.Put(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.Put(static_cast<char>(0xF0 | (c >> 18)));
            out.Put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.Put(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }

    bool At(char c) const { return m_p < m_end && *m_p == c; }
    bool Take(char c)
    {
        if (!At(c))
            return false;
        ++m_p;
        return true;
    }
    bool Take(std::string_view text)
    {
        if (static_cast<std::size_t>(m_end - m_p) < text.size() || std::string_view(m_p, text.size()) != text)
            return false;
        m_p += text.size();
        return true;
    }
    // Skips white space; true when there was some.
    bool SkipSpace()
    {
        const char* start = m_p;
        while (m_p < m_end && IsSpace(*m_p))
            ++m_p;
        return m_p != start;
    }
    // An ASCII name; empty when there is none.
    std::string_view ScanName()
    {
        const char* start = m_p;
        if (m_p < m_end && IsNameStart(*m_p))
            for (++m_p; m_p < m_end && IsNameChar(*m_p); ++m_p) {
            }
        return std::string_view(start, static_cast<std::size_t>(m_p - start));
    }
    // A hash of a name taken eight bytes at a time (the last word may
    // overlap the one before), mixed so that the low bits pick the slot.
    static std::size_t NameHash(std::string_view name)
    {
        const std::size_t size = name.size();
        std::uint64_t hash = size * 0x9E3779B97F4A7C15ull;
        const auto mix = [&hash](std::uint64_t word) {
            hash = (hash ^ word) * 0xC2B2AE3D27D4EB4Full;
            hash ^= hash >> 31;
        };
        if (size < 8) {
            std::uint64_t word = 0;
            for (char c : name)
                word = (word << 8) | static_cast<unsigned char>(c);
            mix(word);
        } else {
            std::uint64_t word = 0;
            for (std::size_t at = 0; at + 8 < size; at += 8) {
                std::memcpy(&word, name.data() + at, 8);
                mix(word);
            }
            std::memcpy(&word, name.data() + size - 8, 8);
            mix(word);
        }
        return static_cast<std::size_t>(hash ^ (hash >> 29));
    }
    // The kept name of the text: a document repeats a few names many times,
    // found here in a small open table.
    XmlText Intern(std::string_view name)
    {
        const std::size_t hash = NameHash(name);
        if (m_known.empty())
            m_known.resize(256);
        for (std::size_t slot = hash & (m_known.size() - 1);; slot = (slot + 1) & (m_known.size() - 1)) {
            const XmlText known = m_known[slot];
            if (known.empty())
                break;
            if (known == name)
                return known;
        }
        const XmlText kept = m_arena.Copy(name);
        if (2 * ++m_knownCount > m_known.size()) {
            // Kept at most half full: every name placed again in a table twice the size.
            std::vector<XmlText> old(m_known.size() * 2);
            old.swap(m_known);
            for (const XmlText entry : old)
                if (!entry.empty())
                    Place(entry);
        }
        Place(kept);
        return kept;
    }
    void Place(XmlText name)
    {
        std::size_t slot = NameHash(name) & (m_known.size() - 1);
        while (!m_known[slot].empty())
            slot = (slot + 1) & (m_known.size() - 1);
        m_known[slot] = name;
    }
    // One well-formed UTF-8 sequence of a character that XML allows, at a byte
    // of 0x80 or more; false otherwise.
    bool SkipUtf8()
    {
        const auto lead = static_cast<unsigned char>(*m_p);
        int more = 0;
        std::uint32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (m_end - m_p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            const auto next = static_cast<unsigned char>(m_p[i]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        if ((more == 2 && c < 0x800) || (more == 3 && c < 0x10000) || !IsXmlChar(c))
            return false;
        m_p += more + 1;
        return true;
    }
    // A character of text, a comment or a value that needs no translation,
    // skipped; false at one that is not allowed.
    bool SkipChar()
    {
        const auto c = static_cast<unsigned char>(*m_p);
        if (c >= 0x80)
            return SkipUtf8();
        if (c < 0x20 && c != '\t' && c != '\n')
            return false;
        ++m_p;
        return true;
    }
    // A character or predefined entity reference at '&', appended to the
    // output when there is one.
    bool Reference(TextOut* out)
    {
        ++m_p;
        if (Take('#')) {
            const bool hex = Take('x');
            std::uint32_t c = 0;
            int digits = 0;
            for (; m_p < m_end && *m_p != ';'; ++m_p, ++digits) {
                const char d = *m_p;
                std::uint32_t value = 0;
                if (d >= '0' && d <= '9')
                    value = static_cast<std::uint32_t>(d - '0');
                else if (hex && d >= 'a' && d <= 'f')
                    value = static_cast<std::uint32_t>(d - 'a' + 10);
                else if (hex && d >= 'A' && d <= 'F')
                    value = static_cast<std::uint32_t>(d - 'A' + 10);
                else
                    return false;
                c = c * (hex ? 16 : 10) + value;
                if (c > 0x10FFFF)
                    return false;
            }
            if (digits == 0 || !Take(';') || !IsXmlChar(c))
                return false;
            if (out)
                AppendUtf8(*out, c);
            return true;
        }
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
        for (const auto& [name, c] : kEntities)
            if (Take(name)) {
                if (out)
                    out->Put(c);
                return true;
            }
        return false;
    }
    // The XML declaration, when there is one: version 1.0, UTF-8.
    bool Declaration()
    {
        if (!(m_end - m_p > 5 && std::string_view(m_p, 5) == "<?xml" && IsSpace(m_p[5])))
            return true;  // none; a processing instruction "<?xml-..." is declined later
        m_p += 5;
        bool space = SkipSpace();
        if (!PseudoAttribute(space, "version", {"1.0"}))
            return false;
        space = SkipSpace();
        if (space && At('e')) {
            if (!PseudoAttribute(space, "encoding", {"UTF-8", "utf-8"}))
                return false;
            space = SkipSpace();
        }
        if (space && At('s')) {
            if (!PseudoAttribute(space, "standalone", {"yes", "no"}))
                return false;
            SkipSpace();
        }
        return Take("?>");
    }
    bool PseudoAttribute(bool space, std::string_view name, std::initializer_list<std::string_view> values)
    {
        if (!space || !Take(name))
            return false;
        SkipSpace();
        if (!Take('='))
            return false;
        SkipSpace();
        if (!At('"') && !At('\''))
            return false;
        const char quote = *m_p++;
        const char* start = m_p;
        while (m_p < m_end && *m_p != quote)
            ++m_p;
        const std::string_view value(start, static_cast<std::size_t>(m_p - start));
        if (!Take(quote))
            return false;
        for (std::string_view allowed : values)
            if (value == allowed)
                return true;
        return false;
    }
    // White space and comments before or after the document element.
    bool Misc()
    {
        for (;;) {
            SkipSpace();
            if (!(m_end - m_p >= 4 && std::string_view(m_p, 4) == "<!--"))
                return true;
            ++m_p;
            if (!Comment())
                return false;
        }
    }
    // A comment after its '<'.
    bool Comment()
    {
        if (!Take("!--"))
            return false;
        while (m_p < m_end) {
            if (*m_p == '-' && m_end - m_p >= 2 && m_p[1] == '-') {
                m_p += 2;
                return Take('>');
            }
            if (!SkipChar())
                return false;
        }
        return false;
    }
    // An attribute value after its opening quote, up to and with its closing
    // quote, gathered into the output when there is one; `plain` is made
    // false when the value is not the bytes between the quotes as they stand.
    bool AttributeValue(TextOut* out, char quote, bool& plain)
    {
        const char* run = m_p;
        while (m_p < m_end) {
            SkipPlain(2);
            if (m_p == m_end)
                break;
            const char c = *m_p;
            if (c == quote) {
                if (out)
                    out->Put(run, m_p);
                ++m_p;
                return true;
            }
            if (c == '<')
                return false;
            if (c == '&' || c == '\t' || c == '\n') {
                plain = false;
                if (out)
                    out->Put(run, m_p);
                if (c != '&') {
                    if (out)
                        out->Put(' ');
                    ++m_p;
                } else if (!Reference(out)) {
                    return false;
                }
                run = m_p;
                continue;
            }
            if (!SkipChar())
                return false;
        }
        return false;
    }
    // Character data up to the next markup, gathered into the output when
    // there is one; `plain` is made false when the text is not its bytes as
    // they stand.
    bool Content(TextOut* out, bool& plain)
    {
        const char* run = m_p;
        while (m_p < m_end) {
            SkipPlain(1);
            if (m_p == m_end)
                break;
            const char c = *m_p;
            if (c == '<') {
                if (out)
                    out->Put(run, m_p);
                return true;
            }
            if (c == '&') {
                plain = false;
                if (out)
                    out->Put(run, m_p);
                if (!Reference(out))
                    return false;
                run = m_p;
                continue;
            }
            if (c == ']' && m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>')
                return false;
            if (!SkipChar())
                return false;
        }
        return false;  // the document ends inside an element
    }
    // The text between the two places, which Read() checked, read again and
    // translated into the arena: `again` reads it into an output.
    template <class ReadAgain>
    XmlText Translated(const char* start, const char* end, ReadAgain again)
    {
        const char* const after = m_p;
        m_p = start;
        char* const text = m_arena.StartText(static_cast<std::size_t>(end - start));
        TextOut out{text};
        again(out);
        m_p = after;
        return m_arena.EndText(text, static_cast<std::size_t>(out.at - text));
    }
    // A start tag after its '<'; `empty` tells "<name/>".
    XmlElement* StartTag(bool& empty)
    {
        const std::string_view name = ScanName();
        if (name.empty())
            return nullptr;
        const XmlText elementName = Intern(name);
        // The attributes are checked first, and their values kept where they
        // are in the text, so that the element's list is made once at its
        // size and each value is made once, in its place.
        m_attributes.clear();
        for (;;) {
            const bool space = SkipSpace();
            if (At('>') || At('/')) {
                empty = *m_p++ == '/';
                if (empty && !Take('>'))
                    return nullptr;
                XmlAttribute* const list = m_arena.MakeAttributes(m_attributes.size());
                for (std::size_t i = 0; i < m_attributes.size(); ++i) {
                    const RawAttribute& attribute = m_attributes[i];
                    const XmlText value =
                        attribute.plain ? InPlaceOrCopied(attribute.value, attribute.end)
                                        : Translated(attribute.value, attribute.end, [&](TextOut& out) {
                                              bool plain = true;
                                              AttributeValue(&out, *attribute.end, plain);
                                          });
                    new (list + i) XmlAttribute{attribute.name, value};
                }
                XmlElement* const element = m_arena.MakeElement(elementName);
                element->m_attributes = list;
                element->m_attributeCount = m_attributes.size();
                return element;
            }
            const std::string_view attribute = ScanName();
            if (!space || attribute.empty() || m_attributes.size() == kMaxAttributes)
                return nullptr;
            SkipSpace();
            if (!Take('='))
                return nullptr;
            SkipSpace();
            if (!At('"') && !At('\''))
                return nullptr;
            const char quote = *m_p++;
            const XmlText attributeName = Intern(attribute);
            for (const RawAttribute& known : m_attributes)
                if (known.name.data() == attributeName.data())  // each name is kept once
                    return nullptr;
            const char* const value = m_p;
            bool plain = true;
            if (!AttributeValue(nullptr, quote, plain))
                return nullptr;
            m_attributes.push_back({attributeName, value, m_p - 1, plain});
        }
    }
    // The document element and everything in it, at its '<'.
    XmlElement* Elements()
    {
        XmlElement* root = nullptr;
        struct OpenElement {
            XmlElement* element;
            XmlElement* lastChild;
        };
        std::vector<OpenElement> open;
        do {
            ++m_p;  // the '<'
            XmlElement* made = nullptr;
            bool empty = false;
            if (At('/')) {
                ++m_p;
                const std::string_view name = ScanName();
                SkipSpace();
                if (open.empty() || !Take('>') || name != open.back().element->Name())
                    return nullptr;
                open.pop_back();
            } else if (At('!')) {
                if (open.empty() || !Comment())
                    return nullptr;
            } else {
                made = StartTag(empty);
                if (!made || (open.empty() && root))
                    return nullptr;
                if (open.empty()) {
                    root = made;
                } else {
                    OpenElement& parent = open.back();
                    (parent.lastChild ? parent.lastChild->m_next : parent.element->m_firstChild) = made;
                    parent.lastChild = made;
                }
                if (!empty)
                    open.push_back({made, nullptr});
            }
            if (open.empty())
                break;
            // The character data right after a start tag is the element's
            // text; any other run is layout between elements.
            const char* const start = m_p;
            bool plain = true;
            if (!Content(nullptr, plain))
                return nullptr;
            if (made && !empty && m_p != start)
                made->m_text = plain ? InPlaceOrCopied(start, m_p)
                                     : Translated(start, m_p, [&](TextOut& out) { Content(&out, plain); });
        } while (!open.empty());
        return root;
    }

    // A plain value or text: where it is when the text is writable, ended by
    // a NUL over the byte after it (which the reading has passed), else a
    // copy in the arena.
    XmlText InPlaceOrCopied(const char* start, const char* end)
    {
        const auto size = static_cast<std::size_t>(end - start);
        if (!m_writable || size == 0)
            return m_arena.Copy(std::string_view(start, size));
        m_writable[end - m_writable] = '\0';
        return XmlText(start, size);
    }

    const char* m_p;
    const char* m_end;
    XmlArena& m_arena;
    char* m_writable = nullptr;
    std::vector<XmlText> m_known;  // a power of two of slots, the empty ones empty
    std::size_t m_knownCount = 0;
    // An attribute of the start tag being read: its name, and its value as
    // the text holds it, between the quotes (`end` at the closing one);
    // `plain` when that is the value as it stands.
    struct RawAttribute {
        XmlText name;
        const char* value;
        const char* end;
        bool plain;
    };
    std::vector<RawAttribute> m_attributes;
};

namespace {

// The library's tree of the text, or of the file at the path, in the arena
// (the XML part checks the whole document before the tree is handed out).
XmlElement* ParseTree(const char* text, std::size_t length, const std::string& what, XmlArena& arena)
{
    XmlTreeBuilder builder(arena);
    GetXmlPart().ParseText(text, length, what, builder);
    return builder.Root();
}

XmlElement* ParseTree(const std::string& path, XmlArena& arena)
{
    XmlTreeBuilder builder(arena);
    GetXmlPart().ParseFile(path, builder);
    return builder.Root();
}

// The bytes of a file, in memory of their own that goes back whole.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() { Reset(); }

    // No bytes; the memory goes back.
    void Reset()
    {
        if (m_memory.at)
            UnmapPages(std::exchange(m_memory, PageMapping{nullptr, 0}));
        m_size = 0;
    }

    // Room for that many bytes.
    char* Make(std::size_t size)
    {
        m_memory = MapPages(size);
        m_size = size;
        return m_memory.at;
    }
    const char* data() const { return m_memory.at; }
    char* data() { return m_memory.at; }
    std::size_t size() const { return m_size; }
    // The pages, which the caller now gives back (UnmapPages).
    PageMapping Release() { return std::exchange(m_memory, PageMapping{nullptr, 0}); }

private:
    PageMapping m_memory{nullptr, 0};
    std::size_t m_size = 0;
};

// The bytes of a regular file of at most kMaxPlainFile bytes; false otherwise
// (the library then reads the file and reports what it finds).
constexpr std::size_t kMaxPlainFile = std::size_t{2} << 30;
bool ReadPlainFile(const std::string& path, FileBytes& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<std::uint64_t>(info.st_size) <= kMaxPlainFile;
    if (read) {
        char* const at = bytes.Make(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (read && done < bytes.size()) {
            const ssize_t got = ::read(fd, at + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            read = got > 0;
            if (read)
                done += static_cast<std::size_t>(got);
        }
        // A file that grew meanwhile is left to the library as well.
        char more = 0;
        read = read && ::read(fd, &more, 1) == 0;
    }
    ::close(fd);
    return read;
}

// The first block of the tree of a text of that length: a patch file's tree
// takes up to about twice its text, its elements and attribute lists being
// larger than their markup. What is never written takes no memory.
std::size_t ExpectedTreeBytes(std::size_t length) { return 2 * length; }

// Whether the document is read as UTF-8: no byte order mark of UTF-16 (nor
// the zero byte of its first character), and a declaration that names no
// other encoding.
bool ReadAsUtf8(std::string_view text)
{
    if (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0' || (text.substr(0, 2) == "\xFE\xFF") ||
                             (text.substr(0, 2) == "\xFF\xFE")))
        return false;
    if (!text.starts_with("<?xml"))
        return true;
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const std::size_t named = declaration.find("encoding");
    if (named == std::string_view::npos)
        return true;
    const std::size_t quote = declaration.find_first_of("\"'", named);
    if (quote == std::string_view::npos)
        return true;
    const std::size_t end = declaration.find(declaration[quote], quote + 1);
    std::string name(declaration.substr(quote + 1, end == std::string_view::npos ? 0 : end - quote - 1));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name == "UTF-8" || name == "UTF8";
}

// A document read as UTF-8 that holds a byte of no UTF-8 sequence is not well
// formed: its place is told, where the library tells the start of the block
// it was decoding.
void RefuseNonUtf8(const char* text, std::size_t length, const std::string& what)
{
    const std::size_t valid = ValidUtf8Length(text, length);
    if (valid == length || !ReadAsUtf8(std::string_view(text, length)))
        return;
    const std::string_view before(text, valid);
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const std::size_t line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const std::size_t column = Utf16LengthOf(text + lineStart, valid - lineStart) + 1;
    char fault[64];
    std::snprintf(fault, sizeof fault, "the byte 0x%02X is not UTF-8", static_cast<unsigned char>(text[valid]));
    throw XmlSyntaxError("not a well-formed document: " + what + ": line " + std::to_string(line) + ", column " +
                             std::to_string(column) + ": " + fault,
                         line, column, fault);
}

}  // namespace

XmlTree::XmlTree(std::size_t expectedBytes) : m_memory(PageArena::MakeInside(expectedBytes))
{
}

XmlTree::XmlTree(XmlTree&& other) noexcept
    : m_memory(std::exchange(other.m_memory, nullptr)),
      m_root(std::exchange(other.m_root, nullptr)),
      m_fileBytes(std::exchange(other.m_fileBytes, nullptr)),
      m_fileMapped(std::exchange(other.m_fileMapped, 0))
{
}

XmlTree& XmlTree::operator=(XmlTree&& other) noexcept
{
    if (this != &other) {
        if (m_memory)
            PageArena::Destroy(m_memory);
        ReleaseFileBytes();
        m_memory = std::exchange(other.m_memory, nullptr);
        m_root = std::exchange(other.m_root, nullptr);
        m_fileBytes = std::exchange(other.m_fileBytes, nullptr);
        m_fileMapped = std::exchange(other.m_fileMapped, 0);
    }
    return *this;
}

XmlTree::~XmlTree()
{
    if (m_memory)
        PageArena::Destroy(m_memory);
    ReleaseFileBytes();
}

void XmlTree::ReleaseFileBytes() noexcept
{
    if (m_fileBytes)
        UnmapPages(PageMapping{m_fileBytes, m_fileMapped});
    m_fileBytes = nullptr;
    m_fileMapped = 0;
}

XmlTree XmlTree::FromFile(const std::string& path)
{
    FileBytes bytes;
    if (ReadPlainFile(path, bytes)) {
        {
            // Read in place: the values and texts stay in the bytes, which
            // the tree keeps.
            XmlTree document(ExpectedTreeBytes(bytes.size()));
            XmlArena arena(*document.m_memory);
            document.m_root = XmlPlainReader(bytes.data(), bytes.size(), arena, true).Read();
            if (document.m_root) {
                const PageMapping pages = bytes.Release();
                document.m_fileBytes = pages.at;
                document.m_fileMapped = pages.size;
                return document;
            }
        }
        // The plain reader wrote into what it declined: the library reads
        // the file's bytes again, in the same pages.
        bytes.Reset();
        if (ReadPlainFile(path, bytes))
            return FromTextByLibrary(bytes.data(), bytes.size(), path);
    }
    // What is there and is no regular file (a folder, a FIFO, a device) is
    // never opened: the library would wait on a FIFO for a writer.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw XmlSyntaxError("cannot read " + path + ": not a regular file");
    XmlTree document(ExpectedTreeBytes(0));
    XmlArena arena(*document.m_memory);
    document.m_root = ParseTree(path, arena);
    return document;
}

XmlTree XmlTree::FromText(const char* text, std::size_t length, const std::string& what)
{
    if (std::optional<XmlTree> plain = FromPlainText(text, length))
        return std::move(*plain);
    return FromTextByLibrary(text, length, what);
}

std::optional<XmlTree> XmlTree::FromPlainText(const char* text, std::size_t length)
{
    XmlTree document(ExpectedTreeBytes(length));
    XmlArena arena(*document.m_memory);
    document.m_root = XmlPlainReader(text, length, arena).Read();
    if (!document.m_root)
        return std::nullopt;
    return document;
}

XmlTree XmlTree::FromTextByLibrary(const char* text, std::size_t length, const std::string& what)
{
    RefuseNonUtf8(text, length, what);
    XmlTree document(ExpectedTreeBytes(length));
    XmlArena arena(*document.m_memory);
    document.m_root = ParseTree(text, length, what, arena);
    return document;
}

namespace {

// Visits the start and every element below it in document order, until the
// visitor returns false; deep documents take no stack frames.
template <class Visit>
void VisitAtOrBelow(XmlElement* start, Visit&& visit)
{
    std::vector<XmlElement*> pending;
    if (start)
        pending.push_back(start);
    while (!pending.empty()) {
        XmlElement* element = pending.back();
        pending.pop_back();
        if (!visit(element))
            return;
        if (XmlElement* next = element != start ? element->NextSibling() : nullptr)
            pending.push_back(next);
        if (XmlElement* child = element->FirstChild())
            pending.push_back(child);
    }
}

}  // namespace

XmlElement* XmlFindElement(XmlElement* start, std::string_view name)
{
    XmlElement* found = nullptr;
    VisitAtOrBelow(start, [&](XmlElement* element) {
        if (element->Is(name))
            found = element;
        return found == nullptr;
    });
    return found;
}

std::vector<XmlElement*> XmlFindElements(XmlElement* start, std::string_view name)
{
    std::vector<XmlElement*> found;
    VisitAtOrBelow(start, [&](XmlElement* element) {
        if (element->Is(name))
            found.push_back(element);
        return true;
    });
    return found;
}

}  // namespace tqc
