#include "hosts/mobile/core/project/xml_files.h"

#include "hosts/mobile/testing/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace Qev::mobile {
namespace xml_files_test {

std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

TEST(XmlFiles, NestingDepthFollowsThePanelsFiles)
{
    struct Case { std::string text; int depth; };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<R>\r\n  <A x=\"1\"/>\r\n  <B><C/></B>\r\n</R>\r\n", 3},
        {"<R a='x > y' b=\"/>\"><S/></R>", 2},
        {"<?pi <a>?><R><!-- <a><b><c> --><![CDATA[<a><b>]]></R><?pi <a>?>", 1},
        {"<R>text &lt; more</R>", 1},
        {"", 0},
        {nested(256), 256},
        {nested(100000), 257},  // counting stops past the limit
        // What the panel's files cannot hold.
        {"<!DOCTYPE R [<!ENTITY e \"<a><a>\">]><R>&e;</R>", -1},
        {"<R a='<b>'/>", -1},
        {"<R <b>/>", -1},
        {"<R a='open", -1},
        {"<R><!-- unterminated", -1},
        {"<R><![CDATA[ unterminated", -1},
        {"<R><?pi?></R>", -1},  // inside an element
        {"<R><S/> <?pi ?>text</R>", -1},
        {"<R><?pi unterminated", -1},
        {"<R></R", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xmlNestingDepth(juce::String::fromUTF8(c.text.c_str())), c.depth) << c.text.substr(0, 60);
}

TEST(XmlFiles, OnlyRegularWellFormedShallowFilesAreRead)
{
    testing::TemporaryFolder folder;
    const auto write = [&](const char* name, const std::string& bytes) {
        const auto file = folder / name;
        EXPECT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
        return file;
    };

    const auto good = readXmlFile(write("good.xml", "\xef\xbb\xbf<R a='\xc3\xa9'><S/></R>"));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->getStringAttribute("a"), juce::String::fromUTF8("\xc3\xa9"));
    // Not UTF-8: read as Windows-1252, as the toolkit reads text files.
    const auto latin = readXmlFile(write("latin.xml", "<R a='\xe9'/>"));
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(latin->getStringAttribute("a"), juce::String::fromUTF8("\xc3\xa9"));

    EXPECT_NE(readXmlFile(write("shallow.xml", nested(kMaxXmlDepth))), nullptr);
    // Deep enough to overflow the parser's stack, were it parsed.
    EXPECT_EQ(readXmlFile(write("deep.xml", nested(300000))), nullptr);
    EXPECT_EQ(readXmlFile(write("entities.xml", "<!DOCTYPE R SYSTEM \"good.xml\"><R>&x;</R>")), nullptr);
    EXPECT_EQ(readXmlFile(write("broken.xml", "<R><S></R")), nullptr);
    // The parser would never return from these.
    EXPECT_EQ(readXmlFile(write("looping.xml", "<R><?pi?>text</R>")), nullptr);
    EXPECT_EQ(readXmlFile(write("looping2.xml", "<R>a<?xml version=\"1.0\"?> b</R>")), nullptr);
    EXPECT_EQ(readXmlFile(write("empty.xml", "")), nullptr);
    EXPECT_EQ(readXmlFile(folder / "missing.xml"), nullptr);
    EXPECT_EQ(readXmlFile(folder.folder()), nullptr);
    const auto pipe = folder / "pipe.xml";
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ(readXmlFile(pipe), nullptr);  // returns at once: a pipe is never opened
}

}  // namespace xml_files_test
}  // namespace Qev::mobile
