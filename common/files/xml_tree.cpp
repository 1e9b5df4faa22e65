#include "common/files/xml_tree.h"

#include <deque>
#include <string_view>
#include <unordered_map>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLDocumentHandler.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include "common/files/xml_settings.h"
#include "common/text/wide_text.h"

namespace tqc {

namespace x = xercesc;

namespace {

using XmlString = std::basic_string<XMLCh>;

constexpr XMLCh kMemoryId[] = {u'x', u'm', u'l', 0};

// Upper bound of the entities a parsed document may expand.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

std::string ToUtf8(const XMLCh* text, std::size_t length)
{
    // Names, ids and numbers are mostly ASCII: one byte a unit, copied as it is.
    std::size_t ascii = 0;
    while (ascii < length && text[ascii] < 0x80)
        ++ascii;
    if (ascii == length) {
        std::string out(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            out[i] = static_cast<char>(text[i]);
        return out;
    }
    std::string out(3 * length, '\0');  // a UTF-16 unit takes up to three bytes
    out.resize(Utf16ToUtf8(text, length, out.data()));
    return out;
}

std::string ToUtf8(const XMLCh* text) { return ToUtf8(text, x::XMLString::stringLen(text)); }

using XmlView = std::basic_string_view<XMLCh>;

// FNV-1a over the UTF-16 units of a name.
struct XmlViewHash {
    std::size_t operator()(XmlView name) const noexcept
    {
        std::size_t hash = 14695981039346656037ull;
        for (XMLCh c : name)
            hash = (hash ^ static_cast<std::size_t>(c)) * 1099511628211ull;
        return hash;
    }
};

}  // namespace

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
    const std::string* value = FindAttribute(name);
    return value ? *value : kNone;
}

const std::string* XmlElement::FindAttribute(std::string_view name) const
{
    for (const auto& [attribute, value] : m_attributes)
        if (*attribute == name)
            return &value;
    return nullptr;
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
    // A document repeats a few names many times: each is transcoded once,
    // then found by its UTF-16 text.
    const std::string* Name(const XMLCh* name)
    {
        const XmlView text(name, x::XMLString::stringLen(name));
        if (const auto known = m_byText.find(text); known != m_byText.end())
            return known->second;
        const std::string* kept = &*m_names.insert(ToUtf8(text.data(), text.size())).first;
        const XmlString& key = m_texts.emplace_back(text);
        m_byText.emplace(XmlView(key), kept);
        return kept;
    }
    // Hands the gathered characters to the innermost open element.
    void EndText()
    {
        if (m_inText && !m_open.empty() && !m_text.empty())
            m_open.back()->m_text = ToUtf8(m_text.data(), m_text.size());
        m_text.clear();
        m_inText = false;
    }

    std::unordered_set<std::string>& m_names;
    std::deque<XmlString> m_texts;  // the keys' storage, which stays in place
    std::unordered_map<XmlView, const std::string*, XmlViewHash> m_byText;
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

XmlTree::XmlTree() : m_names(std::make_unique<std::unordered_set<std::string>>()) {}

XmlTree::XmlTree(XmlTree&&) noexcept = default;
XmlTree& XmlTree::operator=(XmlTree&&) noexcept = default;
XmlTree::~XmlTree() = default;

XmlTree XmlTree::FromFile(const std::string& path)
{
    XmlTree document;
    document.m_root = ParseTree(path.c_str(), path, *document.m_names);
    return document;
}

XmlTree XmlTree::FromText(const char* text, std::size_t length, const std::string& what)
{
    XmlTree document;
    const x::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), length, kMemoryId, false);
    document.m_root = ParseTree(source, what, *document.m_names);
    return document;
}


namespace {

// Visits the start and every element below it in document order, until the
// visitor returns false; deep documents take no stack frames.
template <class Visit>
void VisitAtOrBelow(XmlElement* start, Visit&& visit)
{
    std::vector<XmlElement*> pending;
    if (start)
        pending.push_back(start);
    while (!pending.empty()) {
        XmlElement* element = pending.back();
        pending.pop_back();
        if (!visit(element))
            return;
        if (XmlElement* next = element != start ? element->NextSibling() : nullptr)
            pending.push_back(next);
        if (XmlElement* child = element->FirstChild())
            pending.push_back(child);
    }
}

}  // namespace

XmlElement* XmlFindElement(XmlElement* start, std::string_view name)
{
    XmlElement* found = nullptr;
    VisitAtOrBelow(start, [&](XmlElement* element) {
        if (element->Is(name))
            found = element;
        return found == nullptr;
    });
    return found;
}

std::vector<XmlElement*> XmlFindElements(XmlElement* start, std::string_view name)
{
    std::vector<XmlElement*> found;
    VisitAtOrBelow(start, [&](XmlElement* element) {
        if (element->Is(name))
            found.push_back(element);
        return true;
    });
    return found;
}

}  // namespace tqc
