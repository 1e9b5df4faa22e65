// The count of what a document's internal entities expand to, made from the
// document's bytes before any parser expands them: beside the XML library's
// own expansion of the same generated documents (the characters its tree
// holds, less those of the same document with every entity empty), and the
// cases a count by the parser's events missed.
#include "common/files/xml_part/entity_expansion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

namespace entity_expansion_test {

using tqc::xml_part::EntityExpansionCount;

// The library for the life of one test (the program's other tests take it
// up and down themselves).
struct XmlLibrary {
    XmlLibrary() { xercesc::XMLPlatformUtils::Initialize(); }
    ~XmlLibrary() { xercesc::XMLPlatformUtils::Terminate(); }
    XmlLibrary(const XmlLibrary&) = delete;
    XmlLibrary& operator=(const XmlLibrary&) = delete;
};

std::size_t Count(const std::string& document, std::size_t bound = 1u << 30)
{
    EntityExpansionCount count(bound);
    // Fed in pieces of three bytes: a reference or a markup across pieces.
    for (std::size_t i = 0; i < document.size(); i += 3)
        count.Feed(std::string_view(document).substr(i, 3));
    return count.Expanded();
}

// The characters of the text and attribute values of the library's tree.
std::size_t TreeCharacters(const xercesc::DOMNode* node)
{
    std::size_t total = 0;
    if (node->getNodeType() == xercesc::DOMNode::TEXT_NODE ||
        node->getNodeType() == xercesc::DOMNode::CDATA_SECTION_NODE)
        total += xercesc::XMLString::stringLen(node->getNodeValue());
    if (const xercesc::DOMNamedNodeMap* attributes = node->getAttributes())
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
            total += xercesc::XMLString::stringLen(attributes->item(i)->getNodeValue());
    for (const xercesc::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        total += TreeCharacters(child);
    return total;
}

std::size_t LibraryCharacters(const std::string& document)
{
    xercesc::XercesDOMParser parser;
    parser.setCreateEntityReferenceNodes(false);
    parser.setLoadExternalDTD(false);
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(document.data()), document.size(),
                                            "generated", false);
    parser.parse(source);
    EXPECT_EQ(parser.getErrorCount(), 0u) << document;
    const xercesc::DOMDocument* tree = parser.getDocument();
    return tree && tree->getDocumentElement() ? TreeCharacters(tree->getDocumentElement()) : 0;
}

struct Generated {
    std::string full;   // with the entities' values
    std::string empty;  // every entity's value empty
};

// Entities e0 .. e(n-1), each of literal text and references to the earlier
// ones; references in text, in attribute values, beside comments, CDATA
// sections and processing instructions that hold look-alikes.
Generated Generate(std::mt19937& random)
{
    std::uniform_int_distribution<int> small(0, 4);
    std::uniform_int_distribution<int> letters(1, 40);
    const int entities = 1 + small(random);
    std::string declarations, emptyDeclarations;
    for (int e = 0; e < entities; ++e) {
        std::string value(static_cast<std::size_t>(letters(random)), 'a' + static_cast<char>(e));
        for (int r = small(random); r > 0 && e > 0; --r)
            value += "&e" + std::to_string(std::uniform_int_distribution<int>(0, e - 1)(random)) + ";x&amp;&#65;";
        const char quote = e % 2 ? '\'' : '"';
        declarations += "<!ENTITY e" + std::to_string(e) + " " + quote + value + quote + ">\n";
        emptyDeclarations += "<!ENTITY e" + std::to_string(e) + " \"\">\n";
        if (small(random) == 0) {
            declarations += "<!-- <!ENTITY e" + std::to_string(e) + " \"not this\"> -->\n";
            emptyDeclarations += "<!-- -->\n";
        }
    }
    const auto reference = [&] { return "&e" + std::to_string(std::uniform_int_distribution<int>(0, entities - 1)(random)) + ";"; };
    std::string body = "<root label=\"" + reference() + "q" + reference() + "\" other='&lt;" + reference() + "'>";
    for (int i = 0; i < 6; ++i) {
        switch (small(random)) {
        case 0:
            body += "<!-- &e0; -->";
            break;
        case 1:
            body += "<![CDATA[&e0; ]]> text";
            break;
        case 2:
            body += "<?pi &e0; ?>";
            break;
        case 3:
            body += "<item value=\"" + reference() + "\"/>";
            break;
        default:
            body += "t" + reference() + "&#x42;";
        }
    }
    body += "</root>";
    const std::string head = "<?xml version=\"1.0\"?>\n<!DOCTYPE root [\n";
    return {head + declarations + "]>\n" + body, head + emptyDeclarations + "]>\n" + body};
}

TEST(EntityExpansionCount, GeneratedDocumentsCountWhatTheXmlLibraryExpands)
{
    const XmlLibrary library;
    std::mt19937 random(327);
    for (int i = 0; i < 300; ++i) {
        const Generated document = Generate(random);
        const std::size_t expected = LibraryCharacters(document.full) - LibraryCharacters(document.empty);
        ASSERT_EQ(Count(document.full), expected) << document.full;
    }
}

TEST(EntityExpansionCount, ReferencesCountWhereverTheyStand)
{
    const std::string entity = "<!DOCTYPE a [<!ENTITY big \"" + std::string(1000, 'x') + "\">]>";
    const struct {
        const char* label;
        std::string document;
        std::size_t expected;
    } cases[] = {
        {"in an attribute's value", entity + "<a label=\"&big;&big;\"/>", 2000},
        {"in text", entity + "<a>&big;</a>", 1000},
        {"nested", "<!DOCTYPE a [<!ENTITY b \"12345\"><!ENTITY c \"&b;&b;\">]><a x='&c;'>&c;</a>", 20},
        {"in a comment, a CDATA section and an instruction", entity + "<a><!--&big;--><![CDATA[&big;]]><?p &big;?></a>", 0},
        {"a character or predefined reference", entity + "<a>&#65;&amp;&lt;</a>", 0},
        {"an external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", 0},
        {"no document type", "<a b=\"&amp;\">&lt;</a>", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Count(c.document), c.expected) << c.label;
}

TEST(EntityExpansionCount, StopsAtTheFirstReferencePastItsBound)
{
    std::string document = "<!DOCTYPE a [<!ENTITY big \"" + std::string(50000, 'x') + "\">]><a label=\"";
    for (int i = 0; i < 40000; ++i)
        document += "&big;";
    document += "\"/>";
    EntityExpansionCount count(700000);
    EXPECT_FALSE(count.Feed(document));
    EXPECT_TRUE(count.Passed());
    EXPECT_EQ(count.Expanded(), 750000u);
}

}  // namespace entity_expansion_test
