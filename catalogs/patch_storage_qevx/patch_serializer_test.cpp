#include "catalogs/patch_storage_qevx/patch_serializer.h"

#include <gtest/gtest.h>

#include "catalogs/patch_storage_qevx/storage_messages.h"
#include "catalogs/patch_storage_qevx/testing/storage_fixture.h"

namespace Qev::qevx::testing {
namespace patch_serializer_test {

using Qev::testing::ThrownText;

TEST(PatchSerializerTest, VersionTextsChooseTheSerializer)
{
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
        EXPECT_EQ(ReadDocumentVersion(document.Root()), c.version) << c.document;
    }
}

// Each element of a parsed document keeps, as its text, the character data
// that starts it, as a DOM's first text child would: the first child of every
// element, which readers take as its text, is what it is in the file, and
// nothing after a child element, comment, CDATA section or processing
// instruction is added to it.
TEST(PatchSerializerTest, ParsedElementsKeepTheTextThatStartsThem)
{
    const char text[] = "<MainPatch version=\"6\">\n"
                        "  <A>  </A>\n"
                        "  <B> <C/> x <D/>\n  </B>\n"
                        "  <E><C/><![CDATA[ ]]><!-- c --> </E>\n"
                        "  <F>a&amp;b&#233;<![CDATA[c]]>d</F>\n"
                        "  <G><![CDATA[c]]>d</G><H><!-- c -->x</H><I>x<?pi y?>z</I>\n"
                        "  <J k=\"1\" l=\"&lt;\"/>\n"
                        "</MainPatch>\n";
    const ParsedDocument document = ParsedDocument::FromText(text, std::strlen(text));
    // Each element as its name, its text in brackets when it has one, and
    // its children in parentheses.
    const std::function<std::string(const XmlElement*)> shape = [&](const XmlElement* element) {
        std::string found(element->Name());
        if (!element->Text().empty())
            found += "[" + std::string(element->Text()) + "]";
        if (element->FirstChild()) {
            found += "(";
            for (const XmlElement* child = element->FirstChild(); child; child = child->NextSibling())
                found += shape(child);
            found += ")";
        }
        return found;
    };
    EXPECT_EQ(shape(document.Root()), "MainPatch[\n  ](A[  ]B[ ](CD)E(C)F[a&b\xc3\xa9]GHI[x]J)");
    const XmlElement* j = FirstChildElement(document.Root(), "J");
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->Attribute("k"), "1");
    EXPECT_EQ(j->Attribute("l"), "<");
    EXPECT_EQ(j->Attribute("m"), "");
}

// A document nested far deeper than any patch parses and is taken apart
// without running out of stack.
TEST(PatchSerializerTest, DeeplyNestedDocumentsAreBuiltAndReleased)
{
    constexpr int kDepth = 200000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "<a>";
    for (int i = 0; i < kDepth; ++i)
        text += "</a>";
    ParsedDocument document = ParsedDocument::FromText(text.data(), text.size());
    int depth = 0;
    for (const XmlElement* element = document.Root(); element; element = element->FirstChild())
        ++depth;
    EXPECT_EQ(depth, kDepth);
}

TEST(PatchSerializerTest, OnlyTheCurrentVersionWrites)
{
    StorageTest test;
    const auto serializer = CreatePatchSerializer(&test.services, "5");
    EXPECT_NE(ThrownText([&] { serializer->Serialize(test.patch.get(), "", nullptr); }), "");
}

}  // namespace patch_serializer_test
}  // namespace Qev::qevx::testing
