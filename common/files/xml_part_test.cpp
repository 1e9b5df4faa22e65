// The XML part (xml_part.h) in a process that does not link the XML library:
// plain documents are read without it, and the first document the plain
// reader declines loads the part once, whichever threads need it at once;
// the settings store and the DOM documents then use the same part.
#include "common/files/xml_part.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/xml_document.h"
#include "common/files/xml_settings.h"
#include "common/files/xml_tree.h"

namespace xml_part_test {

// The files mapped into this process whose names hold the text.
std::set<std::string> MappedFiles(const std::string& part)
{
    std::set<std::string> files;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(part, slash) != std::string::npos)
            files.insert(line.substr(slash));
    }
    return files;
}

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

TEST(XmlPart, TheFirstDocumentThePlainReaderDeclinesLoadsThePartOnceForEveryThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (tqc::IsXmlPartLoaded() || !MappedFiles("libxerces").empty() || !MappedFiles("QevXml").empty())
                Fail("the part or the library is mapped at the start");
            const std::string plain = "<?xml version=\"1.0\"?>\n<Patch version=\"6\"><Block id=\"1\"/></Patch>\n";
            if (!tqc::XmlTree::FromText(plain.data(), plain.size()).Root())
                Fail("the plain document was not read");
            if (tqc::IsXmlPartLoaded() || !MappedFiles("libxerces").empty())
                Fail("a plain document loaded the part");

            // Line ends of another system: the library reads it.
            const std::string declined = "<?xml version=\"1.0\"?>\r\n<Patch version=\"6\">\r\n<Block id=\"1\"/></Patch>";
            std::vector<std::thread> threads;
            std::vector<std::string> roots(8);
            for (std::size_t i = 0; i < roots.size(); ++i)
                threads.emplace_back([&, i] {
                    const tqc::XmlTree tree = tqc::XmlTree::FromText(declined.data(), declined.size());
                    roots[i] = std::string(tree.Root()->Name()) + "/" + std::string(tree.Root()->FirstChild()->Name());
                });
            for (std::thread& thread : threads)
                thread.join();
            for (const std::string& root : roots)
                if (root != "Patch/Block")
                    Fail("a thread read \"" + root + "\"");
            if (tqc::XmlPartLoadCount() != 1)
                Fail("the part was loaded " + std::to_string(tqc::XmlPartLoadCount()) + " times");
            if (MappedFiles("QevXml.so").size() != 1 || MappedFiles("libxerces").size() != 1)
                Fail("the part and its library are not mapped once each");

            // The store and the DOM documents take the loaded part.
            const tqc::testing::TestFolder folder;
            {
                CTQXmlSettings store("Part_Test", (folder / "store.xml").c_str());
                store.WriteInteger(42, "A", "V");
            }
            const tqc::xml::Document document = tqc::xml::Document::Create("Root");
            tqc::xml::SetAttribute(document.Root(), "Name", "r");
            if (CTQXmlSettings("Part_Test", (folder / "store.xml").c_str()).ReadInteger("A", "V") != 42 ||
                document.Text().find("<Root Name=\"r\"/>") == std::string::npos)
                Fail("the store or the document did not work");
            if (tqc::XmlPartLoadCount() != 1)
                Fail("the store or the document loaded the part again");
            std::fprintf(stderr, "loaded once\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "loaded once");
}

}  // namespace xml_part_test
