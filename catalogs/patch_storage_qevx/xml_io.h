#pragma once
// The XML side of the patch storage: the element tree a patch document is
// read into (the plain reader's, or the XML library's for a document it
// declines), and the DOM document a patch is written into, pretty printed as
// UTF-8 (common/files/xml_document.h). The XML library is in the XML part,
// loaded by the first document that needs it: a plain patch is read without.
#include <string_view>

#include "common/files/xml_document.h"
#include "common/files/xml_tree.h"

namespace Qev::qevx {

// The element tree that the reader reads a patch document from.
using tqc::XmlElement;
using tqc::XmlSyntaxError;
using ParsedDocument = tqc::XmlTree;

// The document that the writer builds, and its elements.
using WrittenDocument = tqc::xml::Document;
using WrittenElement = tqc::xml::Element;

// The element of the name among the start and its next siblings, among the
// parent's children, or among the siblings after the element.
XmlElement* FirstElementFrom(XmlElement* start, std::string_view name);
XmlElement* FirstChildElement(const XmlElement* parent, std::string_view name);
XmlElement* NextSiblingElement(const XmlElement* element, std::string_view name);

}  // namespace Qev::qevx
