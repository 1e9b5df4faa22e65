#include "kernel/catalogs/xml_dom.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include "common/files/xml_settings.h"
#include "common/text/wide_text.h"
#include "common/text/xml_text.h"

namespace Qev::xml {

namespace x = xercesc;

namespace {

constexpr XMLSize_t kEntityExpansionLimit = 1000;

using tqc::detail::ToXmlText;

// Visits the elements of the subtree in document order.
template <class F>
void WalkElements(DOMNode* start, F&& visit)
{
    if (start == nullptr)
        return;
    DOMDocument* document = start->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<DOMDocument*>(start)
                                                                           : start->getOwnerDocument();
    x::DOMNodeIterator* iterator =
        document->createNodeIterator(start, x::DOMNodeFilter::SHOW_ELEMENT, nullptr, true);
    try {
        for (DOMNode* node = iterator->nextNode(); node; node = iterator->nextNode())
            if (!visit(static_cast<DOMElement*>(node)))
                break;
    } catch (...) {
        iterator->release();
        throw;
    }
    iterator->release();
}

// The name in the document's form, converted once for a whole walk.
class ElementName {
public:
    explicit ElementName(const char* name) : m_name(ToXmlText(name)) {}
    bool Names(const DOMNode* node) const { return x::XMLString::equals(node->getNodeName(), m_name.get()); }

private:
    tqc::detail::XmlText m_name;
};

// The text in the form the document holds; a text it cannot hold is refused.
tqc::detail::XmlText Checked(const char* name, const std::string& text)
{
    RequireWritable(name, text);
    return ToXmlText(text.c_str());
}

std::string Escaped(unsigned char byte)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    return escaped;
}

}  // namespace

std::string Printable(const std::string& text)
{
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t valid = tqc::ValidUtf8Length(text.data() + at, text.size() - at);
        for (std::size_t i = at; i < at + valid; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x20 || byte == 0x7F)
                shown += Escaped(byte);
            else
                shown += text[i];
        }
        at += valid;
        if (at < text.size())
            shown += Escaped(static_cast<unsigned char>(text[at++]));
    }
    return shown;
}

void RequireWritable(const char* name, const std::string& text)
{
    if (tqc::ValidUtf8Length(text.data(), text.size()) != text.size())
        throw UnwritableText(name, "is not UTF-8", Printable(text));
    if (const std::optional<tqc::XmlForbiddenChar> forbidden = tqc::FindXmlForbiddenChar(text)) {
        char problem[80];
        std::snprintf(problem, sizeof problem, "holds U+%04X, which an XML document cannot hold",
                      static_cast<unsigned>(forbidden->code));
        throw UnwritableText(name, problem, Printable(text));
    }
}

UnwritableText::UnwritableText(const std::string& name, const std::string& problem, const std::string& shown)
    : std::runtime_error("The text of " + name + " " + problem + ": \"" + shown + "\""),
      name(name),
      problem(problem),
      shown(shown)
{
}

struct Document::Owner {
    std::unique_ptr<x::XercesDOMParser> parser;  // owns a parsed document
    DOMDocument* created = nullptr;              // a document made here
    ~Owner()
    {
        if (created)
            created->release();
    }
};

Document::Document(std::unique_ptr<Owner> owner, DOMDocument* document)
    : m_owner(std::move(owner)), m_document(document)
{
}

Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::Create(const char* rootName)
{
    x::DOMImplementation* implementation = x::DOMImplementationRegistry::getDOMImplementation(ToXmlText("LS").get());
    auto owner = std::make_unique<Owner>();
    owner->created = implementation->createDocument(nullptr, ToXmlText(rootName).get(), nullptr);
    DOMDocument* document = owner->created;
    return Document(std::move(owner), document);
}

Document Document::Parse(const std::string& path)
{
    if (!std::filesystem::is_regular_file(path))
        throw ParseError("cannot open " + path);
    x::SecurityManager security;
    CTQXmlErrorCounter errors;
    auto owner = std::make_unique<Owner>();
    owner->parser = std::make_unique<x::XercesDOMParser>();
    x::XercesDOMParser& parser = *owner->parser;
    tqc::XmlSetUpDataParser(parser, security, kEntityExpansionLimit, errors);
    // The file's bytes are read here, so that a path is any byte string the
    // file system takes (the XML library would take it as UTF-8 text).
    std::ifstream file(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof())
        throw ParseError("cannot read " + path);
    bool thrown = false;
    try {
        x::MemBufInputSource source(reinterpret_cast<const XMLByte*>(content.data()), content.size(), "cache");
        parser.parse(source);
    } catch (const x::XMLException&) {
        thrown = true;
    } catch (const x::DOMException&) {
        thrown = true;
    }
    parser.setErrorHandler(nullptr);
    parser.setSecurityManager(nullptr);
    if (thrown || errors.GetCount() > 0 || parser.getErrorCount() > 0 || parser.getDocument() == nullptr)
        throw ParseError("not a well-formed document: " + path);
    DOMDocument* document = parser.getDocument();
    return Document(std::move(owner), document);
}

void Document::Save(const std::string& path) const
{
    x::DOMImplementation* implementation = x::DOMImplementationRegistry::getDOMImplementation(ToXmlText("LS").get());
    x::DOMLSSerializer* serializer = implementation->createLSSerializer();
    x::DOMLSOutput* output = implementation->createLSOutput();
    x::MemBufFormatTarget target;
    serializer->getDomConfig()->setParameter(x::XMLUni::fgDOMWRTFormatPrettyPrint, true);
    output->setByteStream(&target);
    const bool written = serializer->write(m_document, output);
    output->release();
    serializer->release();
    if (!written)
        throw std::runtime_error("Cannot serialise the document for " + path);

    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(target.getRawBuffer()),
                   static_cast<std::streamsize>(target.getLen()));
        file.close();
        if (!file) {
            std::remove(temporary.c_str());
            throw std::runtime_error("Cannot open output file " + path);
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        throw std::runtime_error("Cannot replace file " + path + ": " + error.message());
    }
}

DOMElement* FindElement(DOMNode* start, const char* name)
{
    const ElementName wanted(name);
    DOMElement* found = nullptr;
    WalkElements(start, [&](DOMElement* element) {
        if (!wanted.Names(element))
            return true;
        found = element;
        return false;
    });
    return found;
}

std::vector<DOMElement*> FindElements(DOMNode* start, const char* name)
{
    const ElementName wanted(name);
    std::vector<DOMElement*> found;
    WalkElements(start, [&](DOMElement* element) {
        if (wanted.Names(element))
            found.push_back(element);
        return true;
    });
    return found;
}

std::vector<DOMElement*> AllElements(DOMDocument* document)
{
    std::vector<DOMElement*> found;
    WalkElements(document, [&](DOMElement* element) {
        found.push_back(element);
        return true;
    });
    return found;
}

DOMElement* FindElementByID(DOMDocument* document, const char* name, const std::string& id)
{
    const ElementName wanted(name);
    DOMElement* found = nullptr;
    WalkElements(document, [&](DOMElement* element) {
        if (!wanted.Names(element) || !HasAttribute(element, "ID") || GetAttribute(element, "ID") != id)
            return true;
        found = element;
        return false;
    });
    return found;
}

bool HasAttribute(const DOMElement* element, const char* name)
{
    return element->getAttributeNode(ToXmlText(name).get()) != nullptr;
}

std::string GetAttribute(const DOMElement* element, const char* name)
{
    const x::DOMAttr* attribute = element->getAttributeNode(ToXmlText(name).get());
    if (attribute == nullptr)
        ThrowNotFound();
    return ToUtf8(attribute->getValue());
}

void SetAttribute(DOMElement* element, const char* name, const std::string& value)
{
    element->setAttribute(ToXmlText(name).get(), Checked(name, value).get());
}

std::string GetText(const DOMElement* element)
{
    const DOMNode* child = element->getFirstChild();
    if (child == nullptr || child->getNodeType() != DOMNode::TEXT_NODE)
        ThrowNotFound();
    return ToUtf8(child->getNodeValue());
}

std::string GetTextOrEmpty(const DOMElement* element)
{
    const DOMNode* child = element->getFirstChild();
    if (child == nullptr || child->getNodeType() != DOMNode::TEXT_NODE)
        return {};
    return ToUtf8(child->getNodeValue());
}

std::string GetNodeName(const DOMNode* node) { return ToUtf8(node->getNodeName()); }

DOMElement* AppendElement(DOMNode* parent, const char* name)
{
    DOMDocument* document = parent->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<DOMDocument*>(parent)
                                                                            : parent->getOwnerDocument();
    DOMElement* element = document->createElement(ToXmlText(name).get());
    parent->appendChild(element);
    return element;
}

DOMElement* AppendTextElement(DOMNode* parent, const char* name, const std::string& text)
{
    const tqc::detail::XmlText checked = Checked(name, text);
    DOMElement* element = AppendElement(parent, name);
    element->appendChild(element->getOwnerDocument()->createTextNode(checked.get()));
    return element;
}

void SetText(DOMElement* element, const std::string& text)
{
    const tqc::detail::XmlText checked = Checked(GetNodeName(element).c_str(), text);
    DOMNode* child = element->getFirstChild();
    if (child == nullptr)
        element->appendChild(element->getOwnerDocument()->createTextNode(checked.get()));
    else if (child->getNodeType() == DOMNode::TEXT_NODE)
        child->setNodeValue(checked.get());
    else
        ThrowNotFound();
}

void ThrowNotFound() { throw x::DOMException(x::DOMException::NOT_FOUND_ERR); }

std::string ToUtf8(const XMLCh* text)
{
    if (text == nullptr || *text == 0)
        return {};
    x::TranscodeToStr utf8(text, "UTF-8");
    return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

}  // namespace Qev::xml
