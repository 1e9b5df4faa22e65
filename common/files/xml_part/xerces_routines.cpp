#include "common/files/xml_part/xerces_routines.h"

#include <cstring>
#include <iterator>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "common/files/xml_part/xerces_guard.h"
#include "common/text/wide_text.h"

namespace x = xercesc;

namespace {

// The node of the wrong kind, the missing attribute.
constexpr int kWrongDocumentError = 4;

[[noreturn]] void ThrowDomError(int code)
{
    throw CTQXmlException::FromDomCode(code);
}

bool SameText(const XMLCh* a, const XMLCh* b) noexcept
{
    return x::XMLString::equals(a, b);
}

using tqc::xml_part::Guarded;

// The first element at or below `start` that the filter accepts.
x::DOMElement* FirstAccepted(x::DOMNode* start, x::DOMNodeFilter& filter)
{
    if (!start)
        return nullptr;
    x::DOMDocument* document = start->getNodeType() == x::DOMNode::DOCUMENT_NODE
                                     ? static_cast<x::DOMDocument*>(start)
                                     : start->getOwnerDocument();
    x::DOMNodeIterator* iterator =
        document->createNodeIterator(start, x::DOMNodeFilter::SHOW_ELEMENT, &filter, false);
    x::DOMNode* node = iterator->nextNode();
    iterator->release();
    return static_cast<x::DOMElement*>(node);
}


}  // namespace

// ---- Texts and exceptions ------------------------------------------------------------------

namespace tqc {

std::string XmlToUtf8(const XMLCh* text)
{
    const std::size_t length = text ? x::XMLString::stringLen(text) : 0;
    std::string out(3 * length, '\0');  // a UTF-16 unit takes up to three bytes
    out.resize(Utf16ToUtf8(text, length, out.data()));
    return out;
}

std::u16string XmlFromUtf8(std::string_view text)
{
    std::u16string out(text.size(), u'\0');  // never more units than bytes
    out.resize(Utf8ToUtf16(text.data(), text.size(), out.data()));
    return out;
}

CTQXmlException XmlExceptionOf(const x::DOMException& e) noexcept
{
    return CTQXmlException::FromDomCode(e.code);
}

CTQXmlException XmlExceptionOf(const x::XMLException& e) noexcept
{
    // Without the parser's transcoding service (the parser was shut down) there is no text.
    if (!x::XMLPlatformUtils::fgTransService)
        return CTQXmlException();
    try {
        return CTQXmlException(XmlToUtf8(e.getMessage()).c_str());
    } catch (...) {
        return CTQXmlException();  // the message could not be converted
    }
}

xml::Node* NodeOf(xercesc::DOMNode* node) { return reinterpret_cast<xml::Node*>(node); }

const xml::Node* NodeOf(const xercesc::DOMNode* node) { return reinterpret_cast<const xml::Node*>(node); }

}  // namespace tqc

// ---- Filters ----------------------------------------------------------------------------

namespace tqc::detail {

void XmlTextDeleter::operator()(XMLCh* text) const noexcept
{
    x::XMLString::release(&text);
}

XmlText ToXmlText(const char* text)
{
    if (!text)
        text = "";
    x::TranscodeFromStr utf16(reinterpret_cast<const XMLByte*>(text), std::strlen(text), "UTF-8");
    return XmlText(utf16.adopt());
}

}  // namespace tqc::detail

using tqc::detail::ToXmlText;

CTQXmlFilter_Elem::CTQXmlFilter_Elem(const char* name, bool reject) : m_name(ToXmlText(name)), m_reject(reject) {}

bool CTQXmlFilter_Elem::IsNamed(const x::DOMNode* node) const noexcept
{
    return node->getNodeType() == x::DOMNode::ELEMENT_NODE && SameText(node->getNodeName(), m_name.get());
}

x::DOMNodeFilter::FilterAction CTQXmlFilter_Elem::acceptNode(const x::DOMNode* node) const
{
    return IsNamed(node) ? FILTER_ACCEPT : Refused();
}

CTQXmlFilter_Attribute::CTQXmlFilter_Attribute(const char* name, const char* attribute, const char* value,
                                               bool reject)
    : CTQXmlFilter_Elem(name, reject), m_attribute(ToXmlText(attribute)), m_value(ToXmlText(value))
{
}

x::DOMNodeFilter::FilterAction CTQXmlFilter_Attribute::acceptNode(const x::DOMNode* node) const
{
    if (!IsNamed(node))
        return Refused();
    const x::DOMAttr* attribute = static_cast<const x::DOMElement*>(node)->getAttributeNode(m_attribute.get());
    return attribute && SameText(attribute->getValue(), m_value.get()) ? FILTER_ACCEPT : Refused();
}

CTQXmlFilter_WalkChildElems::CTQXmlFilter_WalkChildElems(const x::DOMNode* parent, const char* name)
    : m_parent(parent), m_name(ToXmlText(name))
{
}

x::DOMNodeFilter::FilterAction CTQXmlFilter_WalkChildElems::acceptNode(const x::DOMNode* node) const
{
    if (node->getParentNode() != m_parent)
        return FILTER_REJECT;
    if (*m_name.get() == 0)
        return FILTER_ACCEPT;
    return node->getNodeType() == x::DOMNode::ELEMENT_NODE && SameText(node->getNodeName(), m_name.get())
               ? FILTER_ACCEPT
               : FILTER_REJECT;
}

CTQXmlFilter_WalkChildElemsAttr::CTQXmlFilter_WalkChildElemsAttr(const x::DOMNode* parent, const char* name,
                                                                 const char* attribute, const char* value)
    : CTQXmlFilter_WalkChildElems(parent, name), m_attribute(ToXmlText(attribute)), m_value(ToXmlText(value))
{
}

x::DOMNodeFilter::FilterAction CTQXmlFilter_WalkChildElemsAttr::acceptNode(const x::DOMNode* node) const
{
    if (CTQXmlFilter_WalkChildElems::acceptNode(node) != FILTER_ACCEPT ||
        node->getNodeType() != x::DOMNode::ELEMENT_NODE)
        return FILTER_REJECT;
    const x::DOMAttr* attribute = static_cast<const x::DOMElement*>(node)->getAttributeNode(m_attribute.get());
    return attribute && SameText(attribute->getValue(), m_value.get()) ? FILTER_ACCEPT : FILTER_REJECT;
}

// ---- DOM routines ------------------------------------------------------------------------

namespace tqc {

x::DOMDocument* XmlCreateDocument()
{
    return Guarded([] { return x::DOMImplementation::getImplementation()->createDocument(); });
}

void XmlReleaseDocument(x::DOMDocument* document)
{
    if (document)
        Guarded([document] { document->release(); });
}

x::DOMElement* XmlFindElement(x::DOMNode* start, const char* name)
{
    return Guarded([&] {
        CTQXmlFilter_Elem filter(name, false);
        return FirstAccepted(start, filter);
    });
}

x::DOMElement* XmlFindElementWithAttribute(x::DOMNode* start, const char* name, const char* attribute,
                                             const char* value)
{
    return Guarded([&] {
        CTQXmlFilter_Attribute filter(name, attribute, value, false);
        return FirstAccepted(start, filter);
    });
}

x::DOMElement* XmlAppendElement(x::DOMNode* parent, const char* name)
{
    return Guarded([&] {
        x::DOMDocument* document = parent->getNodeType() == x::DOMNode::DOCUMENT_NODE
                                         ? static_cast<x::DOMDocument*>(parent)
                                         : parent->getOwnerDocument();
        x::DOMElement* element = document->createElement(ToXmlText(name).get());
        parent->appendChild(element);
        return element;
    });
}

CTQString XmlGetElementName(const x::DOMNode* node)
{
    return Guarded([&] {
        if (!node || node->getNodeType() != x::DOMNode::ELEMENT_NODE)
            ThrowDomError(kWrongDocumentError);
        return CTQString(XmlToUtf8(node->getNodeName()).c_str());
    });
}

CTQString XmlGetAttribute(const x::DOMElement* element, const char* name)
{
    return Guarded([&] {
        const x::DOMAttr* attribute = element->getAttributeNode(ToXmlText(name).get());
        if (!attribute)
            ThrowDomError(kWrongDocumentError);
        return CTQString(XmlToUtf8(attribute->getValue()).c_str());
    });
}

void XmlSetAttribute(x::DOMElement* element, const char* name, const char* value)
{
    Guarded([&] { element->setAttribute(ToXmlText(name).get(), ToXmlText(value).get()); });
}

CTQString XmlGetText(const x::DOMElement* element)
{
    return Guarded([&] {
        const x::DOMNode* child = element->getFirstChild();
        if (!child)
            return CTQString();
        if (child->getNodeType() != x::DOMNode::TEXT_NODE)
            ThrowDomError(kWrongDocumentError);
        return CTQString(XmlToUtf8(child->getNodeValue()).c_str());
    });
}

void XmlSetText(x::DOMElement* element, const char* text)
{
    Guarded([&] {
        const tqc::detail::XmlText value = ToXmlText(text);
        x::DOMNode* child = element->getFirstChild();
        if (!child) {
            element->appendChild(element->getOwnerDocument()->createTextNode(value.get()));
            return;
        }
        if (child->getNodeType() != x::DOMNode::TEXT_NODE)
            ThrowDomError(kWrongDocumentError);
        child->setNodeValue(value.get());
    });
}

void XmlCheckElement(const x::DOMNode* node, const char* name)
{
    Guarded([&] {
        if (!node || CTQXmlFilter_Elem(name, true).acceptNode(node) != x::DOMNodeFilter::FILTER_ACCEPT)
            ThrowDomError(kWrongDocumentError);
    });
}

void XmlCheckText(const x::DOMNode* node)
{
    if (!node || node->getNodeType() != x::DOMNode::TEXT_NODE)
        ThrowDomError(kWrongDocumentError);
}

bool XmlSerialize(const x::DOMNode* node, x::XMLFormatTarget& target)
{
    x::DOMImplementation* implementation = x::DOMImplementation::getImplementation();
    struct Release {
        void operator()(x::DOMLSSerializer* s) const { s->release(); }
        void operator()(x::DOMLSOutput* o) const { o->release(); }
    };
    const std::unique_ptr<x::DOMLSSerializer, Release> serializer(implementation->createLSSerializer());
    const std::unique_ptr<x::DOMLSOutput, Release> output(implementation->createLSOutput());
    serializer->getDomConfig()->setParameter(x::XMLUni::fgDOMWRTFormatPrettyPrint, true);
    output->setByteStream(&target);
    output->setEncoding(x::XMLUni::fgUTF8EncodingString);
    return serializer->write(node, output.get());
}

namespace {

template <class Parser>
void SetUpDataParser(Parser& parser, x::SecurityManager& security, XMLSize_t entityLimit,
                     CTQXmlErrorCounter& errors)
{
    security.setEntityExpansionLimit(entityLimit);
    parser.setValidationScheme(Parser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&security);
    parser.setErrorHandler(&errors);
}

}  // namespace

void XmlSetUpDataParser(x::XercesDOMParser& parser, x::SecurityManager& security, XMLSize_t entityLimit,
                        CTQXmlErrorCounter& errors)
{
    SetUpDataParser(parser, security, entityLimit, errors);
    parser.setCreateEntityReferenceNodes(false);
}

void XmlSetUpDataParser(x::SAXParser& parser, x::SecurityManager& security, XMLSize_t entityLimit,
                        CTQXmlErrorCounter& errors)
{
    SetUpDataParser(parser, security, entityLimit, errors);
}

CTQString XmlNodeToString(const x::DOMNode* node)
{
    return Guarded([&] {
        x::MemBufFormatTarget target(1023);
        if (!XmlSerialize(node, target) || target.getLen() == 0)
            return CTQString();
        return CTQString(reinterpret_cast<const char*>(target.getRawBuffer()));
    });
}

}  // namespace tqc

