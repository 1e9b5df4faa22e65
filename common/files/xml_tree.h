#pragma once
// A small element tree of an XML document that is plain data (no DTD loaded,
// no external entity resolved, entity expansion bounded), built by one SAX
// parse that checks the whole document first: what readers of patch files and
// catalog caches need, without a DOM.
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tqc {

// A document that is not well formed, or a file that cannot be read; for a
// fault of the document, where its first one lies (1-based) and what it is.
struct XmlSyntaxError : std::runtime_error {
    using std::runtime_error::runtime_error;
    XmlSyntaxError(const std::string& text, std::size_t faultLine, std::size_t faultColumn, std::string what)
        : std::runtime_error(text), line(faultLine), column(faultColumn), fault(std::move(what))
    {
    }
    std::size_t line = 0;  // 0: not told
    std::size_t column = 0;
    std::string fault;
};

// A document whose entities expand past the bound of the data documents
// (kXmlEntityExpansionFactor times the document's size, at least
// kXmlLeastEntityExpansion characters): refused before its expansion takes
// the memory, with that reason.
struct XmlEntityBoundError : XmlSyntaxError {
    using XmlSyntaxError::XmlSyntaxError;
};
inline constexpr std::size_t kXmlEntityExpansionFactor = 4;
inline constexpr std::size_t kXmlLeastEntityExpansion = 64 * 1024;

// A name, value or text of a parsed document: its UTF-8 bytes, which lie in
// the tree's own memory followed by a NUL, so that it is a C string too for
// as long as the tree lives.
class XmlText : public std::string_view {
public:
    constexpr XmlText() : std::string_view("", 0) {}
    constexpr XmlText(const char* text, std::size_t size) : std::string_view(text, size) {}

    const char* c_str() const { return data(); }
};

// An attribute of an element: its name and its value.
struct XmlAttribute {
    XmlText name;
    XmlText value;
};

// An element of a parsed document, as the readers see it: its name, its
// attributes and its text, which is the character data before anything else
// in the element (the value of a leaf such as "<Value>3</Value>"), and its
// child elements. Comments, processing instructions and the layout between
// child elements are not kept. Names and texts are UTF-8. Every element and
// everything it holds lives in the memory of its tree, given back whole with
// the tree; nothing is freed piece by piece.
class XmlElement {
public:
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    const XmlText& Name() const { return m_name; }
    bool Is(std::string_view name) const { return m_name == name; }
    // The attribute's value; empty when the element has none of that name.
    const XmlText& Attribute(std::string_view name) const;
    // The attribute's value, null when the element has none of that name.
    const XmlText* FindAttribute(std::string_view name) const;
    // Every attribute in document order.
    std::span<const XmlAttribute> AllAttributes() const { return {m_attributes, m_attributeCount}; }
    const XmlText& Text() const { return m_text; }
    XmlElement* FirstChild() const { return m_firstChild; }
    XmlElement* NextSibling() const { return m_next; }

private:
    friend class XmlTreeBuilder;
    friend class XmlPlainReader;
    friend class XmlArena;
    explicit XmlElement(XmlText name) : m_name(name) {}

    XmlText m_name;
    XmlText m_text;
    const XmlAttribute* m_attributes = nullptr;
    std::size_t m_attributeCount = 0;
    XmlElement* m_firstChild = nullptr;
    XmlElement* m_next = nullptr;
};

class PageArena;

// A parsed document: the tree of its elements.
class XmlTree {
public:
    // The file's tree; XmlSyntaxError when it cannot be read or is not well
    // formed. A regular file is read whole first, whatever bytes its path
    // holds, and its text is read as FromText reads it; what is no regular
    // file (a folder, a FIFO) is refused unopened. A plain document's values
    // and texts that need no translation stay in the file's bytes, which the
    // tree then keeps: they cost their file's size once, not twice. The
    // bytes are read, not mapped, so that a file cut short or rewritten while
    // its tree lives changes nothing of the tree.
    static XmlTree FromFile(const std::string& path);
    // The text in memory; `what` names it in the error.
    static XmlTree FromText(const char* text, std::size_t length, const std::string& what = "the document text");

    // The two ways the above take. A plain document (UTF-8, no DTD, no CDATA
    // section, no processing instruction but the XML declaration, no carriage
    // return, ASCII names) is read by a reader of its own, which is several
    // times faster than the XML library and needs none of it; anything else,
    // and any fault, is left to the library, which gives the tree or the
    // error. The library is in the XML part (common/files/xml_part.h), loaded
    // by the first document left to it: where the part cannot be loaded, such
    // a document throws XmlPartUnavailable. Both give the same tree of the
    // same text.
    // The tree of a plain, well-formed document; nothing otherwise.
    static std::optional<XmlTree> FromPlainText(const char* text, std::size_t length);
    // The tree the XML library builds.
    static XmlTree FromTextByLibrary(const char* text, std::size_t length, const std::string& what);

    XmlTree(XmlTree&&) noexcept;
    XmlTree& operator=(XmlTree&&) noexcept;
    ~XmlTree();

    // The document element.
    XmlElement* Root() const { return m_root; }

private:
    explicit XmlTree(std::size_t expectedBytes);

    void ReleaseFileBytes() noexcept;

    // The memory of the elements, their attribute lists, names and texts,
    // which lies in that memory itself; null once moved from.
    PageArena* m_memory = nullptr;
    XmlElement* m_root = nullptr;
    // The bytes of the file it was read from, when its largest texts were
    // left there (mapped pages of their own; null otherwise).
    char* m_fileBytes = nullptr;
    std::size_t m_fileMapped = 0;
};

// The first element of the name at or below the start, in document order
// (null when there is none or no start).
XmlElement* XmlFindElement(XmlElement* start, std::string_view name);
// Every element of the name at or below the start, in document order.
std::vector<XmlElement*> XmlFindElements(XmlElement* start, std::string_view name);

}  // namespace tqc
