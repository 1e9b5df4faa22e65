#include "catalogs/patch_storage_qevx/xml_io.h"

#include "common/files/xml_settings.h"
#include "common/text/wide_text.h"

#include <utility>

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLDocumentHandler.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

namespace Qev::qevx {

namespace x = xercesc;

namespace {

constexpr XMLCh kLoadSave[] = {u'L', u'S', 0};
constexpr XMLCh kMemoryId[] = {u'p', u'a', u't', u'c', u'h', 0};

// Upper bound of the entities a parsed document may expand.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

}  // namespace

XmlPlatform::XmlPlatform() { tqc::XmlInitialize(); }

XmlPlatform::~XmlPlatform() { tqc::XmlTerminate(); }

XmlElement::~XmlElement()
{
    // A deeply nested document would otherwise take as many stack frames.
    std::vector<std::unique_ptr<XmlElement>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<XmlElement> element = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<XmlElement>& child : element->m_children)
            pending.push_back(std::move(child));
        element->m_children.clear();
    }
}

const std::string& XmlElement::Attribute(std::string_view name) const
{
    static const std::string kNone;
    for (const auto& [attribute, value] : m_attributes)
        if (*attribute == name)
            return value;
    return kNone;
}

void XmlElement::Release()
{
    std::vector<std::pair<const std::string*, std::string>>().swap(m_attributes);
    std::string().swap(m_text);
    XmlElement gone(m_name);
    gone.m_children.swap(m_children);
}

// Builds the element tree from the parser's events. Only the text that starts
// an element is gathered: once a child element, a comment, a processing
// instruction or a CDATA section comes, the element's text is complete.
class XmlTreeBuilder final : public x::XMLDocumentHandler {
public:
    explicit XmlTreeBuilder(std::unordered_set<std::string>& names) : m_names(names) {}

    std::unique_ptr<XmlElement> TakeRoot() { return std::move(m_root); }

    void startElement(const x::XMLElementDecl& declaration, const unsigned int, const XMLCh* const,
                      const x::RefVectorOf<x::XMLAttr>& attributes, const XMLSize_t count, const bool isEmpty,
                      const bool) override
    {
        EndText();
        auto element = std::make_unique<XmlElement>(Name(declaration.getFullName()));
        element->m_attributes.reserve(count);
        for (XMLSize_t i = 0; i < count; ++i) {
            const x::XMLAttr* attribute = attributes.elementAt(i);
            element->m_attributes.emplace_back(Name(attribute->getQName()), ToUtf8(attribute->getValue()));
        }
        XmlElement* made = element.get();
        if (m_open.empty()) {
            if (!m_root)
                m_root = std::move(element);
        } else {
            XmlElement& parent = *m_open.back();
            if (!parent.m_children.empty())
                parent.m_children.back()->m_next = made;
            parent.m_children.push_back(std::move(element));
        }
        if (!isEmpty) {
            m_open.push_back(made);
            m_inText = true;
        }
    }
    void endElement(const x::XMLElementDecl&, const unsigned int, const bool, const XMLCh* const) override
    {
        EndText();
        if (!m_open.empty()) {
            m_open.back()->m_children.shrink_to_fit();
            m_open.pop_back();
        }
    }
    void docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdataSection) override
    {
        if (cdataSection)
            EndText();
        else if (m_inText)
            m_text.append(chars, length);
    }
    void docComment(const XMLCh* const) override { EndText(); }
    void docPI(const XMLCh* const, const XMLCh* const) override { EndText(); }
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length, const bool cdataSection) override
    {
        docCharacters(chars, length, cdataSection);
    }
    void startDocument() override {}
    void endDocument() override {}
    void resetDocument() override {}
    void startEntityReference(const x::XMLEntityDecl&) override {}
    void endEntityReference(const x::XMLEntityDecl&) override {}
    void XMLDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const, const XMLCh* const) override {}

private:
    const std::string* Name(const XMLCh* name)
    {
        return &*m_names.insert(ToUtf8(name)).first;
    }
    // Hands the gathered characters to the innermost open element.
    void EndText()
    {
        if (m_inText && !m_open.empty() && !m_text.empty())
            m_open.back()->m_text = ToUtf8(m_text.c_str());
        m_text.clear();
        m_inText = false;
    }

    std::unordered_set<std::string>& m_names;
    std::unique_ptr<XmlElement> m_root;
    std::vector<XmlElement*> m_open;
    XmlString m_text;
    bool m_inText = false;
};

namespace {

// Parses the source into the tree of the document; the same safe set-up as
// every data document, and the whole document is checked before the tree is
// handed out.
template <class Source>
std::unique_ptr<XmlElement> ParseTree(const Source& source, const std::string& what,
                                      std::unordered_set<std::string>& names)
{
    x::SecurityManager security;
    CTQXmlErrorCounter errors;
    XmlTreeBuilder builder(names);
    x::SAXParser parser;
    tqc::XmlSetUpDataParser(parser, security, kEntityExpansionLimit, errors);
    parser.installAdvDocHandler(&builder);
    try {
        parser.parse(source);
    } catch (const x::XMLException&) {
        throw XmlSyntaxError("cannot read " + what);
    } catch (const x::OutOfMemoryException&) {
        throw XmlSyntaxError("out of memory while reading " + what);
    }
    std::unique_ptr<XmlElement> root = builder.TakeRoot();
    if (errors.GetCount() != 0 || !root)
        throw XmlSyntaxError("not a well-formed document: " + what);
    return root;
}

}  // namespace

ParsedDocument::ParsedDocument() : m_names(std::make_unique<std::unordered_set<std::string>>()) {}

ParsedDocument::ParsedDocument(ParsedDocument&&) noexcept = default;
ParsedDocument& ParsedDocument::operator=(ParsedDocument&&) noexcept = default;
ParsedDocument::~ParsedDocument() = default;

ParsedDocument ParsedDocument::FromFile(const std::string& path)
{
    ParsedDocument document;
    document.m_root = ParseTree(path.c_str(), path, *document.m_names);
    return document;
}

ParsedDocument ParsedDocument::FromText(const char* text, std::size_t length)
{
    ParsedDocument document;
    const x::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), length, kMemoryId, false);
    document.m_root = ParseTree(source, "the patch text", *document.m_names);
    return document;
}

namespace {

// Keeps the first element's name and version; the parse goes on to the end so
// that a document broken further down is found out.
class RootElementHandler final : public x::HandlerBase {
public:
    void startElement(const XMLCh* const name, x::AttributeList& attributes) override
    {
        if (m_seen)
            return;
        m_seen = true;
        m_root.name = ToUtf8(name);
        if (const XMLCh* version = attributes.getValue("version"))
            m_root.version = ToUtf8(version);
    }
    bool Seen() const { return m_seen; }
    RootElement Take() { return std::move(m_root); }

private:
    bool m_seen = false;
    RootElement m_root;
};

}  // namespace

RootElement ScanRootElement(const std::string& path)
{
    x::SecurityManager security;
    CTQXmlErrorCounter errors;
    RootElementHandler handler;
    x::SAXParser parser;
    tqc::XmlSetUpDataParser(parser, security, kEntityExpansionLimit, errors);
    parser.setDocumentHandler(&handler);
    try {
        parser.parse(path.c_str());
    } catch (const x::XMLException&) {
        throw XmlSyntaxError("cannot read " + path);
    } catch (const x::OutOfMemoryException&) {
        throw XmlSyntaxError("out of memory while reading " + path);
    }
    if (errors.GetCount() != 0 || !handler.Seen())
        throw XmlSyntaxError("not a well-formed document: " + path);
    return handler.Take();
}

OwnedDocument::OwnedDocument()
    : m_document(x::DOMImplementationRegistry::getDOMImplementation(kLoadSave)->createDocument())
{
}

OwnedDocument::OwnedDocument(OwnedDocument&& other) noexcept : m_document(std::exchange(other.m_document, nullptr))
{
}

OwnedDocument& OwnedDocument::operator=(OwnedDocument&& other) noexcept
{
    std::swap(m_document, other.m_document);
    return *this;
}

OwnedDocument::~OwnedDocument()
{
    if (m_document)
        m_document->release();
}

std::string WriteDocument(DOMDocument* document)
{
    x::MemBufFormatTarget target(1023);
    tqc::XmlSerialize(document, target);
    return std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
}

// UTF-8 and the library's UTF-16 are converted by the common text routines
// rather than by the library's transcoders, which are made anew for every
// text. A malformed sequence becomes U+FFFD.
std::string ToUtf8(const XMLCh* text)
{
    const std::size_t length = x::XMLString::stringLen(text);
    std::string out(3 * length, '\0');  // a UTF-16 unit takes up to three bytes
    out.resize(tqc::Utf16ToUtf8(text, length, out.data()));
    return out;
}

XmlString FromUtf8(const std::string& text)
{
    XmlString out(text.size(), u'\0');  // never more units than bytes
    out.resize(tqc::Utf8ToUtf16(text.data(), text.size(), out.data()));
    return out;
}

const XMLCh* XmlNames::operator()(const char* name)
{
    auto found = m_names.find(name);
    if (found == m_names.end())
        found = m_names.emplace(name, FromUtf8(name)).first;
    return found->second.c_str();
}

XmlElement* FirstElementFrom(XmlElement* start, std::string_view name)
{
    for (XmlElement* element = start; element; element = element->NextSibling())
        if (element->Is(name))
            return element;
    return nullptr;
}

XmlElement* FirstChildElement(const XmlElement* parent, std::string_view name)
{
    return parent ? FirstElementFrom(parent->FirstChild(), name) : nullptr;
}

XmlElement* NextSiblingElement(const XmlElement* element, std::string_view name)
{
    return element ? FirstElementFrom(element->NextSibling(), name) : nullptr;
}

}  // namespace Qev::qevx
