// The DOM documents of data files on the XML library (common/files/xml_document.h).
#include <array>
#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/Base64.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include "common/files/xml_part/xerces_guard.h"
#include "common/files/xml_part/xerces_part.h"
#include "common/files/xml_part/xerces_routines.h"
#include "common/text/wide_text.h"

namespace tqc::xml_part {

namespace {

namespace x = xercesc;

constexpr XMLSize_t kEntityExpansionLimit = 1000;
constexpr XMLCh kLoadSave[] = {u'L', u'S', 0};

x::DOMDocument* OwnerOf(x::DOMNode* node)
{
    return node->getNodeType() == x::DOMNode::DOCUMENT_NODE ? static_cast<x::DOMDocument*>(node)
                                                            : node->getOwnerDocument();
}

x::DOMElement* ElementOf(xml::Node* node) { return static_cast<x::DOMElement*>(DomNodeOf(node)); }
const x::DOMElement* ElementOf(const xml::Node* node) { return static_cast<const x::DOMElement*>(DomNodeOf(node)); }

// Visits the elements of the subtree in document order until the visitor
// returns false.
template <class F>
void WalkElements(x::DOMNode* start, F&& visit)
{
    x::DOMNodeIterator* iterator = OwnerOf(start)->createNodeIterator(start, x::DOMNodeFilter::SHOW_ELEMENT, nullptr, true);
    try {
        for (x::DOMNode* node = iterator->nextNode(); node; node = iterator->nextNode())
            if (!visit(static_cast<x::DOMElement*>(node)))
                break;
    } catch (...) {
        iterator->release();
        throw;
    }
    iterator->release();
}

// A name or a text in the library's form, NUL-terminated: a short one (every
// name, most values) in place, a longer one on the heap.
class Wide {
public:
    explicit Wide(std::string_view text)
    {
        if (text.size() < kInPlace) {
            m_inPlace[Utf8ToUtf16(text.data(), text.size(), m_inPlace.data())] = u'\0';
            m_text = m_inPlace.data();
        } else {
            m_long = XmlFromUtf8(text);
            m_text = m_long.c_str();
        }
    }
    Wide(const Wide&) = delete;
    Wide& operator=(const Wide&) = delete;
    const XMLCh* c_str() const { return m_text; }

private:
    static constexpr std::size_t kInPlace = 96;  // never more units than bytes
    std::array<XMLCh, kInPlace> m_inPlace;
    std::u16string m_long;
    const XMLCh* m_text = nullptr;
};

class XercesDomCalls final : public XmlDom {
public:
    xml::Node* CreateDocument(const char* rootName) const override
    {
        return DomGuarded([&] {
            x::DOMImplementation* implementation = x::DOMImplementationRegistry::getDOMImplementation(kLoadSave);
            x::DOMDocument* document = rootName ? implementation->createDocument(nullptr, Wide(rootName).c_str(), nullptr)
                                                : implementation->createDocument();
            return NodeOf(static_cast<x::DOMNode*>(document));
        });
    }

    xml::Node* ParseDocument(const char* bytes, std::size_t size, const std::string& what) const override
    {
        return DomGuarded([&] {
            x::SecurityManager security;
            CTQXmlErrorCounter errors;
            x::XercesDOMParser parser;
            XmlSetUpDataParser(parser, security, kEntityExpansionLimit, errors);
            bool thrown = false;
            try {
                const x::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), size, "document");
                parser.parse(source);
            } catch (const x::XMLException&) {
                thrown = true;
            } catch (const x::DOMException&) {
                thrown = true;
            }
            parser.setErrorHandler(nullptr);
            parser.setSecurityManager(nullptr);
            if (thrown || errors.GetCount() > 0 || parser.getErrorCount() > 0 || parser.getDocument() == nullptr)
                throw xml::ParseError("not a well-formed document: " + what);
            // The document outlives the parser.
            return NodeOf(static_cast<x::DOMNode*>(parser.adoptDocument()));
        });
    }

    void ReleaseDocument(xml::Node* document) const noexcept override
    {
        try {
            static_cast<x::DOMDocument*>(DomNodeOf(document))->release();
        } catch (...) {
            // A document that cannot be released is left.
        }
    }

    std::string Serialize(const xml::Node* document) const override
    {
        return DomGuarded([&] {
            x::MemBufFormatTarget target(1023);
            if (!XmlSerialize(DomNodeOf(document), target))
                throw xml::DomError("The XML library could not write the document");
            return std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
        });
    }

    xml::Element* DocumentElement(const xml::Node* document) const override
    {
        const auto* node = static_cast<const x::DOMDocument*>(DomNodeOf(document));
        return NodeOf(static_cast<x::DOMNode*>(node->getDocumentElement()));
    }

    xml::Element* FindElement(xml::Node* start, const char* name) const override
    {
        return DomGuarded([&] {
            const Wide wanted(name);
            x::DOMElement* found = nullptr;
            WalkElements(DomNodeOf(start), [&](x::DOMElement* element) {
                if (!x::XMLString::equals(element->getNodeName(), wanted.c_str()))
                    return true;
                found = element;
                return false;
            });
            return NodeOf(static_cast<x::DOMNode*>(found));
        });
    }

    std::vector<xml::Element*> FindElements(xml::Node* start, const char* name) const override
    {
        return DomGuarded([&] {
            const Wide wanted(name ? name : "");
            std::vector<xml::Element*> found;
            WalkElements(DomNodeOf(start), [&](x::DOMElement* element) {
                if (!name || x::XMLString::equals(element->getNodeName(), wanted.c_str()))
                    found.push_back(NodeOf(static_cast<x::DOMNode*>(element)));
                return true;
            });
            return found;
        });
    }

    xml::Element* FindElementWithAttribute(xml::Node* start, const char* name, const char* attribute,
                                           std::string_view value) const override
    {
        return DomGuarded([&] {
            const Wide wanted(name);
            const Wide attributeName(attribute);
            const Wide wantedValue(value);
            x::DOMElement* found = nullptr;
            WalkElements(DomNodeOf(start), [&](x::DOMElement* element) {
                if (!x::XMLString::equals(element->getNodeName(), wanted.c_str()))
                    return true;
                const x::DOMAttr* attributeNode = element->getAttributeNode(attributeName.c_str());
                if (!attributeNode || !x::XMLString::equals(attributeNode->getValue(), wantedValue.c_str()))
                    return true;
                found = element;
                return false;
            });
            return NodeOf(static_cast<x::DOMNode*>(found));
        });
    }

    bool GetAttribute(const xml::Element* element, const char* name, std::string& value) const override
    {
        return DomGuarded([&] {
            const Wide wanted(name);
            const x::DOMAttr* attribute = ElementOf(element)->getAttributeNode(wanted.c_str());
            if (!attribute)
                return false;
            value = XmlToUtf8(attribute->getValue());
            return true;
        });
    }

    void SetAttribute(xml::Element* element, const char* name, std::string_view value) const override
    {
        DomGuarded([&] {
            const Wide wideName(name);
            const Wide wideValue(value);
            ElementOf(element)->setAttribute(wideName.c_str(), wideValue.c_str());
        });
    }

    bool GetText(const xml::Element* element, std::string& text) const override
    {
        return DomGuarded([&] {
            const x::DOMNode* child = ElementOf(element)->getFirstChild();
            if (!child || child->getNodeType() != x::DOMNode::TEXT_NODE)
                return false;
            text = XmlToUtf8(child->getNodeValue());
            return true;
        });
    }

    bool StartsWithMarkup(const xml::Element* element) const override
    {
        const x::DOMNode* child = ElementOf(element)->getFirstChild();
        return child && child->getNodeType() != x::DOMNode::TEXT_NODE;
    }

    std::string GetNodeName(const xml::Node* node) const override
    {
        return DomGuarded([&] { return XmlToUtf8(DomNodeOf(node)->getNodeName()); });
    }

    xml::Element* AppendElement(xml::Node* parent, const char* name) const override
    {
        return DomGuarded([&] {
            x::DOMNode* node = DomNodeOf(parent);
            const Wide wideName(name);
            x::DOMElement* element = OwnerOf(node)->createElement(wideName.c_str());
            node->appendChild(element);
            return NodeOf(static_cast<x::DOMNode*>(element));
        });
    }

    void AppendText(xml::Element* element, std::string_view text) const override
    {
        DomGuarded([&] {
            x::DOMElement* node = ElementOf(element);
            const Wide wideText(text);
            node->appendChild(node->getOwnerDocument()->createTextNode(wideText.c_str()));
        });
    }

    void SetText(xml::Element* element, std::string_view text) const override
    {
        DomGuarded([&] {
            x::DOMElement* node = ElementOf(element);
            const Wide value(text);
            x::DOMNode* child = node->getFirstChild();
            if (child == nullptr)
                node->appendChild(node->getOwnerDocument()->createTextNode(value.c_str()));
            else if (child->getNodeType() == x::DOMNode::TEXT_NODE)
                child->setNodeValue(value.c_str());
            else
                throw xml::DomError("The element " + XmlToUtf8(node->getNodeName()) + " starts with no text");
        });
    }

    void Remove(xml::Element* element) const override
    {
        DomGuarded([&] {
            x::DOMNode* node = DomNodeOf(element);
            node->getParentNode()->removeChild(node)->release();
        });
    }

    std::string Base64(const void* bytes, std::size_t size) const override
    {
        return DomGuarded([&] {
            XMLSize_t length = 0;
            XMLByte* encoded = x::Base64::encode(static_cast<const XMLByte*>(bytes), size, &length);
            if (!encoded)
                return std::string();
            std::string text(reinterpret_cast<const char*>(encoded), length);
            x::XMLPlatformUtils::fgMemoryManager->deallocate(encoded);
            return text;
        });
    }
};

}  // namespace

const XmlDom& XercesDom()
{
    static const XercesDomCalls calls;
    return calls;
}

}  // namespace tqc::xml_part
