#include "common/files/xml_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/testing/xml_tree_describe.h"
#include "common/files/xml_settings.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace xml_tree_test {

using tqc::XmlElement;
using tqc::XmlTree;

using tqc::testing::DescribeXml;
using tqc::testing::DescribeByXmlLibrary;

// Short names for the tests below.
std::string Describe(const XmlTree& tree) { return DescribeXml(tree); }
std::string ByLibrary(const std::string& text) { return DescribeByXmlLibrary(text); }

class XmlTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tqc::XmlInitialize(); }
    static void TearDownTestSuite() { tqc::XmlTerminate(); }
};

// Documents of the plain form: the plain reader reads each, and its tree is
// the library's to the last space.
TEST_F(XmlTreeTest, ThePlainReaderGivesTheLibrarysTreeOfEveryPlainDocument)
{
    const std::vector<std::string> documents = {
        "<a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<a id=\"1\"/>\n",
        "<?xml version='1.0'?><a/>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>",
        "<?xml version=\"1.0\" standalone='yes'?><a/>",
        "\n  <!-- before -->\n<a>\n  <b x=\"1\" y='2'>text</b>\n  <c/>\n  tail\n</a>\n<!-- after -->\n",
        "<a>lead<!-- c -->after the comment<b/>after b</a>",
        "<a>  <b>  </b></a>",
        "<a x=\"&lt;&gt;&amp;&apos;&quot;\" y='&#65;&#x42;&#x1F600;&#9;&#10;'>&lt;b&gt; &#233; &amp;amp;</a>",
        "<a x=\"tab\there\nline\" y=\"two  spaces\"/>",
        "<a label=\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\">\xc3\xa9t\xc3\xa9 \xe2\x82\xac</a>",
        "<a x = \"1\"\n   y\t=\t'2' ></a >",
        "<a:b.c-d_e x:y=\"1\"><a:b.c-d_e/></a:b.c-d_e>",
        "<a>]]</a>",
        "<a x=\"]]>\" y=\"'\" b='\"'/>",
        "<a><!----><b/></a>",
        "<a>\x7f</a>",
    };
    for (const std::string& text : documents) {
        const std::optional<XmlTree> plain = XmlTree::FromPlainText(text.data(), text.size());
        ASSERT_TRUE(plain.has_value()) << text;
        EXPECT_EQ(Describe(*plain), ByLibrary(text)) << text;
        EXPECT_EQ(Describe(XmlTree::FromText(text.data(), text.size())), ByLibrary(text)) << text;
    }
}

// Runs of text and of a value longer than the reader's sixteen-byte steps,
// with a byte of each kind at every place in them: the plain reader reads each
// into the library's tree, or declines it, wherever the byte is.
TEST_F(XmlTreeTest, ThePlainReaderTakesOrDeclinesEachByteWhereverItIsInALongRun)
{
    struct Byte {
        const char* what;
        std::string bytes;
        bool plain;  // the document stays plain and well formed
    };
    const Byte bytes[] = {
        {"a letter", "x", true},
        {"a tab", "\t", true},
        {"a line feed", "\n", true},
        {"DEL", "\x7f", true},
        {"a bracket", "]", true},
        {"an apostrophe", "'", true},
        {"a two-byte character", "\xc3\xa9", true},
        {"a reference", "&amp;", true},
        {"a control byte", "\x01", false},
        {"a byte that starts no character", "\xff", false},
        {"a '<'", "<", false},
        {"a lone '&'", "&", false},
    };
    for (const Byte& byte : bytes)
        for (std::size_t at = 0; at <= 40; ++at) {
            std::string run(40, 'a');
            run.insert(at, byte.bytes);
            for (const std::string& text : {"<r v=\"" + run + "\">" + run + "</r>", "<r>" + run + "<c/></r>"}) {
                const std::optional<XmlTree> plain = XmlTree::FromPlainText(text.data(), text.size());
                EXPECT_EQ(plain.has_value(), byte.plain) << byte.what << " at " << at << ": " << text;
                if (plain) {
                    EXPECT_EQ(Describe(*plain), ByLibrary(text)) << byte.what << " at " << at;
                }
            }
        }
}

// Everything else is left to the library, which reads it or reports it.
TEST_F(XmlTreeTest, TheLibraryReadsOrRefusesWhatIsNotPlain)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"only space", "  \n"},
        {"a doctype", "<!DOCTYPE a><a/>"},
        {"an internal entity", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
        {"an external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"},
        {"an undeclared entity", "<a>&e;</a>"},
        {"a CDATA section", "<a><![CDATA[x<y]]></a>"},
        {"a processing instruction", "<a><?go now?></a>"},
        {"a stylesheet instruction", "<?xml-stylesheet href=\"s\"?><a/>"},
        {"a carriage return", "<a>\r\n</a>"},
        {"a carriage return in a value", "<a x=\"1\r\"/>"},
        {"a byte order mark", "\xef\xbb\xbf<a/>"},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9</a>"},
        {"version 1.1", "<?xml version=\"1.1\"?><a/>"},
        {"space before the declaration", " <?xml version=\"1.0\"?><a/>"},
        {"a declaration without version", "<?xml encoding=\"UTF-8\"?><a/>"},
        {"a non-ASCII name", "<caf\xc3\xa9/>"},
        {"mismatched tags", "<a><b></a></b>"},
        {"an unclosed element", "<a><b/>"},
        {"a repeated attribute", "<a x=\"1\" x=\"2\"/>"},
        {"no space between attributes", "<a x=\"1\"y=\"2\"/>"},
        {"an unquoted value", "<a x=1/>"},
        {"a '<' in a value", "<a x=\"<\"/>"},
        {"an unclosed value", "<a x=\"1/>"},
        {"']]>' in text", "<a>]]></a>"},
        {"an overlong sequence", "<a>\xc0\xaf</a>"},
        {"a surrogate", "<a>\xed\xa0\x80</a>"},
        {"a cut sequence", "<a>\xc3</a>"},
        {"U+FFFE", "<a>\xef\xbf\xbe</a>"},
        {"a control character", "<a>\x01</a>"},
        {"a NUL", std::string("<a>\0</a>", 8)},
        {"a reference to NUL", "<a>&#0;</a>"},
        {"a reference to a surrogate", "<a>&#xD800;</a>"},
        {"a reference beyond Unicode", "<a>&#x110000;</a>"},
        {"an upper-case X reference", "<a>&#X41;</a>"},
        {"an empty reference", "<a>&#;</a>"},
        {"a bare ampersand", "<a>a & b</a>"},
        {"two roots", "<a/><b/>"},
        {"text after the root", "<a/>x"},
        {"text before the root", "x<a/>"},
        {"'--' in a comment", "<a><!-- a -- b --></a>"},
        {"a comment ending in '-'", "<a><!-- a ---></a>"},
        {"an end tag first", "</a>"},
        {"space before the name", "< a/>"},
        {"space after the slash", "<a/ >"},
        {"many attributes",
         [] {
             std::string text = "<a";
             for (int i = 0; i < 100; ++i)
                 text += " x" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
             return text + "/>";
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(XmlTree::FromPlainText(c.text.data(), c.text.size()).has_value()) << c.name;
        std::string read;
        try {
            read = Describe(XmlTree::FromText(c.text.data(), c.text.size(), "the test text"));
        } catch (const tqc::XmlSyntaxError&) {
            read = "error";
        }
        EXPECT_EQ(read, ByLibrary(c.text)) << c.name;
    }
}

// A byte of no UTF-8 sequence is told at its own place: the library tells
// the start of the block it was decoding (line 1 of a patch whatever the
// byte's line). A document that names another encoding reads the byte as
// that encoding's character.
TEST_F(XmlTreeTest, AByteOfNoUtf8SequenceIsToldAtItsPlaceUnlessTheDocumentNamesAnotherEncoding)
{
    std::string lines;
    for (int i = 0; i < 300; ++i)
        lines += "<b>x</b>\n";
    for (const std::string& declaration : {std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"), std::string()}) {
        const std::string text = declaration + "<a>\n" + lines + "<b>caf\xc3\xa9 \xff</b></a>";
        const std::size_t line = declaration.empty() ? 302 : 303;
        try {
            XmlTree::FromText(text.data(), text.size(), "the test text");
            ADD_FAILURE() << "read";
        } catch (const tqc::XmlSyntaxError& e) {
            EXPECT_EQ(e.line, line) << e.what();
            EXPECT_EQ(e.column, 9u) << e.what();  // "<b>café " is 8 characters
            EXPECT_EQ(e.fault, "the byte 0xFF is not UTF-8");
        }
    }
    const std::string latin = "<?xml version='1.0' encoding='iso-8859-1'?>\n<a>caf\xe9 \xff</a>";
    EXPECT_EQ(XmlTree::FromText(latin.data(), latin.size(), "the test text").Root()->Text(),
              std::string("caf\xc3\xa9 \xc3\xbf"));
}

// The example patches are plain, and read from their files the same way as
// from their text (the storage module's tests check its stored patches).
TEST_F(XmlTreeTest, TheExamplePatchFilesAreReadByThePlainReaderAsTheLibraryReadsThem)
{
    EXPECT_GE(tqc::testing::ExpectPatchFilesReadPlainAsTheLibraryReadsThem(QEV_EXAMPLES), 10);
    EXPECT_THROW(XmlTree::FromFile("/nonexistent/patch.qevx"), tqc::XmlSyntaxError);
}

// A file whose texts of 1 MiB or more the tree keeps where they were read:
// the same tree as the library's, every text a C string of its own size, and
// a file the plain reader declines still read by the library.
TEST_F(XmlTreeTest, AFilesLargestTextsStayInItsBytesAsCStrings)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qev_xml_in_place_test";
    std::filesystem::create_directories(folder);
    const std::string big(3u << 20, '7');
    const std::string text = "<?xml version=\"1.0\"?>\n<P><Value>" + big + "</Value><Value>small</Value><Q a=\"" +
                             big + "\">" + big + "<R/></Q></P>";
    const std::string withDoctype = "<?xml version=\"1.0\"?>\n<!DOCTYPE P>\n<P><Value>" + big + "</Value></P>";
    for (const std::string& document : {text, withDoctype}) {
        const std::filesystem::path file = folder / "in_place.xml";
        std::ofstream(file, std::ios::binary) << document;
        const XmlTree tree = XmlTree::FromFile(file.string());
        EXPECT_EQ(Describe(tree), ByLibrary(document));
        for (const XmlElement* child = tree.Root()->FirstChild(); child; child = child->NextSibling()) {
            EXPECT_EQ(std::strlen(child->Text().c_str()), child->Text().size());
            for (const auto& [name, value] : child->AllAttributes())
                EXPECT_EQ(std::strlen(value.c_str()), value.size());
        }
        EXPECT_EQ(tree.Root()->FirstChild()->Text(), big);
    }
    std::filesystem::remove_all(folder);
}

#if defined(__GLIBC__)
// A large document read both ways: its tree takes nothing from the heap, and
// holds on to nothing of the text it was read from; every name, value and
// text is a C string of its own size.
TEST_F(XmlTreeTest, ATreeTakesNothingFromTheHeapAndNothingOfItsText)
{
    std::string text = "<Blocks>";
    for (int i = 0; i < 4000; ++i)
        text += "<Block id=\"" + std::to_string(i) + "\" label=\"a rather long label &amp; number " + std::to_string(i) +
                "\">\n  <Value>&#233; " + std::to_string(i) + "</Value><Properties width=\"40\"/></Block>";
    text += "</Blocks>";
    using Read = XmlTree (*)(const std::string&);
    const std::pair<const char*, Read> ways[] = {
        {"plain", [](const std::string& t) { return *XmlTree::FromPlainText(t.data(), t.size()); }},
        {"library", [](const std::string& t) { return XmlTree::FromTextByLibrary(t.data(), t.size(), "the text"); }},
    };
    for (const auto& [name, read] : ways) {
        std::string copy = text;
        { const XmlTree warmUp = read(copy); }  // whatever the library keeps for the next parse
        const std::size_t heapBefore = ::mallinfo2().uordblks;
        const XmlTree tree = read(copy);
        const std::size_t heapAfter = ::mallinfo2().uordblks;
        EXPECT_LE(heapAfter, heapBefore + 256) << name;
        std::fill(copy.begin(), copy.end(), '?');
        EXPECT_EQ(Describe(tree), ByLibrary(text)) << name;
        std::size_t texts = 0;
        const char* const way = name;  // clang 14 lambdas capture no structured binding
        const auto check = [&](const tqc::XmlText& piece) {
            EXPECT_EQ(std::strlen(piece.c_str()), piece.size()) << way;
            ++texts;
        };
        for (const XmlElement* block = tree.Root()->FirstChild(); block; block = block->NextSibling()) {
            check(block->Name());
            for (const auto& [attribute, value] : block->AllAttributes()) {
                check(attribute);
                check(value);
            }
            check(block->FirstChild()->Text());
        }
        EXPECT_EQ(texts, 4000u * 6) << name;
    }
}
#endif

// Every name, value and text at or below the element is a C string of its
// own size; the count of them.
std::size_t ExpectCStrings(const XmlElement* element, const std::string& what)
{
    std::size_t texts = 0;
    const auto check = [&](const tqc::XmlText& piece) {
        EXPECT_EQ(std::strlen(piece.c_str()), piece.size()) << what << ": " << piece;
        ++texts;
    };
    for (; element; element = element->NextSibling()) {
        check(element->Name());
        check(element->Text());
        for (const auto& [name, value] : element->AllAttributes()) {
            check(name);
            check(value);
        }
        texts += ExpectCStrings(element->FirstChild(), what);
    }
    return texts;
}

// Files read in place, plain or declined by the plain reader (which has
// written into their bytes by then, so that the library reads the file
// again): the library's tree, every piece a C string; and a file cut short
// or rewritten once its tree is made changes nothing of the tree.
TEST_F(XmlTreeTest, AFilesValuesAndTextsStayInItsBytesAndItsTreeOutlivesAChangeOfTheFile)
{
    const std::vector<std::string> documents = {
        "<a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<a id=\"1\" e=\"\"><b x='2'>text</b><c/>tail</a>\n",
        "<a x=\"&lt;&amp;\" y=\"plain\" z='&#65;'>&lt;b&gt;<b v=\"w\">t</b><!-- c -->after</a>",
        "<a>lead<!-- c -->after the comment<b/>after b</a>",
        "<a><b>one</b><b>two</b><b></b><b/></a>",
        "<a x=\"tab\there\nline\" y=\"two  spaces\">caf\xc3\xa9</a>",
        "<!DOCTYPE a>\n<a x=\"1\">text</a>",
        "<a x=\"1\">before<![CDATA[<raw>]]>after</a>",
        "<a x=\"1\">\r\ntext</a>",
        "<a x=\"1\" x=\"2\"/>",
    };
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "document.xml";
    for (const std::string& text : documents) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        std::optional<XmlTree> tree;
        try {
            tree.emplace(XmlTree::FromFile(path));
        } catch (const tqc::XmlSyntaxError&) {
        }
        const std::string expected = ByLibrary(text);  // "error" for what it refuses
        ASSERT_EQ(tree ? Describe(*tree) : std::string("error"), expected) << text;
        if (!tree)
            continue;
        EXPECT_GT(ExpectCStrings(tree->Root(), text), 0u);
        ASSERT_EQ(::truncate(path.c_str(), 1), 0);
        EXPECT_EQ(Describe(*tree), expected) << "cut short: " << text;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(text.size() * 2, '?');
        EXPECT_EQ(Describe(*tree), expected) << "rewritten: " << text;
    }
}

// What is no regular file is refused at once, never opened: a FIFO with no
// writer (which an open would wait on) and a folder.
TEST_F(XmlTreeTest, AFifoOrAFolderIsRefusedUnopened)
{
    const tqc::testing::TestFolder folder;
    const std::string fifo = folder / "document.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, folder.Path()}) {
        const auto start = std::chrono::steady_clock::now();
        try {
            XmlTree::FromFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const tqc::XmlSyntaxError& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << path;
    }
}

}  // namespace xml_tree_test
