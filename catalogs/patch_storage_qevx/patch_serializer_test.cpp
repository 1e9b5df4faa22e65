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

TEST(PatchSerializerTest, OnlyTheCurrentVersionWrites)
{
    StorageTest test;
    const auto serializer = CreatePatchSerializer(&test.services, "5");
    EXPECT_NE(ThrownText([&] { serializer->Serialize(test.patch.get(), "", nullptr); }), "");
}

}  // namespace
}  // namespace Qev::qevx::testing
