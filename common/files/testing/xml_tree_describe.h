#pragma once
// Trees of the element reader as text, for tests that compare the plain
// reader with the XML library: names, attributes in order, texts and
// children, each value quoted so that spaces and empty texts show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/files/xml_tree.h"

namespace tqc::testing {

inline void DescribeXml(const XmlElement* element, std::string& out, int depth)
{
    for (; element; element = element->NextSibling()) {
        out += std::string(2 * static_cast<std::size_t>(depth), ' ') + std::string(element->Name());
        for (const auto& [name, value] : element->AllAttributes())
            out += " " + std::string(name) + "=[" + std::string(value) + "]";
        out += " text=[" + std::string(element->Text()) + "]\n";
        DescribeXml(element->FirstChild(), out, depth + 1);
    }
}

inline std::string DescribeXml(const XmlTree& tree)
{
    std::string out;
    DescribeXml(tree.Root(), out, 0);
    return out;
}

// What the library makes of the text: its tree, or "error".
inline std::string DescribeByXmlLibrary(const std::string& text)
{
    try {
        return DescribeXml(XmlTree::FromTextByLibrary(text.data(), text.size(), "the test text"));
    } catch (const XmlSyntaxError&) {
        return "error";
    }
}

// Every .qevx file of the folder is plain: the plain reader reads it, from its
// text and from its file, to the library's tree. The number of files checked.
inline int ExpectPatchFilesReadPlainAsTheLibraryReadsThem(const std::filesystem::path& folder)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".qevx")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        const std::optional<XmlTree> plain = XmlTree::FromPlainText(text.data(), text.size());
        EXPECT_TRUE(plain.has_value()) << entry.path();
        if (!plain)
            continue;
        const std::string expected = DescribeByXmlLibrary(text);
        EXPECT_EQ(DescribeXml(*plain), expected) << entry.path();
        EXPECT_EQ(DescribeXml(XmlTree::FromFile(entry.path().string())), expected) << entry.path();
        ++files;
    }
    return files;
}

}  // namespace tqc::testing
