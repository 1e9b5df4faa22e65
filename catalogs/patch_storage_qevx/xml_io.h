#pragma once
// The XML side of the patch storage: the library's start and end, parsing a
// patch document from a file or from memory as plain data (no DTD loaded, no
// external entity resolved, entity expansion bounded), writing a document with
// pretty printing as UTF-8, and the UTF-8 conversions of names and texts.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <xercesc/dom/DOM.hpp>

namespace Qev::qevx {

using xercesc::DOMDocument;
using xercesc::DOMElement;
using xercesc::DOMNode;
using XmlString = std::basic_string<XMLCh>;

// Starts the XML library for the lifetime of the object; the library counts
// its starts, so any number may live at once.
class XmlPlatform {
public:
    XmlPlatform();
    ~XmlPlatform();
    XmlPlatform(const XmlPlatform&) = delete;
    XmlPlatform& operator=(const XmlPlatform&) = delete;
};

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
    const std::string& Text() const { return m_text; }
    XmlElement* FirstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    XmlElement* NextSibling() const { return m_next; }

    // Gives back the attributes, text and children of an element that has
    // been read; the element itself stays, so its siblings are still reached.
    void Release();

private:
    friend class XmlTreeBuilder;
    const std::string* m_name;
    std::vector<std::pair<const std::string*, std::string>> m_attributes;
    std::string m_text;
    std::vector<std::unique_ptr<XmlElement>> m_children;
    XmlElement* m_next = nullptr;
};

// A parsed document: the tree of its elements, built from one parse that
// checks the whole document first.
class ParsedDocument {
public:
    static ParsedDocument FromFile(const std::string& path);
    static ParsedDocument FromText(const char* text, std::size_t length);

    ParsedDocument(ParsedDocument&&) noexcept;
    ParsedDocument& operator=(ParsedDocument&&) noexcept;
    ~ParsedDocument();

    // The document element.
    XmlElement* Root() const { return m_root.get(); }

private:
    ParsedDocument();

    // The element and attribute names, each kept once.
    std::unique_ptr<std::unordered_set<std::string>> m_names;
    std::unique_ptr<XmlElement> m_root;
};

// The name and the "version" attribute of the root element of a well-formed
// file, read without building the document (the whole file is still checked);
// XmlSyntaxError when the file is not well formed or cannot be read.
struct RootElement {
    std::string name;
    std::string version;
};
RootElement ScanRootElement(const std::string& path);

// A document that a writer builds; released with the object.
class OwnedDocument {
public:
    OwnedDocument();  // an empty document
    OwnedDocument(OwnedDocument&&) noexcept;
    OwnedDocument& operator=(OwnedDocument&&) noexcept;
    ~OwnedDocument();

    DOMDocument* get() const { return m_document; }

private:
    DOMDocument* m_document = nullptr;
};

// The document as UTF-8 text with the library's declaration and pretty printing.
std::string WriteDocument(DOMDocument* document);

std::string ToUtf8(const XMLCh* text);
XmlString FromUtf8(const std::string& text);

// The element and attribute names of one serializer, each converted once.
class XmlNames {
public:
    const XMLCh* operator()(const char* name);

private:
    std::map<std::string, XmlString, std::less<>> m_names;
};

// The element of the name among the start and its next siblings, among the
// parent's children, or among the siblings after the element.
XmlElement* FirstElementFrom(XmlElement* start, std::string_view name);
XmlElement* FirstChildElement(const XmlElement* parent, std::string_view name);
XmlElement* NextSiblingElement(const XmlElement* element, std::string_view name);

}  // namespace Qev::qevx
