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
#include <utility>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "common/files/xml_tree.h"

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

// The element tree that the reader reads a patch document from.
using tqc::XmlElement;
using tqc::XmlSyntaxError;
using ParsedDocument = tqc::XmlTree;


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
