#include "catalogs/patch_storage_qevx/patch_serializer.h"

#include <gtest/gtest.h>

#include "catalogs/patch_storage_qevx/storage_messages.h"
#include "catalogs/patch_storage_qevx/testing/storage_fixture.h"

namespace Qev::qevx::testing {
namespace {

using Qev::testing::ThrownText;

TEST(PatchSerializerTest, VersionTextsChooseTheSerializer)
{
    const XmlPlatform xml;
    struct Case {
        const char* text;
        int version;  // 0: refused with message 105
    };
    const Case cases[] = {
        {"", 6}, {"6", 6}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5},
        {"7", 0}, {"0", 0}, {"06", 0}, {" 6", 0}, {"6 ", 0}, {"v6", 0},
    };
    for (const Case& c : cases) {
        if (c.version) {
            EXPECT_EQ(CreatePatchSerializer(nullptr, c.text)->GetVersionNumber(), c.version) << c.text;
        } else {
            EXPECT_EQ(ThrownText([&] { CreatePatchSerializer(nullptr, c.text); }), "Unknown patch version.")
                << c.text;
        }
    }
}

TEST(PatchSerializerTest, TheDocumentElementNamesTheVersion)
{
    const XmlPlatform xml;
    struct Case {
        const char* document;
        const char* version;
    };
    const Case cases[] = {
        {R"(<MainPatch version="6"/>)", "6"},
        {R"(<Patch version="2"/>)", "2"},
        {R"(<MainPatch/>)", ""},
        {R"(<Other version="6"/>)", ""},
        {R"(<MainPatch version="7"><Patch/></MainPatch>)", "7"},
    };
    for (const Case& c : cases) {
        const ParsedDocument document = ParsedDocument::FromText(c.document, std::strlen(c.document));
        EXPECT_EQ(ReadDocumentVersion(document.get()), c.version) << c.document;
    }
}

// The parser leaves out only the white space that follows an element inside
// its parent: the first child of every element, which readers take as its
// text, stays as it is in the file.
TEST(PatchSerializerTest, ParsedDocumentsLeaveOutOnlyTheWhiteSpaceBetweenElements)
{
    const XmlPlatform xml;
    const char text[] = "<MainPatch version=\"6\">\n"
                        "  <A>  </A>\n"
                        "  <B> <C/> x <D/>\n  </B>\n"
                        "  <E><C/><![CDATA[ ]]><!-- c --> </E>\n"
                        "</MainPatch>\n";
    const ParsedDocument document = ParsedDocument::FromText(text, std::strlen(text));
    // Each child as a letter: its name for an element, t for a text (with its
    // characters), d for a CDATA section, c for a comment.
    const auto children = [](const DOMNode* parent) {
        std::string found;
        for (const DOMNode* node = parent->getFirstChild(); node; node = node->getNextSibling()) {
            switch (node->getNodeType()) {
            case DOMNode::ELEMENT_NODE:
                found += ToUtf8(node->getNodeName());
                break;
            case DOMNode::TEXT_NODE:
                found += "t[" + ToUtf8(node->getNodeValue()) + "]";
                break;
            case DOMNode::CDATA_SECTION_NODE:
                found += "d";
                break;
            case DOMNode::COMMENT_NODE:
                found += "c";
                break;
            default:
                found += "?";
            }
        }
        return found;
    };
    const DOMElement* root = document.get()->getDocumentElement();
    EXPECT_EQ(children(root), "t[\n  ]ABE");
    const DOMNode* a = root->getFirstChild()->getNextSibling();
    EXPECT_EQ(children(a), "t[  ]");
    EXPECT_EQ(children(a->getNextSibling()), "t[ ]Ct[ x ]D");
    EXPECT_EQ(children(a->getNextSibling()->getNextSibling()), "Cdct[ ]");
}

TEST(PatchSerializerTest, OnlyTheCurrentVersionWrites)
{
    StorageTest test;
    const auto serializer = CreatePatchSerializer(&test.services, "5");
    EXPECT_NE(ThrownText([&] { serializer->Serialize(test.patch.get(), "", nullptr); }), "");
}

}  // namespace
}  // namespace Qev::qevx::testing
