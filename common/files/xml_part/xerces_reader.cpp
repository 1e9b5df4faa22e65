// The XML library's reading of a document, handed to an element tree's builder
// (common/files/xml_tree.cpp) as the library's events: what the plain reader
// declines is read here.
#include <vector>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLDocumentHandler.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include "common/files/xml_part/xerces_part.h"
#include "common/files/xml_part/xerces_routines.h"
#include "common/files/xml_tree.h"

namespace tqc::xml_part {

namespace {

namespace x = xercesc;

constexpr XMLCh kMemoryId[] = {u'x', u'm', u'l', 0};

// Upper bound of the entities a parsed document may expand.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

std::u16string_view View(const XMLCh* text) { return {text, x::XMLString::stringLen(text)}; }

// The parser's events as the builder takes them.
class EventsHandler final : public x::XMLDocumentHandler {
public:
    explicit EventsHandler(XmlParseEvents& events) : m_events(events) {}

    void startElement(const x::XMLElementDecl& declaration, const unsigned int, const XMLCh* const,
                      const x::RefVectorOf<x::XMLAttr>& attributes, const XMLSize_t count, const bool isEmpty,
                      const bool) override
    {
        m_attributes.clear();
        for (XMLSize_t i = 0; i < count; ++i) {
            const x::XMLAttr* attribute = attributes.elementAt(i);
            m_attributes.push_back({View(attribute->getQName()), View(attribute->getValue())});
        }
        m_events.StartElement(View(declaration.getFullName()), m_attributes.data(), m_attributes.size(), isEmpty);
    }
    void endElement(const x::XMLElementDecl&, const unsigned int, const bool, const XMLCh* const) override
    {
        m_events.EndElement();
    }
    void docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdataSection) override
    {
        m_events.Characters({chars, length}, cdataSection);
    }
    void docComment(const XMLCh* const) override { m_events.Markup(); }
    void docPI(const XMLCh* const, const XMLCh* const) override { m_events.Markup(); }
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
    XmlParseEvents& m_events;
    std::vector<XmlEventAttribute> m_attributes;
};

// Parses the source with the same safe set-up as every data document; the
// whole document is checked before the caller takes what the events built.
void Parse(const x::InputSource& source, const std::string& what, XmlParseEvents& events)
{
    x::SecurityManager security;
    CTQXmlErrorCounter errors;
    EventsHandler handler(events);
    x::SAXParser parser;
    XmlSetUpDataParser(parser, security, kEntityExpansionLimit, errors);
    parser.installAdvDocHandler(&handler);
    try {
        parser.parse(source);
    } catch (const x::XMLException&) {
        throw XmlSyntaxError("cannot read " + what);
    } catch (const x::OutOfMemoryException&) {
        throw XmlSyntaxError("out of memory while reading " + what);
    }
    if (errors.GetCount() != 0 && errors.FirstLine() > 0)
        throw XmlSyntaxError("not a well-formed document: " + what + ": line " + std::to_string(errors.FirstLine()) +
                                 ", column " + std::to_string(errors.FirstColumn()) + ": " + errors.FirstError(),
                             errors.FirstLine(), errors.FirstColumn(), errors.FirstError());
    if (errors.GetCount() != 0 || !events.HasRoot())
        throw XmlSyntaxError("not a well-formed document: " + what);
}

}  // namespace

void ParseTextEvents(const char* text, std::size_t length, const std::string& what, XmlParseEvents& events)
{
    const x::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), length, kMemoryId, false);
    Parse(source, what, events);
}

void ParseFileEvents(const std::string& path, XmlParseEvents& events)
{
    std::unique_ptr<x::LocalFileInputSource> source;
    try {
        source = std::make_unique<x::LocalFileInputSource>(XmlFromUtf8(path).c_str());
    } catch (const x::XMLException&) {
        throw XmlSyntaxError("cannot read " + path);
    }
    Parse(*source, path, events);
}

}  // namespace tqc::xml_part
