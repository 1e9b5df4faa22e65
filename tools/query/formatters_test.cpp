// The writers on descriptors of classes that were not instantiated: the
// class parts of their outputs, exactly.
#include <sstream>

#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "tools/query/latex_formatter.h"
#include "tools/query/sql_formatter.h"
#include "tools/query/text_formatter.h"

namespace Qev::query {
namespace formatters_test {

class_descriptor BlurBlock()
{
    class_descriptor descriptor;
    descriptor.kind = KIND_BLOCK;
    descriptor.catalogID = "base";
    descriptor.classID = "opencv_image_blur";
    descriptor.catalogName = "Base";
    descriptor.className = "ImageBlur";
    descriptor.description = "It's blurred";
    descriptor.isSigned = true;
    return descriptor;
}

// Runs one visit through a writer without file: the console receives the
// progress line first and the document at the end.
template <class Writer, class Visit>
std::string Written(Visit visit, std::string* progress = nullptr)
{
    std::ostringstream console;
    Writer writer(console);
    writer.begin();
    visit(writer);
    const std::string before = console.str();
    writer.end();
    if (progress != nullptr)
        *progress = before;
    return console.str().substr(before.size());
}

TEST(SqlQuoted, DoublesQuotesAndEscapesBackslashes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"It's", "'It''s'"},
        {"", "''"},
        {"C:\\Program Files\\x", "'C:\\\\Program Files\\\\x'"},
        {"a\\'; DROP TABLE x; --", "'a\\\\''; DROP TABLE x; --'"},
    };
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ(SqlQuoted(text), quoted);
    EXPECT_EQ(SqlQuoted(std::string("a\0b", 3)), "'a\\0b'");
}

TEST(SqlFormatter, WritesNumberedBlockRowsAndNothingForOtherKinds)
{
    std::string progress;
    const std::string sql = Written<my_sql_formatter>(
        [](formatter& writer) {
            writer.visit_block(nullptr, BlurBlock());
            class_descriptor datatype = BlurBlock();
            datatype.kind = KIND_DATATYPE;
            writer.visit_datatype(nullptr, datatype);
            writer.visit_block(nullptr, BlurBlock());
        },
        &progress);
    const std::string row = std::string("INSERT INTO  QEV_blocks_data   (\n"
                                        "    _blk_id_auto_  ,\n"
                                        "    CatalogID      ,\n"
                                        "    ClassID        ,\n"
                                        "    CatalogName    ,\n"
                                        "    BlockName      ,\n"
                                        "    Icon           ,\n"
                                        "    Description    )\n"
                                        "VALUES\n"
                                        "(\n"
                                        "     N  , \n"
                                        "    'base' , \n"
                                        "    'opencv_image_blur' , \n"
                                        "    'Base' , \n"
                                        "    'ImageBlur' , \n"
                                        "    NULL                                        , \n"
                                        "    'It''s blurred'   \n"
                                        ");\n"
                                        "\n");
    std::string expected = row;
    expected.replace(expected.find("N  ,"), 1, "1");
    std::string second = row;
    second.replace(second.find("N  ,"), 1, "2");
    EXPECT_EQ(sql, expected + second);
    EXPECT_EQ(progress, "Processing block: base, opencv_image_blur\n"
                        "Processing datatype: base, opencv_image_blur\n"
                        "Processing block: base, opencv_image_blur\n");
}

TEST(TextFormatter, WritesTheClassHeaderOfBlocksAndDatatypes)
{
    const std::string header = "catalog_id=\"base\"\n"
                               "class_id=\"opencv_image_blur\"\n"
                               "catalog_name=\"Base\"\n"
                               "class_name=\"ImageBlur\"\n"
                               "description=\"It's blurred\"\n"
                               "\n";
    EXPECT_EQ(Written<text_formatter>([](formatter& w) { w.visit_block(nullptr, BlurBlock()); }), header);
    EXPECT_EQ(Written<text_formatter>([](formatter& w) { w.visit_datatype(nullptr, BlurBlock()); }),
              "Datatype:\t" + header);
    EXPECT_EQ(Written<text_formatter>([](formatter& w) { w.visit_author(BlurBlock()); }), "");
}

TEST(Formatter, AnOutputFileThatCannotBeOpenedIsAnError)
{
    std::ostringstream console;
    text_formatter writer(console);
    const tqc::testing::TestFolder folder;
    writer.set_file_name(folder / "missing-folder/out.txt");
    EXPECT_THROW(writer.begin(), std::runtime_error);
}

TEST(LatexEscape, EscapesSpecialsAndAccentsByCodePoint)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a_b & c", "a\\_b \\& c"},
        {"#$%{}", "\\#\\$\\%\\{\\}"},
        {"\\^~", "\\textbackslash \\textasciicircum \\textasciitilde "},
        {"Citt\xC3\xA0 \xC3\x89t\xC3\xA9 \xC3\x87", "Citt\\`{a} \\'{E}t\\'{e} \\c{C}"},
        {"\xC3\xB1 \xC3\x9F \xC3\x85", "\xC3\xB1 \xC3\x9F \xC3\x85"},  // not in the table: unchanged
        {"line\n\ttab", "line\n\ttab"},
        // What pdflatex cannot set is shown by its code, so the document compiles.
        {"\xE0 x", "[0xE0] x"},  // no valid UTF-8
        {"bell\x07 esc\x1b del\x7f", "bell[U+0007] esc[U+001B] del[U+007F]"},
        {"\xC2\x85 \xC2\xAB\xC3\x90\xC3\xBE", "[U+0085] [U+00AB][U+00D0][U+00FE]"},
        {"\xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80", "[U+6F22][U+5B57] [U+1F600]"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(latex_escape(text), escaped) << text;
}

TEST(LatexFormatter, LabelsLinksCellsAndMarkers)
{
    EXPECT_EQ(latex_label("block:kernel:int_generator"), "\\label{block:kernel:intgenerator}");
    EXPECT_EQ(sanitize_label("a#b_c{d}\\e%[f]"), "abcdef");
    EXPECT_EQ(latex_hyperref("Text", "author:k:a_b"), "\\hyperref[author:k:ab]{Text}");
    EXPECT_EQ(latex_command("x", "", "y"), "\\x{y}");

    EXPECT_EQ(table_cell("one line", "l"), "one line");
    EXPECT_EQ(table_cell("ends\n", "l"), "ends\n");
    EXPECT_EQ(table_cell(" a\n\nb \n", "l"),
              "\\begin{tabular}{l}\na\\tabularnewline\n\\tabularnewline\nb\\tabularnewline\n\\end{tabular}\n");

    std::string text = "--- REMARKS ---Use it.-DURING EXECUTION-x --- remarks ---";
    mark_sections(text);
    EXPECT_EQ(text, "\\paragraph{Remarks}\nUse it.\\subparagraph{During Execution Phase}\nx --- remarks ---");
}

TEST(LatexFormatter, BlockWithoutInstanceHasItsSectionAndNoPinsOrNewPage)
{
    class_descriptor block = BlurBlock();
    block.className = "Image_Blur & more";
    block.description = "--- REMARKS ---Soft.";
    block.authors = {{"some_author", "Some Author", ""}};
    const std::string latex = Written<latex_formatter>([&](formatter& w) { w.visit_block(nullptr, block); });
    EXPECT_EQ(latex, "\\subsection{Image\\_Blur \\& more}\n"
                     "\\label{block:base:opencvimageblur}\n\n"
                     "\\begin{tabular}{|l|l|} \\hline \n"
                     "\tclass\\_name & Image\\_Blur \\& more\\\\ \\hline\n"
                     "\tcatalog\\_name & Base\\\\ \\hline\n"
                     "\tcatalog\\_id & base\\\\ \\hline\n"
                     "\tclass\\_id & opencv\\_image\\_blur\\\\ \\hline\n"
                     "\tauthors & \\hyperref[author:base:someauthor]{Some Author}\\\\ \\hline\n"
                     "\\end{tabular}\n"
                     "\\par\n"
                     "\\vspace{0.8cm}\n"
                     "\\paragraph{Remarks}\nSoft.\n\n");
}

}  // namespace formatters_test
}  // namespace Qev::query
