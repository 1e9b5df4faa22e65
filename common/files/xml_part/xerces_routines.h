#pragma once
// The XML part's routines over the library's DOM: the node filters and DOM
// routines of the settings store, the set-up of a parser for documents that
// are plain data, the library's texts in UTF-8, and its exceptions in the
// common library's terms. Code of the part (QevXml.so) and the tests that
// build it in use them; the rest of the system reaches the part through
// common/files/xml_part.h.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <xercesc/dom/DOMNodeFilter.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XercesDefs.hpp>

#include "common/files/xml_document.h"
#include "common/files/xml_settings.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMException;
class DOMNode;
class SAXParser;
class SecurityManager;
class XercesDOMParser;
class XMLException;
class XMLFormatTarget;
XERCES_CPP_NAMESPACE_END

// ---- Texts ------------------------------------------------------------------------------

namespace tqc::detail {
struct XmlTextDeleter {
    void operator()(XMLCh* text) const noexcept;
};
// A text in the library's UTF-16 form, owned.
using XmlText = std::unique_ptr<XMLCh, XmlTextDeleter>;
// The UTF-16 form of a UTF-8 text (null: the empty text).
XmlText ToXmlText(const char* text);
}  // namespace tqc::detail

namespace tqc {

// The UTF-8 form of a library text (empty for null), and the UTF-16 form of a
// UTF-8 text, by the common text routines (a malformed sequence becomes U+FFFD).
std::string XmlToUtf8(const XMLCh* text);
std::u16string XmlFromUtf8(std::string_view text);

// The common library's exception of a DOM exception (the text of its code) and
// of a library exception (its message, in UTF-8; no text once the library is
// stopped).
CTQXmlException XmlExceptionOf(const xercesc::DOMException& e) noexcept;
CTQXmlException XmlExceptionOf(const xercesc::XMLException& e) noexcept;

// The part's nodes are the library's.
inline xercesc::DOMNode* DomNodeOf(xml::Node* node) { return reinterpret_cast<xercesc::DOMNode*>(node); }
inline const xercesc::DOMNode* DomNodeOf(const xml::Node* node)
{
    return reinterpret_cast<const xercesc::DOMNode*>(node);
}
xml::Node* NodeOf(xercesc::DOMNode* node);
const xml::Node* NodeOf(const xercesc::DOMNode* node);

}  // namespace tqc

// ---- Node filters ------------------------------------------------------------------

// Accepts the elements of a name; rejects (or skips) the others.
class CTQXmlFilter_Elem : public xercesc::DOMNodeFilter {
 public:
    CTQXmlFilter_Elem(const char* name, bool reject);
    FilterAction acceptNode(const xercesc::DOMNode* node) const override;

 protected:
    bool IsNamed(const xercesc::DOMNode* node) const noexcept;
    FilterAction Refused() const noexcept { return m_reject ? FILTER_REJECT : FILTER_SKIP; }

 private:
    tqc::detail::XmlText m_name;
    bool m_reject;
};

// As CTQXmlFilter_Elem, and the element's attribute has the given value.
class CTQXmlFilter_Attribute : public CTQXmlFilter_Elem {
 public:
    CTQXmlFilter_Attribute(const char* name, const char* attribute, const char* value, bool reject);
    FilterAction acceptNode(const xercesc::DOMNode* node) const override;

 private:
    tqc::detail::XmlText m_attribute;
    tqc::detail::XmlText m_value;
};

// Accepts the children of a node (of a name, when one is given); rejects the rest.
class CTQXmlFilter_WalkChildElems : public xercesc::DOMNodeFilter {
 public:
    CTQXmlFilter_WalkChildElems(const xercesc::DOMNode* parent, const char* name);
    FilterAction acceptNode(const xercesc::DOMNode* node) const override;

 private:
    const xercesc::DOMNode* m_parent;
    tqc::detail::XmlText m_name;
};

// As CTQXmlFilter_WalkChildElems, and the child's attribute has the given value.
class CTQXmlFilter_WalkChildElemsAttr : public CTQXmlFilter_WalkChildElems {
 public:
    CTQXmlFilter_WalkChildElemsAttr(const xercesc::DOMNode* parent, const char* name, const char* attribute,
                                    const char* value);
    FilterAction acceptNode(const xercesc::DOMNode* node) const override;

 private:
    tqc::detail::XmlText m_attribute;
    tqc::detail::XmlText m_value;
};

// ---- DOM routines --------------------------------------------------------------------
// Every DOM or XML failure they meet is thrown as CTQXmlException; a node of the
// wrong kind or a missing attribute is DOM error 4.
namespace tqc {

xercesc::DOMDocument* XmlCreateDocument();
void XmlReleaseDocument(xercesc::DOMDocument* document);

// The first element of the name (with the attribute value) at or below the start
// node (the document when null); null when there is none.
xercesc::DOMElement* XmlFindElement(xercesc::DOMNode* start, const char* name);
xercesc::DOMElement* XmlFindElementWithAttribute(xercesc::DOMNode* start, const char* name, const char* attribute,
                                                 const char* value);
xercesc::DOMElement* XmlAppendElement(xercesc::DOMNode* parent, const char* name);

CTQString XmlGetElementName(const xercesc::DOMNode* node);
CTQString XmlGetAttribute(const xercesc::DOMElement* element, const char* name);
void XmlSetAttribute(xercesc::DOMElement* element, const char* name, const char* value);
// The text of the element's first child ("" without children).
CTQString XmlGetText(const xercesc::DOMElement* element);
void XmlSetText(xercesc::DOMElement* element, const char* text);
void XmlCheckElement(const xercesc::DOMNode* node, const char* name);
void XmlCheckText(const xercesc::DOMNode* node);
// The node serialised with pretty printing.
CTQString XmlNodeToString(const xercesc::DOMNode* node);
// Serialises a node with pretty printing, in UTF-8; false when the writer fails.
bool XmlSerialize(const xercesc::DOMNode* node, xercesc::XMLFormatTarget& target);

}  // namespace tqc

// ---- Parsing data documents --------------------------------------------------------------

// Counts a parser's errors instead of stopping at them.
class CTQXmlErrorCounter : public xercesc::ErrorHandler {
 public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& e) override { Count(e); }
    void fatalError(const xercesc::SAXParseException& e) override { Count(e); }
    void resetErrors() override
    {
        m_count = 0;
        m_line = m_column = 0;
        m_first.clear();
    }
    std::size_t GetCount() const noexcept { return m_count; }
    // Where the first error lies (1-based; 0 when the parser did not say)
    // and the parser's text of it.
    std::size_t FirstLine() const noexcept { return m_line; }
    std::size_t FirstColumn() const noexcept { return m_column; }
    const std::string& FirstError() const noexcept { return m_first; }

 private:
    void Count(const xercesc::SAXParseException& e)
    {
        if (m_count++ == 0) {
            m_line = static_cast<std::size_t>(e.getLineNumber());
            m_column = static_cast<std::size_t>(e.getColumnNumber());
            m_first = e.getMessage() ? tqc::XmlToUtf8(e.getMessage()) : std::string();
        }
    }

    std::size_t m_count = 0;
    std::size_t m_line = 0;
    std::size_t m_column = 0;
    std::string m_first;
};

namespace tqc {

// Sets a DOM parser up for documents that are plain data: no validation, no
// DTD loaded, no external entity resolved, at most `entityLimit` expansions of
// the entities of an internal subset, and errors counted by `errors` instead
// of stopping the parse. The parser refers to `security` and `errors` while it
// parses.
void XmlSetUpDataParser(xercesc::XercesDOMParser& parser, xercesc::SecurityManager& security, XMLSize_t entityLimit,
                        CTQXmlErrorCounter& errors);
// The same set-up of a parser that builds no document.
void XmlSetUpDataParser(xercesc::SAXParser& parser, xercesc::SecurityManager& security, XMLSize_t entityLimit,
                        CTQXmlErrorCounter& errors);

}  // namespace tqc
