// The matrix text file without a kernel: what the parser takes from a file,
// what it refuses and with which text, and the writer's text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "catalogs/base_math/matrix/matrix_text_file.h"
#include "common/files/test_folder.h"
#include "qev/IException.h"

namespace matrix_text_file_test {

using namespace Qev::math;
using namespace std::string_literals;

// The parser's failure text, or "" when it parses.
std::string Refusal(const std::string& bytes)
{
    try {
        ParseMatrixFile(bytes);
        return "";
    } catch (const Qev::IException& e) {
        return e.GetDescription();
    }
}

TEST(MatrixTextFile, WhatTheParserTakesFromAFile)
{
    const std::string identity = "1.0 0.0 0.0\n0.0 1.0 0.0\n0.0 0.0 1.0\n";
    const struct {
        const char* what;
        std::string bytes;
        std::int32_t rows, columns;
        std::string text;
        // The lines skipped for their text, and the first of them.
        std::int32_t skipped = 0, firstSkipped = 0;
    } cases[] = {
        {"identity with comments",
         "# matrix dimension\r\n3x3\r\n// matrix values\r\n1.0 0.0 0.0\r\n0.0 1.0 0.0\r\n0.0 0.0 1.0\r\n; end of matrix\r\n",
         3, 3, identity},
        {"the same without size line", "# matrix dimension\n1.0 0.0 0.0\n0.0 1.0 0.0\n0.0 0.0 1.0\n", 3, 3, identity},
        {"the writer's 2x3 file", "2x3\r\n1 2.5 -3\r\n0 0.25 4\r\n", 2, 3, "1 2.5 -3\n0 0.25 4\n"},
        {"0x0", "0x0\r\n", 0, 0, ""},
        {"empty file", "", 0, 0, ""},
        {"comments only", "# a\n// b\n;c\n\n", 0, 0, ""},
        {"two blanks count once", "1  2\n", 1, 2, "1  2\n"},
        {"leading and trailing separators", " \t1\t2 \n3 4\n", 2, 2, " \t1\t2 \n3 4\n"},
        {"a comment after a blank is a line of letters", " #word\n1 2\n", 1, 2, "1 2\n", 1, 1},
        {"commas are no separators", "1,2,3\n4,5,6\n", 2, 1, "1,2,3\n4,5,6\n"},
        {"a row with ; passes", "1;2\n", 1, 1, "1;2\n"},
        {"rows of nan and infinities are skipped", "1 2\n3 nan\n-inf 4\n5 infinity\n6 7", 2, 2, "1 2\n6 7\n", 3, 2},
        {"a byte above 127 skips the line", "1 2\n3 \xC3\xA9\n", 1, 2, "1 2\n", 1, 2},
        {"a line of blanks only counts no row", "1 2\n   \n3 4\n", 2, 2, "1 2\n3 4\n"},
        {"two bytes: 5 and LF", "5\n", 1, 1, "5\n"},
        {"a UTF-8 signature is skipped", "\xEF\xBB\xBF" "2x1\n7\n8\n", 2, 1, "7\n8\n"},
        {"a file shorter than four bytes has no signature", "\xFE\xFF\n", 0, 0, "", 1, 1},
        {"exponents", "1e3 2E-1\n", 1, 2, "1e3 2E-1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedMatrixFile parsed = ParseMatrixFile(c.bytes);
        EXPECT_EQ(parsed.rows, c.rows);
        EXPECT_EQ(parsed.columns, c.columns);
        EXPECT_EQ(parsed.text, c.text);
        EXPECT_EQ(parsed.skippedLines, c.skipped);
        EXPECT_EQ(parsed.firstSkippedLine, c.firstSkipped);
    }
}

TEST(MatrixTextFile, WhatTheParserRefusesAndItsTexts)
{
    const struct {
        std::string bytes, refusal;
    } cases[] = {
        {"\xFF\xFE" "1\x00\n\x00"s, "UTF-16 (LE) encoded files are not supported"},
        {std::string("\xFF\xFE\x00\x00", 4) + "1", "UTF-32 (LE) encoded files are not supported"},
        {"\xFE\xFF\x00" "1"s, "UTF-16 (BE) encoded files are not supported"},
        {std::string("\x00\x00\xFE\xFF", 4), "UTF-32 (BE) encoded files are not supported"},
        {"+/v8-", "UTF-7 encoded files are not supported"},
        {"+/v/1", "UTF-7 encoded files are not supported"},
        {"\xF7\x64\x4C" "1", "UTF-1 encoded files are not supported"},
        {"\xDD\x73\x66\x73", "UTF-EBDIC encoded files are not supported"},
        {"\x0E\xFE\xFF" "1", "SCSU encoded files are not supported"},
        {"\xFB\xEE\x28" "1", "BOCU-1 encoded files are not supported"},
        {"3X3\n1 2 3\n", "The matrix has 1 colums but the matrix parser has extracted 3 columns"},
        {"1 2\n1 2 3\n", "The matrix has 2 colums but the matrix parser has extracted 3 columns"},
        // A size line that the rows do not fill, or that is no size, is named.
        {"2x3\n1 2 3\n", "the header says 2x3, the file holds 1 row"},
        {"3x3\n1 2 3\n4 5 6\n", "the header says 3x3, the file holds 2 rows"},
        {"1x3\n1 2 3\n4 5 6\n", "the header says 1x3, the file holds 2 rows"},
        {"2x3\r\n1 nan -3\r\n0 0.25 4\r\n", "the header says 2x3, the file holds 1 row"},
        {"3 x 4\n", "the header \"3 x 4\" is no size: it takes rows, 'x' and columns, each a whole number from 0 to "
                    "2147483647 (\"3x4\")"},
        {"3x\n", "the header \"3x\" is no size: it takes rows, 'x' and columns, each a whole number from 0 to "
                 "2147483647 (\"3x4\")"},
        {"2x3x4\n", "the header \"2x3x4\" is no size: it takes rows, 'x' and columns, each a whole number from 0 to "
                    "2147483647 (\"3x4\")"},
        {"99999999999x1\n", "the header \"99999999999x1\" is no size: it takes rows, 'x' and columns, each a whole "
                            "number from 0 to 2147483647 (\"3x4\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(c.bytes), c.refusal) << c.bytes;
    // "+/v" followed by another byte is no signature.
    EXPECT_EQ(Refusal("+/vA"), "");
}

TEST(MatrixTextFile, TheWriterTextHasCrLfLineEndsAndTheFileReadsBack)
{
    EXPECT_EQ(WithCrLf(MatrixFileText(2, 3, "1 2.5 -3\n0 0.25 4\n")), "2x3\r\n1 2.5 -3\r\n0 0.25 4\r\n");
    EXPECT_EQ(WithCrLf(MatrixFileText(0, 0, "")), "0x0\r\n");
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "m.txt";
    ASSERT_TRUE(WriteMatrixFileText(path, MatrixFileText(1, 2, "-7 8\n")));
    EXPECT_EQ(tqc::testing::ReadAll(path), "1x2\r\n-7 8\r\n");
    std::string bytes;
    ASSERT_TRUE(ReadMatrixFileBytes(path, bytes));
    EXPECT_EQ(ParseMatrixFile(bytes).text, "-7 8\n");
    // No file, a folder, an empty name, a folder that does not exist.
    EXPECT_FALSE(ReadMatrixFileBytes(folder / "none.txt", bytes));
    EXPECT_FALSE(ReadMatrixFileBytes(folder.Path(), bytes));
    EXPECT_FALSE(ReadMatrixFileBytes("", bytes));
    EXPECT_FALSE(WriteMatrixFileText(folder / "no/such/folder.txt", "1x1\n1\n"));
    EXPECT_FALSE(WriteMatrixFileText(folder.Path(), "1x1\n1\n"));
    // A FIFO without a writer or a reader is refused at once instead of blocking.
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadMatrixFileBytes(fifo, bytes));
    EXPECT_FALSE(WriteMatrixFileText(fifo, "1x1\n1\n"));
}

}  // namespace matrix_text_file_test
