// Feeds arbitrary bytes to the element reader as a file. Checks beside memory
// safety: the tree of the file, whose plain values and texts stay in its
// bytes, is the tree of the same bytes read as a text in memory (or both are
// refused), and every name, value and text of it is a C string of its own
// size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "common/files/xml_tree.h"

namespace {

const std::string& FilePath()
{
    static const std::string path = [] {
        tqc::XmlInitialize();
        static const tqc::testing::TestFolder folder(tqc::testing::MemoryFolder());
        return folder / "document.xml";
    }();
    return path;
}

bool IsCString(const tqc::XmlText& text) { return std::strlen(text.c_str()) == text.size(); }

// The tree as text; aborts on a piece that is not a C string of its size.
void Describe(const tqc::XmlElement* element, std::string& out)
{
    for (; element; element = element->NextSibling()) {
        if (!IsCString(element->Name()) || !IsCString(element->Text()))
            std::abort();
        out += "<" + std::string(element->Name());
        for (const auto& [name, value] : element->AllAttributes()) {
            if (!IsCString(name) || !IsCString(value))
                std::abort();
            out += " " + std::string(name) + "=[" + std::string(value) + "]";
        }
        out += " text=[" + std::string(element->Text()) + "]";
        Describe(element->FirstChild(), out);
        out += ">";
    }
}

template <class Read>
std::optional<std::string> Described(Read read)
{
    try {
        const tqc::XmlTree tree = read();
        std::string out;
        Describe(tree.Root(), out);
        return out;
    } catch (const tqc::XmlSyntaxError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = FilePath();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    const std::optional<std::string> fromFile = Described([&] { return tqc::XmlTree::FromFile(path); });
    const std::optional<std::string> fromText =
        Described([&] { return tqc::XmlTree::FromText(text.data(), text.size(), "the input"); });
    if (fromFile != fromText)
        std::abort();
    return 0;
}
