#pragma once
// The XML side of the patch storage: the library's start and end, parsing a
// patch document from a file or from memory as plain data (no DTD loaded, no
// external entity resolved, entity expansion bounded), writing a document with
// pretty printing as UTF-8, and the UTF-8 conversions of names and texts.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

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

// A parsed document, owned together with its parser.
class ParsedDocument {
public:
    static ParsedDocument FromFile(const std::string& path);
    static ParsedDocument FromText(const char* text, std::size_t length);

    ParsedDocument(ParsedDocument&&) noexcept;
    ParsedDocument& operator=(ParsedDocument&&) noexcept;
    ~ParsedDocument();

    DOMDocument* get() const { return m_document; }

private:
    struct Parser;
    ParsedDocument(std::unique_ptr<Parser> parser, DOMDocument* document);

    std::unique_ptr<Parser> m_parser;
    DOMDocument* m_document = nullptr;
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

// Children and siblings that are elements of a name.
DOMElement* FirstElementFrom(const DOMNode* start, const XMLCh* name);
DOMElement* FirstChildElement(const DOMNode* parent, const XMLCh* name);
DOMElement* NextSiblingElement(const DOMNode* node, const XMLCh* name);

}  // namespace Qev::qevx
