#pragma once
// A small element tree of an XML document that is plain data (no DTD loaded,
// no external entity resolved, entity expansion bounded), built by one SAX
// parse that checks the whole document first: what readers of patch files and
// catalog caches need, without a DOM.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tqc {

// A document that is not well formed, or a file that cannot be read.
struct XmlSyntaxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An element of a parsed document, as the readers see it: its name, its
// attributes and its text, which is the character data before anything else
// in the element (the value of a leaf such as "<Value>3</Value>"), and its
// child elements. Comments, processing instructions and the layout between
// child elements are not kept. Names and texts are UTF-8.
class XmlElement {
public:
    explicit XmlElement(const std::string* name) : m_name(name) {}
    ~XmlElement();  // takes its children apart without recursion
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    const std::string& Name() const { return *m_name; }
    bool Is(std::string_view name) const { return *m_name == name; }
    // The attribute's value; empty when the element has none of that name.
    const std::string& Attribute(std::string_view name) const;
    // The attribute's value, null when the element has none of that name.
    const std::string* FindAttribute(std::string_view name) const;
    // Every attribute in document order: its name and its value.
    using AttributeList = std::vector<std::pair<const std::string*, std::string>>;
    const AttributeList& AllAttributes() const { return m_attributes; }
    const std::string& Text() const { return m_text; }
    XmlElement* FirstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    XmlElement* NextSibling() const { return m_next; }

    // Gives back the attributes, text and children of an element that has
    // been read; the element itself stays, so its siblings are still reached.
    void Release();

private:
    friend class XmlTreeBuilder;
    friend class XmlPlainReader;
    const std::string* m_name;
    AttributeList m_attributes;
    std::string m_text;
    std::vector<std::unique_ptr<XmlElement>> m_children;
    XmlElement* m_next = nullptr;
};

// A parsed document: the tree of its elements.
class XmlTree {
public:
    // The file read by the XML library; XmlSyntaxError when it cannot be read
    // or is not well formed.
    static XmlTree FromFile(const std::string& path);
    // The text in memory; `what` names it in the error.
    static XmlTree FromText(const char* text, std::size_t length, const std::string& what = "the document text");

    // The two ways the above take. A plain document (UTF-8, no DTD, no CDATA
    // section, no processing instruction but the XML declaration, no carriage
    // return, ASCII names) is read by a reader of its own, which is several
    // times faster than the XML library; anything else, and any fault, is left
    // to the library, which gives the tree or the error. Both give the same
    // tree of the same text.
    // The tree of a plain, well-formed document; nothing otherwise.
    static std::optional<XmlTree> FromPlainText(const char* text, std::size_t length);
    // The tree the XML library builds.
    static XmlTree FromTextByLibrary(const char* text, std::size_t length, const std::string& what);

    XmlTree(XmlTree&&) noexcept;
    XmlTree& operator=(XmlTree&&) noexcept;
    ~XmlTree();

    // The document element.
    XmlElement* Root() const { return m_root.get(); }

private:
    XmlTree();

    // The element and attribute names, each kept once.
    std::unique_ptr<std::unordered_set<std::string>> m_names;
    std::unique_ptr<XmlElement> m_root;
};

// The first element of the name at or below the start, in document order
// (null when there is none or no start).
XmlElement* XmlFindElement(XmlElement* start, std::string_view name);
// Every element of the name at or below the start, in document order.
std::vector<XmlElement*> XmlFindElements(XmlElement* start, std::string_view name);

}  // namespace tqc
