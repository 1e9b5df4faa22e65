#include "catalogs/patch_storage_qevx/xml_io.h"

#include <utility>

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace Qev::qevx {

namespace x = xercesc;

namespace {

constexpr XMLCh kUtf8[] = {u'U', u'T', u'F', u'-', u'8', 0};
constexpr XMLCh kLoadSave[] = {u'L', u'S', 0};
constexpr XMLCh kMemoryId[] = {u'p', u'a', u't', u'c', u'h', 0};

// Upper bound of the entities a parsed document may expand.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

class CountingErrorHandler final : public x::ErrorHandler {
public:
    void warning(const x::SAXParseException&) override {}
    void error(const x::SAXParseException&) override { ++count; }
    void fatalError(const x::SAXParseException&) override { ++count; }
    void resetErrors() override { count = 0; }
    int count = 0;
};

}  // namespace

XmlPlatform::XmlPlatform() { x::XMLPlatformUtils::Initialize(); }

XmlPlatform::~XmlPlatform() { x::XMLPlatformUtils::Terminate(); }

struct ParsedDocument::Parser {
    x::SecurityManager security;
    CountingErrorHandler errors;
    x::XercesDOMParser parser;

    Parser()
    {
        security.setEntityExpansionLimit(kEntityExpansionLimit);
        parser.setValidationScheme(x::XercesDOMParser::Val_Never);
        parser.setDoNamespaces(false);
        parser.setDoSchema(false);
        parser.setLoadExternalDTD(false);
        parser.setDisableDefaultEntityResolution(true);
        parser.setCreateEntityReferenceNodes(false);
        parser.setSecurityManager(&security);
        parser.setErrorHandler(&errors);
    }

    template <class Source>
    DOMDocument* Parse(const Source& source, const std::string& what)
    {
        try {
            parser.parse(source);
        } catch (const x::XMLException&) {
            throw XmlSyntaxError("cannot read " + what);
        } catch (const x::DOMException&) {
            throw XmlSyntaxError("cannot read " + what);
        } catch (const x::OutOfMemoryException&) {
            throw XmlSyntaxError("out of memory while reading " + what);
        }
        DOMDocument* document = parser.getDocument();
        if (errors.count != 0 || !document || !document->getDocumentElement())
            throw XmlSyntaxError("not a well-formed document: " + what);
        return document;
    }
};

ParsedDocument::ParsedDocument(std::unique_ptr<Parser> parser, DOMDocument* document)
    : m_parser(std::move(parser)), m_document(document)
{
}

ParsedDocument::ParsedDocument(ParsedDocument&&) noexcept = default;
ParsedDocument& ParsedDocument::operator=(ParsedDocument&&) noexcept = default;
ParsedDocument::~ParsedDocument() = default;

ParsedDocument ParsedDocument::FromFile(const std::string& path)
{
    auto parser = std::make_unique<Parser>();
    DOMDocument* document = parser->Parse(path.c_str(), path);
    return ParsedDocument(std::move(parser), document);
}

ParsedDocument ParsedDocument::FromText(const char* text, std::size_t length)
{
    auto parser = std::make_unique<Parser>();
    const x::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), length, kMemoryId, false);
    DOMDocument* document = parser->Parse(source, "the patch text");
    return ParsedDocument(std::move(parser), document);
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
    x::DOMImplementation* implementation = x::DOMImplementationRegistry::getDOMImplementation(kLoadSave);
    std::unique_ptr<x::DOMLSSerializer, void (*)(x::DOMLSSerializer*)> writer(
        implementation->createLSSerializer(), [](x::DOMLSSerializer* w) { w->release(); });
    writer->getDomConfig()->setParameter(x::XMLUni::fgDOMWRTFormatPrettyPrint, true);
    std::unique_ptr<x::DOMLSOutput, void (*)(x::DOMLSOutput*)> output(
        implementation->createLSOutput(), [](x::DOMLSOutput* o) { o->release(); });
    x::MemBufFormatTarget target(1023);
    output->setByteStream(&target);
    output->setEncoding(kUtf8);
    writer->write(document, output.get());
    return std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
}

// UTF-8 and the library's UTF-16 are converted here rather than through the
// library's transcoders, which are made anew for every text. A malformed
// sequence becomes U+FFFD.
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(XmlString& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<XMLCh>(c);
    } else {
        c -= 0x10000;
        out += static_cast<XMLCh>(0xD800 + (c >> 10));
        out += static_cast<XMLCh>(0xDC00 + (c & 0x3FF));
    }
}

// The code point of the sequence at text[i] (advancing i), or U+FFFD.
char32_t DecodeUtf8(const std::string& text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        c = lead & 0x07;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < length; ++k) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kReplacement;
    return c;
}

}  // namespace

std::string ToUtf8(const XMLCh* text)
{
    std::string out;
    for (const XMLCh* p = text; p && *p; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

XmlString FromUtf8(const std::string& text)
{
    XmlString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        AppendUtf16(out, DecodeUtf8(text, i));
    return out;
}

const XMLCh* XmlNames::operator()(const char* name)
{
    auto found = m_names.find(name);
    if (found == m_names.end())
        found = m_names.emplace(name, FromUtf8(name)).first;
    return found->second.c_str();
}

namespace {

bool IsElementNamed(const DOMNode* node, const XMLCh* name)
{
    return node->getNodeType() == DOMNode::ELEMENT_NODE && x::XMLString::equals(node->getNodeName(), name);
}

}  // namespace

DOMElement* FirstElementFrom(const DOMNode* start, const XMLCh* name)
{
    for (const DOMNode* node = start; node; node = node->getNextSibling())
        if (IsElementNamed(node, name))
            return static_cast<DOMElement*>(const_cast<DOMNode*>(node));
    return nullptr;
}

DOMElement* FirstChildElement(const DOMNode* parent, const XMLCh* name)
{
    return parent ? FirstElementFrom(parent->getFirstChild(), name) : nullptr;
}

DOMElement* NextSiblingElement(const DOMNode* node, const XMLCh* name)
{
    return node ? FirstElementFrom(node->getNextSibling(), name) : nullptr;
}

}  // namespace Qev::qevx
