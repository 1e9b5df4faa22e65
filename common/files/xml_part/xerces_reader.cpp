// The XML library's reading of a document, handed to an element tree's builder
// (common/files/xml_tree.cpp) as the library's events: what the plain reader
// declines is read here.
#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <limits>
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

#include "common/files/xml_part/entity_expansion.h"
#include "common/files/xml_part/xerces_part.h"
#include "common/files/xml_part/xerces_routines.h"
#include "common/files/files.h"
#include "common/files/xml_tree.h"

namespace tqc::xml_part {

namespace {

namespace x = xercesc;

constexpr XMLCh kMemoryId[] = {u'x', u'm', u'l', 0};

// Upper bound of the entities a parsed document may expand.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

// The most characters that the entities of a document of `size` bytes may
// expand to (xml_tree.h).
std::size_t EntityExpansionBound(std::size_t size)
{
    const std::size_t most = std::numeric_limits<std::size_t>::max() / kXmlEntityExpansionFactor;
    return std::max(kXmlLeastEntityExpansion, std::min(size, most) * kXmlEntityExpansionFactor);
}

// Thrown from the handler out of the parse: the expansion went past its bound.
struct EntityBoundReached {
    std::size_t bound;
};

std::u16string_view View(const XMLCh* text) { return {text, x::XMLString::stringLen(text)}; }

// The parser's events as the builder takes them.
class EventsHandler final : public x::XMLDocumentHandler {
public:
    EventsHandler(XmlParseEvents& events, std::size_t expansionBound)
        : m_events(events), m_expansionBound(expansionBound)
    {
    }

    void startElement(const x::XMLElementDecl& declaration, const unsigned int, const XMLCh* const,
                      const x::RefVectorOf<x::XMLAttr>& attributes, const XMLSize_t count, const bool isEmpty,
                      const bool) override
    {
        m_attributes.clear();
        Expanded(1);
        for (XMLSize_t i = 0; i < count; ++i) {
            const x::XMLAttr* attribute = attributes.elementAt(i);
            Expanded(x::XMLString::stringLen(attribute->getValue()));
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
        Expanded(length);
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
    void startEntityReference(const x::XMLEntityDecl&) override { ++m_entityDepth; }
    void endEntityReference(const x::XMLEntityDecl&) override
    {
        if (m_entityDepth > 0)
            --m_entityDepth;
    }
    void XMLDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const, const XMLCh* const) override {}

private:
    // What an entity's replacement gave, counted against the bound (the
    // characters of the document's own text are not).
    void Expanded(std::size_t characters)
    {
        if (m_entityDepth == 0)
            return;
        m_expanded += characters;
        if (m_expanded > m_expansionBound)
            throw EntityBoundReached{m_expansionBound};
    }

    XmlParseEvents& m_events;
    std::vector<XmlEventAttribute> m_attributes;
    const std::size_t m_expansionBound;
    std::size_t m_expanded = 0;
    int m_entityDepth = 0;
};

XmlEntityBoundError EntityBoundError(const std::string& what, std::size_t bound)
{
    return XmlEntityBoundError("cannot read " + what + ": its entities expand past " + std::to_string(bound) +
                               " characters, " + std::to_string(kXmlEntityExpansionFactor) +
                               " times the document's size");
}

// The document's bytes counted before the parser expands anything
// (entity_expansion.h): past the bound, refused with that reason.
void CountExpansions(std::string_view bytes, const std::string& what, std::size_t bound)
{
    EntityExpansionCount count(bound);
    if (!count.Feed(bytes))
        throw EntityBoundError(what, bound);
}

void CountFileExpansions(const std::string& path, std::size_t bound)
{
    // Through the regular-file rule: a FIFO is not waited on here.
    std::FILE* file = OpenRegularFileStream(path.c_str());
    if (!file)
        return;  // the parser says why it cannot be read
    EntityExpansionCount count(bound);
    std::vector<char> piece(64 * 1024);
    bool passed = false;
    for (std::size_t got; !passed && (got = std::fread(piece.data(), 1, piece.size(), file)) > 0;)
        passed = !count.Feed({piece.data(), got});
    std::fclose(file);
    if (passed)
        throw EntityBoundError(path, bound);
}

// Parses the source with the same safe set-up as every data document; the
// whole document is checked before the caller takes what the events built.
void Parse(const x::InputSource& source, const std::string& what, std::size_t size, XmlParseEvents& events)
{
    x::SecurityManager security;
    CTQXmlErrorCounter errors;
    EventsHandler handler(events, EntityExpansionBound(size));
    x::SAXParser parser;
    XmlSetUpDataParser(parser, security, kEntityExpansionLimit, errors);
    parser.installAdvDocHandler(&handler);
    try {
        parser.parse(source);
    } catch (const EntityBoundReached& reached) {
        throw EntityBoundError(what, reached.bound);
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
    CountExpansions({text, length}, what, EntityExpansionBound(length));
    const x::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), length, kMemoryId, false);
    Parse(source, what, length, events);
}

void ParseFileEvents(const std::string& path, XmlParseEvents& events)
{
    std::unique_ptr<x::LocalFileInputSource> source;
    try {
        source = std::make_unique<x::LocalFileInputSource>(XmlFromUtf8(path).c_str());
    } catch (const x::XMLException&) {
        throw XmlSyntaxError("cannot read " + path);
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const std::size_t bytes = error ? 0 : static_cast<std::size_t>(size);
    CountFileExpansions(path, EntityExpansionBound(bytes));
    Parse(*source, path, bytes, events);
}

}  // namespace tqc::xml_part
