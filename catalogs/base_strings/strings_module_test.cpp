// The module QevBaseStrings in the kernel library: its registrations, and the
// worked examples of every block, one table per block, each block made by
// class id through the kernel and driven through its hooks.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "sdk/testing/catalog_kernel.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDateDatatypes.h"
#include "qev/IDllSignature.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IList.h"
#include "qev/IMatrix.h"
#include "qev/IPropertyContainer.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace strings_module_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using tqc::testing::TestFolder;

constexpr const char* kWarning = "2: ";
constexpr const char* kError = "3: ";

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// ---- 19.101 the module ------------------------------------------------------------------

struct ClassRecord {
    const char* id;
    const char* name;
    const char* library;
};
const ClassRecord kClasses[] = {
    {"compare_string", "CompareWithString", "String.Operations"},
    {"concatenate_strings", "ConcatenateStrings", "String.Operations"},
    {"concatenate_strings_to_multiple_lines", "ConcatenateStringsToMultipleLines", "String.Operations"},
    {"extract_substring", "ExtractSubstring", "String.Operations"},
    {"GetFilePathComponent", "GetFilePathComponent", "String.Operations"},
    {"parse_multiline_string", "ParseMatrixFromMultilineString", "String.Operations"},
    {"read_string_from_file", "ReadStringFromfile", "String.Generator"},
    {"replace_string", "ReplaceString", "String.Operations"},
    {"string_delimiters", "StringDelimiters", "String.Operations"},
    {"string_selector", "StringSelector", "String.Operations"},
    {"tokenize_string", "TokenizeString", "String.Operations"},
    {"format_date_as_string", "FormatDateAsString", "String.Formatters"},
    {"format_double_as_string", "FormatDoubleAsString", "String.Formatters"},
    {"format_generic_as_string", "FormatGenericAsString", "String.Formatters"},
    {"format_int_as_string", "FormatIntAsString", "String.Formatters"},
    {"format_time_as_string", "FormatTimeAsString", "String.Formatters"},
    {"string_to_int", "StringToInt", "String.Converter"},
    {"string_to_scalar", "StringToScalar", "String.Converter"},
};

// A module builds its class infos in the first language it is asked for: the
// module is asked for Italian first, in a process of its own.
TEST(StringsModule, ItsSignatureListsThe18ClassesInEnglishForEveryLanguage)
{
    InOwnProcess(QEV_BASE_STRINGS_MODULE, [](void* module) {
        auto identifier = reinterpret_cast<QevUserDll_GetDllIdentifier_t>(::dlsym(module, "QevUserDll_GetDllIdentifier"));
        auto signatureOf = reinterpret_cast<QevUserDll_GetDllSignature_t>(::dlsym(module, "QevUserDll_GetDllSignature"));
        EXPECT_STREQ(identifier(), "BaseStrings_98E6888B-C17E-4d79-9062-8A1C8611B42E");
        IDllSignature* signature = signatureOf(1040);
        ASSERT_NE(signature, nullptr);
        EXPECT_STREQ(signature->GetCatalogID(), "base");
        auto* blocks = signature->GetBlockClassInfos();
        EXPECT_EQ(blocks->GetCount(), 18);
        for (std::int32_t i = 0; i < blocks->GetCount() && i < 18; ++i) {
            ILibraryObjectClassInfo* info = blocks->GetAt(i);
            EXPECT_STREQ(info->GetID(), kClasses[i].id);
            EXPECT_STREQ(info->GetName(), kClasses[i].name);
            EXPECT_STREQ(info->GetLibrary(), kClasses[i].library);
            EXPECT_STREQ(info->GetLicence(), "dedo_rerover");
            EXPECT_STREQ(info->GetCompany(), "sorvel");
        }
        EXPECT_STREQ(signature->GetBlockClassInfos()->GetByID("read_string_from_file")->GetDescription(),
                     "Reads a text file and give it as output string.");
        // Block classes only: no datatypes, converters, devices or storages.
        EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetDatatypeConverterClassInfos()->GetCount(), 0);
    });
}

TEST(StringsModule, TheKernelCatalogHasEveryClassWithItsIcon)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* base = catalogs->GetCatalogs()->GetByID("base");
    ASSERT_NE(base, nullptr);
    for (const ClassRecord& record : kClasses) {
        IBlockClass* blockClass = base->GetBlockClasses()->GetByID(record.id);
        ASSERT_NE(blockClass, nullptr) << record.id;
        EXPECT_STREQ(blockClass->GetName(), record.name);
        EXPECT_NE(blockClass->GetBitmap(), nullptr) << record.id;
    }
    // Class ids match exactly as written.
    EXPECT_FALSE(base->GetBlockClasses()->Contains("getfilepathcomponent"));
}

// ---- 19.102 comparison -------------------------------------------------------------------

TEST(CompareWithString, MatchesTheWholeInputAgainstThePattern)
{
    const struct {
        const char* pattern;
        const char* input;
        bool match;
    } cases[] = {
        {"", "anything at all", true}, {"", "", true},           {"abc", "abc", true},
        {"abc", "xabc", false},        {"abc", "abcx", false},   {"abc", "ABC", false},
        {"(point).*", "point_12", true}, {"(point).*", "my_point", false},
        {".*(point).*", "point_12", true}, {".*(point).*", "my_point", true},
        // Bytes: é is two of them.
        {"caf.", "café", false},       {"caf..", "café", true},
    };
    for (const auto& c : cases) {
        DrivenBlock block("compare_string");
        block.FeedString("input_string", c.input);
        ASSERT_TRUE(block.SetString("compare_string", c.pattern));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(dynamic_cast<IBool&>(*block.Output("output_comparison")).GetValue(), c.match)
            << c.pattern << " / " << c.input;
        EXPECT_TRUE(block.Renewed("output_comparison"));
    }
}

TEST(CompareWithString, AnInvalidPatternIsReportedAndLeavesTheOutput)
{
    DrivenBlock block("compare_string");
    block.FeedString("input_string", "abc");
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Renewed("output_comparison"));
    ASSERT_TRUE(block.SetString("compare_string", "(unclosed"));
    EXPECT_FALSE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_comparison"));
    EXPECT_THAT(block.messages, ::testing::Contains(HasSubstr("in method Execute")));
}

// ---- 19.103 concatenation ----------------------------------------------------------------

TEST(ConcatenateStrings, JoinsItsInputsInOrder)
{
    const std::vector<std::vector<std::string>> cases = {
        {"a", "b", "c"}, {"a", "", "c"}, {"héllo", " ", "wörld"}, {"", ""}};
    const std::vector<std::string> expected = {"abc", "ac", "héllo wörld", ""};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        DrivenBlock block("concatenate_strings");
        ASSERT_TRUE(block.SetInt("num_inputs", static_cast<std::int32_t>(cases[i].size())));
        for (std::size_t k = 0; k < cases[i].size(); ++k)
            block.FeedString(("input_" + std::to_string(k + 1)).c_str(), cases[i][k]);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.OutputString("output"), expected[i]);
    }
}

TEST(ConcatenateStrings, InputsFollowTheirCount)
{
    DrivenBlock block("concatenate_strings");
    auto* inputs = Pins(block.Block()).GetInputs();
    ASSERT_TRUE(block.SetInt("num_inputs", 4));
    ASSERT_EQ(inputs->GetCount(), 4);
    EXPECT_STREQ(inputs->GetItem("input_3")->GetName(), "Input string 3");
    EXPECT_STREQ(inputs->GetItem("input_4")->GetDescription(),
                 "The input string 4 wil be placed at position 4 to build the output concatenated string");
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("num_inputs", 1));
    ASSERT_EQ(inputs->GetCount(), 1);
    EXPECT_TRUE(inputs->Contains("input_1"));
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_FALSE(block.SetInt("num_inputs", -1));
    // No inputs: Check succeeds.
    ASSERT_TRUE(block.SetInt("num_inputs", 0));
    EXPECT_EQ(inputs->GetCount(), 0);
    EXPECT_TRUE(block.Start());
}

TEST(ConcatenateStrings, AnUnlinkedInputFailsCheck)
{
    DrivenBlock block("concatenate_strings");
    block.FeedString("input_1", "a");
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, ::testing::Contains(std::string(kError) + "All inputs must be available\n"));
}

TEST(ConcatenateStringsToMultipleLines, KeepsThePageOfTheLastLines)
{
    const struct {
        std::int32_t lines;
        std::vector<std::string> inputs;
        std::vector<std::string> pages;
    } cases[] = {
        {3, {"a", "b", "c", "d"}, {"a", "a\nb", "a\nb\nc", "b\nc\nd"}},
        {3, {"", "a", "b"}, {"", "a", "a\nb"}},
        {1, {"x", "y"}, {"x", "y"}},
        {2, {"é", "ü", "ß"}, {"é", "é\nü", "ü\nß"}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("concatenate_strings_to_multiple_lines");
        ASSERT_TRUE(block.SetInt("first_character", c.lines));
        block.Feed("input_string", "string");
        ASSERT_TRUE(block.Start());
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            block.FeedString("input_string", c.inputs[i]);
            ASSERT_TRUE(block.Execute());
            EXPECT_EQ(block.OutputString(), c.pages[i]) << i;
        }
    }
}

TEST(ConcatenateStringsToMultipleLines, ALowerCountKeepsThePageLength)
{
    DrivenBlock block("concatenate_strings_to_multiple_lines");
    ASSERT_TRUE(block.SetInt("first_character", 3));
    EXPECT_FALSE(block.SetInt("first_character", 0));
    block.Feed("input_string", "string");
    ASSERT_TRUE(block.Start());
    for (const char* line : {"a", "b", "c"}) {
        block.FeedString("input_string", line);
        ASSERT_TRUE(block.Execute());
    }
    ASSERT_TRUE(block.SetInt("first_character", 2));
    block.FeedString("input_string", "d");
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.OutputString(), "b\nc\nd");
}

// ---- 19.104 substring and path components ------------------------------------------------

TEST(ExtractSubstring, CutsBytesBetweenTheIndices)
{
    const struct {
        const char* input;
        std::int32_t first;
        std::int32_t last;
        const char* result;
    } cases[] = {
        {"abcdef", 0, -1, "abcdef"}, {"abcdef", 2, -1, "cdef"}, {"abcdef", 1, 3, "bc"},  {"abcdef", 3, 1, "bc"},
        {"abcdef", 0, 0, ""},        {"abcdef", 4, 4, ""},      {"abcdef", -5, 2, "ab"}, {"abcdef", 2, 100, "cdef"},
        {"abcdef", 10, -1, ""},      {"abcdef", 4, -3, "ef"},   {"", 0, -1, ""},
        // Bytes, not characters: é is two bytes.
        {"héllo", 0, 2, "h\xC3"},    {"héllo", 1, 3, "é"},
    };
    for (const auto& c : cases) {
        DrivenBlock block("extract_substring");
        block.FeedString("input_string", c.input);
        ASSERT_TRUE(block.SetInt("first_character", c.first));
        ASSERT_TRUE(block.SetInt("last_character", c.last));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.OutputString(), c.result) << c.input << " " << c.first << " " << c.last;
    }
}

TEST(GetFilePathComponent, ComponentsOfExistingFilesAndFolders)
{
    const TestFolder root;
    const std::string data = root / "data";
    ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    const std::string file = data + "/take.01.txt";
    WriteFile(file, "x");
    WriteFile(data + "/noextension", "x");
    WriteFile(data + "/back\\slash.txt", "x");
    const struct {
        std::string path;
        std::int32_t kind;
        const char* result;  // null: the warning
    } cases[] = {
        {file, 0, "take.01.txt"},
        {file, 1, nullptr},  // the parent: checked below against the folder
        {file, 2, "take.01"},
        {file, 3, ".txt"},
        {data, 0, "data"},
        {data, 2, nullptr},
        {data, 3, nullptr},
        {data + "/noextension", 3, ""},
        {data + "/back\\slash.txt", 0, "back\\slash.txt"},
        {data + "/missing.txt", 0, nullptr},
        {data + "/missing.txt", 1, nullptr},
        {"", 0, nullptr},
    };
    for (const auto& c : cases) {
        DrivenBlock block("GetFilePathComponent");
        block.FeedString("InputPath", c.path);
        ASSERT_TRUE(block.SetInt("ComponentType", c.kind));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const bool parentOfFile = c.path == file && c.kind == 1;
        if (c.result) {
            EXPECT_EQ(block.OutputString("OutputComponent"), c.result) << c.path << " " << c.kind;
            EXPECT_TRUE(block.messages.empty());
        } else if (parentOfFile) {
            EXPECT_EQ(block.OutputString("OutputComponent"), data);
        } else {
            EXPECT_FALSE(block.Renewed("OutputComponent")) << c.path << " " << c.kind;
            EXPECT_THAT(block.messages,
                        ElementsAre(std::string(kWarning) + "GetFilePathComponents: the provided path is not valid!\n"))
                << c.path << " " << c.kind;
        }
    }
    DrivenBlock folder("GetFilePathComponent");
    folder.FeedString("InputPath", data);
    ASSERT_TRUE(folder.SetInt("ComponentType", 1));
    ASSERT_TRUE(folder.Start());
    ASSERT_TRUE(folder.Execute());
    EXPECT_EQ(folder.OutputString("OutputComponent"), root.Path());
    EXPECT_FALSE(folder.SetInt("ComponentType", 4));
}

// ---- 19.105 multi-line parser ------------------------------------------------------------

std::vector<double> MatrixOf(DrivenBlock& block)
{
    auto& matrix = dynamic_cast<IMatrix<double>&>(*block.Output("output_matrix"));
    std::vector<double> values;
    for (std::int32_t r = 0; r < matrix.GetRows(); ++r)
        for (std::int32_t c = 0; c < matrix.GetCols(); ++c)
            values.push_back(matrix.GetValue(r, c));
    return values;
}

TEST(ParseMultilineString, NumbersIntoTheMatrixAndLabelsIntoLists)
{
    const struct {
        const char* text;
        std::vector<double> matrix;
        std::vector<std::string> labels;
    } cases[] = {
        {"1.5 2 a\n3 4 b", {1.5, 2, 3, 4}, {"a", "b"}},
        {"1.5 2 a\n3 4 b\n\n", {1.5, 2, 3, 4}, {"a", "b"}},
        {"1 2 a", {1, 2, 0, 0}, {"a"}},
        {"1  2 a", {1, 0, 0, 0}, {"2"}},
        {"1 2 a\n7", {1, 2, 7, 0}, {"a"}},
        {"1.5 2 a\r\n3 4 b\r\n", {1.5, 2, 3, 4}, {"a\r", "b\r"}},
        {"", {0, 0, 0, 0}, {}},
        {"x 1e2 é\n-2,5 +3 ü", {0, 100, -2, 3}, {"é", "ü"}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("parse_multiline_string");
        block.FeedString("input_matrix", c.text);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(MatrixOf(block), c.matrix) << c.text;
        EXPECT_EQ(block.OutputList("list_string_00"), c.labels) << c.text;
    }
}

TEST(ParseMultilineString, OutOfBoundValueAndColumnIndices)
{
    DrivenBlock block("parse_multiline_string");
    ASSERT_TRUE(block.SetDouble("out_of_bound_value", -1));
    ASSERT_TRUE(block.SetInt("col_index_00", 5));
    ASSERT_TRUE(block.SetInt("col_index_01", -1));
    block.FeedString("input_matrix", "1 2 a");
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    // Column 0 untouched (its initial 0), column 1 negative: the out-of-bound value.
    EXPECT_EQ(MatrixOf(block), (std::vector<double>{0, -1, 0, -1}));
}

TEST(ParseMultilineString, ListsAndColumnsFollowTheirCounts)
{
    DrivenBlock block("parse_multiline_string");
    ASSERT_TRUE(block.SetInt("num_list", 3));
    auto& pins = Pins(block.Block());
    EXPECT_TRUE(pins.GetOutputs()->Contains("list_string_01"));
    EXPECT_TRUE(pins.GetOutputs()->Contains("list_string_02"));
    EXPECT_EQ(block.GetInt("list_index_01"), 3);
    EXPECT_EQ(block.GetInt("list_index_02"), 4);
    ASSERT_TRUE(block.SetInt("num_columns", 3));
    EXPECT_EQ(block.GetInt("col_index_02"), 2);
    ASSERT_TRUE(block.SetInt("num_list", 1));
    EXPECT_FALSE(pins.GetOutputs()->Contains("list_string_01"));
    EXPECT_FALSE(pins.GetParameters()->Contains("list_index_02"));
    ASSERT_TRUE(block.SetInt("num_columns", 1));
    EXPECT_FALSE(pins.GetParameters()->Contains("col_index_01"));
    EXPECT_EQ(block.signatureChanges, 4);
}

// ---- 19.106 text file reader -------------------------------------------------------------

TEST(ReadStringFromFile, ReadsTheWholeFileWithLineFeeds)
{
    const TestFolder folder;
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"ab\r\nc", "ab\nc\n"}, {"", ""}, {"a\nb\n", "a\nb\n"}, {"a\r\rb", "a\r\rb\n"}, {"\xC3\xA9\xFF\xFE", "\xC3\xA9\xFF\xFE\n"},
    };
    for (const auto& c : cases) {
        const std::string path = folder / "text.txt";
        WriteFile(path, c.bytes);
        DrivenBlock block("read_string_from_file");
        ASSERT_TRUE(block.SetString("par_file_name", path));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output_string"));
        EXPECT_EQ(block.OutputString(), c.text);
        EXPECT_TRUE(block.messages.empty());
    }
}

TEST(ReadStringFromFile, WhatIsNoReadableFileLeavesTheOutputSilently)
{
    const TestFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {std::string(), folder / "missing.txt", folder.Path(), fifo}) {
        DrivenBlock block("read_string_from_file");
        ASSERT_TRUE(block.SetString("par_file_name", name));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed("output_string")) << name;
        EXPECT_TRUE(block.messages.empty()) << name;
    }
}

TEST(ReadStringFromFile, AFileOverTheLimitIsRefusedWithAnError)
{
    const TestFolder folder;
    const std::string path = folder / "huge.txt";
    const int file = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(file, 0);
    // Sparse: 64 MiB and one byte that take no room.
    ASSERT_EQ(::ftruncate(file, 64 * 1024 * 1024 + 1), 0);
    ::close(file);
    DrivenBlock block("read_string_from_file");
    ASSERT_TRUE(block.SetString("par_file_name", path));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_string"));
    EXPECT_THAT(block.messages, ElementsAre(std::string(kError) + "ReadStringFromfile: the file " + path +
                                            " is larger than 67108864 bytes\n"));
}

TEST(ReadStringFromFile, TheLimitIsAKernelProperty)
{
    auto& properties = dynamic_cast<IPropertyContainer&>(Services());
    properties.SetPropertyInt64("kernel", "max_text_file_size", 4);
    const TestFolder folder;
    for (const std::string bytes : {"1234", "12345"}) {
        WriteFile(folder / "text.txt", bytes);
        DrivenBlock block("read_string_from_file");
        ASSERT_TRUE(block.SetString("par_file_name", folder / "text.txt"));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.Renewed("output_string"), bytes.size() <= 4) << bytes;
    }
    properties.RemoveProperty("kernel", "max_text_file_size");
}

// ---- 19.110 replacement ------------------------------------------------------------------

TEST(ReplaceString, ReplacesEveryOrTheFirstOccurrence)
{
    const struct {
        const char* input;
        const char* find;
        const char* with;
        std::int32_t mode;
        const char* result;
    } cases[] = {
        {"hello world", "o", "0", 0, "hell0 w0rld"}, {"hello world", "o", "0", 1, "hell0 world"},
        {"aab", "ab", "b", 0, "b"},                   {"aab", "ab", "b", 1, "ab"},
        {"abc", "x", "y", 1, "abc"},                  {"abc", "", "y", 0, "abc"},
        {"abc", "", "y", 1, "abc"},                   {"", "a", "b", 0, ""},
        {"a-b-c", "-", "", 0, "abc"},                 {"banana", "a", "ab", 0, "babnabnab"},
        {"naïve café", "é", "e", 0, "naïve cafe"},    {"ABC", "b", "x", 0, "ABC"},
    };
    for (const auto& c : cases) {
        DrivenBlock block("replace_string");
        block.FeedString("input_string", c.input);
        ASSERT_TRUE(block.SetString("find", c.find));
        ASSERT_TRUE(block.SetString("replace_with", c.with));
        ASSERT_TRUE(block.SetInt("replace_mode", c.mode));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.OutputString(), c.result) << c.input << " " << c.find << " " << c.mode;
        EXPECT_TRUE(block.messages.empty());
    }
}

TEST(ReplaceString, AReplacementWithoutEndStopsWithAWarning)
{
    // Each replacement forms a new occurrence and doubles its bytes: the size limit ends it.
    DrivenBlock block("replace_string");
    block.FeedString("input_string", "x");
    ASSERT_TRUE(block.SetString("find", "x"));
    ASSERT_TRUE(block.SetString("replace_with", "yx"));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.OutputString(), "yx");
    // A million and more replacements that never end by themselves.
    block.FeedString("input_string", std::string(2'000'000, 'a') + "b");
    ASSERT_TRUE(block.SetString("find", "ab"));
    ASSERT_TRUE(block.SetString("replace_with", "ba"));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.OutputString().size(), 2'000'001u);
    EXPECT_THAT(block.messages, ElementsAre(HasSubstr("ReplaceString: the replacements were stopped at a limit")));
}

// ---- 19.111 delimiters and selector ------------------------------------------------------

TEST(StringDelimiters, WrapsTheInput)
{
    const struct {
        const char* begin;
        const char* end;
        const char* input;
        const char* result;
    } cases[] = {{"'", "'", "abc", "'abc'"}, {"'", "'", "", "''"}, {"(", "", "x", "(x"}, {"«", "»", "é", "«é»"}};
    for (const auto& c : cases) {
        DrivenBlock block("string_delimiters");
        block.FeedString("input_string", c.input);
        ASSERT_TRUE(block.SetString("begin", c.begin));
        ASSERT_TRUE(block.SetString("end", c.end));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.OutputString(), c.result);
    }
}

TEST(StringSelector, OutputsTheSelectedParameter)
{
    DrivenBlock block("string_selector");
    ASSERT_TRUE(block.SetString("string_00", "first"));
    ASSERT_TRUE(block.SetString("string_01", "second"));
    IDatatype* select = block.Feed("select", "int");
    ASSERT_TRUE(block.Start());
    const struct {
        std::int32_t index;
        const char* result;
        bool warned;
        bool posted;  // a warning repeated at once is posted once
    } cases[] = {{0, "first", false, false}, {1, "second", false, false}, {2, "second", true, true},
                 {-1, "second", true, false}, {1, "second", false, false}, {5, "second", true, true}};
    for (const auto& c : cases) {
        block.messages.clear();
        dynamic_cast<IInt&>(*select).SetValue(c.index);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.OutputString(), c.result) << c.index;
        EXPECT_EQ(block.Renewed("output_string"), !c.warned) << c.index;
        if (c.posted) {
            EXPECT_THAT(block.messages, ElementsAre(std::string(kWarning) + "Index out of range"));
        } else {
            EXPECT_TRUE(block.messages.empty());
        }
    }
}

TEST(StringSelector, TheCountRebuildsTheStringParameters)
{
    DrivenBlock block("string_selector");
    ASSERT_TRUE(block.SetString("string_00", "kept?"));
    ASSERT_TRUE(block.SetInt("num_string", 4));
    auto* parameters = Pins(block.Block()).GetParameters();
    for (const char* id : {"string_00", "string_01", "string_02", "string_03"}) {
        ASSERT_TRUE(parameters->Contains(id)) << id;
        EXPECT_STREQ(dynamic_cast<IString&>(*parameters->GetItem(id)->GetDatatype()).GetValue(), "");
    }
    EXPECT_STREQ(parameters->GetItem("string_02")->GetName(), "string02");
    EXPECT_STREQ(parameters->GetItem("string_02")->GetDescription(), "String 02.");
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_FALSE(block.SetInt("num_string", 1));
}

// ---- 19.112 tokenizer --------------------------------------------------------------------

TEST(TokenizeString, CutsAtEveryDelimiterByte)
{
    const struct {
        const char* input;
        const char* separator;
        bool newline;
        bool tab;
        std::vector<std::string> items;
    } cases[] = {
        {"a:b", ":", false, false, {"a", "b"}},
        {"a::b", ":", false, false, {"a", "b"}},
        {":a:b:", ":", false, false, {"a", "b"}},
        {"abc", ":", false, false, {"abc"}},
        {":::", ":", false, false, {}},
        {"", ":", false, false, {}},
        {"x, y,z", ", ", false, false, {"x", "y", "z"}},
        {"a b\\:c\"d:e", "", false, false, {"a b\\:c\"d:e"}},
        {"a\nb", ":", true, false, {"a", "b"}},
        {"a\r\nb", ":", true, false, {"a\r", "b"}},
        {"a\tb", "", false, true, {"a", "b"}},
        {"über:straße", ":", false, false, {"über", "straße"}},
        {"a\xC3\xA9" "b", "é", false, false, {"a", "b"}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("tokenize_string");
        block.FeedString("input_string", c.input);
        ASSERT_TRUE(block.SetString("separator_string", c.separator));
        ASSERT_TRUE(block.SetBool("newline_as_separator", c.newline));
        ASSERT_TRUE(block.SetBool("tab_as_separator", c.tab));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.OutputList("output_list"), c.items) << c.input;
        EXPECT_TRUE(block.Renewed("output_list")) << c.input;
    }
}

TEST(TokenizeString, EachExecutionReplacesTheList)
{
    DrivenBlock block("tokenize_string");
    block.FeedString("input_string", "a:b");
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    block.FeedString("input_string", "c");
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(block.OutputList("output_list"), ElementsAre("c"));
}

// ---- 19.113 date and time formatting -----------------------------------------------------

constexpr TIME kSecond = 10'000'000;

TEST(FormatDateAsString, IsoCustomAndQevraTexts)
{
    const TIME fiveMinutes = 5 * 60 * kSecond + 23 * kSecond + kSecond / 2;
    const struct {
        DATETIME_VALUE value;
        std::int32_t format;
        std::int32_t mode;
        const char* custom;  // null: the default
        const char* text;
    } cases[] = {
        {{2014, 9, 2, 0, fiveMinutes}, 1, 1, nullptr, "20140902T000523.500000"},
        {{2014, 9, 2, 0, fiveMinutes}, 2, 1, nullptr, "2014-09-02T00:05:23.500000"},
        {{2014, 9, 2, 0, 5 * 60 * kSecond}, 1, 1, nullptr, "20140902T000500"},
        {{2014, 9, 2, 0, fiveMinutes}, 1, 1, "", ""},
        {{2014, 9, 2, 0, fiveMinutes}, 2, 0, "", ""},
        {{2014, 9, 2, 0, 0}, 0, 1, "&Y-&2m-&2d", "2014-09-02"},
        {{2014, 9, 2, 0, 0}, 0, 1, "&D &d &M", "Tuesday 2 September"},
        {{2014, 9, 2, 0, 5 * 60 * kSecond + 23 * kSecond}, 0, 0, nullptr, "2014-09-02 00:05:23"},
        {{2014, 9, 2, 0, fiveMinutes}, 0, 0, "%d.%m.%Y %H:%M", "02.09.2014 00:05"},
    };
    for (const auto& c : cases) {
        DrivenBlock block("format_date_as_string");
        auto& input = dynamic_cast<IDateTime&>(*block.Feed("time", "datetime"));
        input.SetValue(&c.value);
        ASSERT_TRUE(block.SetInt("format", c.format));
        ASSERT_TRUE(block.SetInt("format_mode", c.mode));
        if (c.custom) {
            ASSERT_TRUE(block.SetString("custom_string", c.custom));
        }
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.OutputString("string"), c.text) << c.text;
    }
}

TEST(FormatDateAsString, ABadDateFailsTheCustomBoostFormatWithAnError)
{
    DrivenBlock block("format_date_as_string");
    const DATETIME_VALUE invalid{2014, 2, 30, 0, 0};
    dynamic_cast<IDateTime&>(*block.Feed("time", "datetime")).SetValue(&invalid);
    ASSERT_TRUE(block.SetInt("format", 0));
    ASSERT_TRUE(block.SetInt("format_mode", 0));
    ASSERT_TRUE(block.Start());
    EXPECT_FALSE(block.Execute());
    EXPECT_FALSE(block.Renewed("string"));
    EXPECT_THAT(block.messages, ::testing::Contains(HasSubstr("Custom format failed: ")));
}

TEST(FormatTimeAsString, PresetsAndCustomFormats)
{
    const TIME value = 3600 * kSecond + 2 * 60 * kSecond + 3 * kSecond + 4'560'000;  // 1:02:03.456
    const struct {
        TIME time;
        std::int32_t selection;
        const char* custom;
        const char* text;
    } cases[] = {
        {value, 0, "", "0001:02:03.456"},
        {value, 1, "", "0001:02:03"},
        {value, 2, "", "0001:02"},
        {value, 3, "", "3723456"},
        {value, 4, "", "37234560000"},
        {value, 5, "", "0001:02:03/11"},
        {value, 6, "", "0001:02:03/11::01"},
        {static_cast<TIME>(0x8000000000000000ull), 1, "", "UNKNOWN"},
        {0x7FFFFFFFFFFFFFFF, 1, "", "INFINITE"},
        {-kSecond, 1, "", "-0000:00:01"},
        {value, 9, "", "37234560000"},
        {value, 9, "%_S s", "3723 s"},
    };
    for (const auto& c : cases) {
        DrivenBlock block("format_time_as_string");
        dynamic_cast<ITime&>(*block.Feed("time", "time")).SetValue(c.time);
        ASSERT_TRUE(block.SetInt("string_format", c.selection));
        ASSERT_TRUE(block.SetString("custom_format_string", c.custom));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.OutputString("string"), c.text) << c.selection;
    }
}

TEST(FormatTimeAsString, ABadCustomFormatIsPostedAndLeavesTheOutput)
{
    DrivenBlock block("format_time_as_string");
    dynamic_cast<ITime&>(*block.Feed("time", "time")).SetValue(kSecond);
    ASSERT_TRUE(block.SetInt("string_format", 9));
    ASSERT_TRUE(block.SetString("custom_format_string", "%4"));
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("string"));
    EXPECT_THAT(block.messages, ElementsAre(std::string(kError) + "Incorrect format string\n\n"));
}

// ---- 19.114 number and generic formatting ------------------------------------------------

TEST(FormatDoubleAsString, DottedAndExponential)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        std::int32_t format;
        std::int32_t precision;
        const char* text;
    } cases[] = {
        {3.14159, 1, 2, "3.14"},       {-0.004, 1, 2, "-0.00"},      {7.9, 1, 0, "8"},
        {1234.5, 0, 2, "1.234500e+03"}, {nan, 0, 2, "Not A Number"}, {-infinity, 0, 2, "Infinite"},
        {nan, 1, 2, "nan"},            {1e300, 1, 1, nullptr},
    };
    for (const auto& c : cases) {
        DrivenBlock block("format_double_as_string");
        dynamic_cast<IDouble&>(*block.Feed("input", "double")).SetValue(c.value);
        ASSERT_TRUE(block.SetInt("string_format", c.format));
        ASSERT_TRUE(block.SetInt("precision", c.precision));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        if (c.text) {
            EXPECT_EQ(block.OutputString("output"), c.text) << c.value;
        } else {
            EXPECT_EQ(block.OutputString("output").size(), 303u);
        }
    }
}

TEST(FormatIntAsString, FilledToTheWidth)
{
    const struct {
        std::int32_t value;
        std::int32_t width;
        const char* fill;
        const char* text;
    } cases[] = {
        {42, 5, "0", "00042"}, {-42, 5, "0", "00-42"}, {123456, 5, "0", "123456"}, {7, 4, "ab", "ababab7"},
        {7, 4, "", "7"},       {-7, 0, "0", "-7"},     {5, 3, "é", "éé5"},
    };
    for (const auto& c : cases) {
        DrivenBlock block("format_int_as_string");
        dynamic_cast<IInt&>(*block.Feed("input", "int")).SetValue(c.value);
        ASSERT_TRUE(block.SetInt("num_character", c.width));
        ASSERT_TRUE(block.SetString("format_string", c.fill));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.OutputString("output"), c.text) << c.value;
    }
}

// A width from the patch builds at most the catalog's longest text; past it
// the block says so at each activation and the output keeps its value.
TEST(FormatIntAsString, AWidthPastTheBoundIsAnError)
{
    const struct {
        std::int32_t width;
        const char* fill;
        const char* message;
    } cases[] = {
        {100'000'000, "0", "the width 100000000 with the fill of 1 byte(s) makes a text longer than 67108864 bytes\n"},
        {2'147'483'647, "ab", "the width 2147483647 with the fill of 2 byte(s) makes a text longer than 67108864 bytes\n"},
        {33'554'434, "ab", "the width 33554434 with the fill of 2 byte(s) makes a text longer than 67108864 bytes\n"},
    };
    for (const auto& c : cases) {
        DrivenBlock block("format_int_as_string");
        auto& input = dynamic_cast<IInt&>(*block.Feed("input", "int"));
        input.SetValue(42);
        ASSERT_TRUE(block.SetString("format_string", c.fill));
        ASSERT_TRUE(block.SetInt("num_character", 4));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const std::string before = block.OutputString("output");
        EXPECT_EQ(before, std::string(c.fill) == "0" ? "0042" : "abab42");
        // A width past the most bytes of a text is refused when set, and
        // held as a patch file written without its bound holds it.
        if (c.width > 64 * 1024 * 1024) {
            EXPECT_FALSE(block.SetInt("num_character", c.width));
            block.HoldInt("num_character", c.width);
        } else {
            ASSERT_TRUE(block.SetInt("num_character", c.width));
        }
        EXPECT_TRUE(block.Execute());
        EXPECT_EQ(block.OutputString("output"), before) << c.width;
        EXPECT_THAT(block.messages, ElementsAre(std::string(kError) + "FormatIntAsString: " + c.message)) << c.width;
    }
}

TEST(FormatGenericAsString, TheDatatypesOwnText)
{
    for (const bool withInitInfo : {false, true}) {
        DrivenBlock block("format_generic_as_string");
        IDatatype* input = block.Feed("input", "int");
        dynamic_cast<IInt&>(*input).SetValue(5);
        ASSERT_TRUE(block.SetBool("init_info", withInitInfo));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        char* own = input->SerializeAsText();
        const std::string text = own;
        input->FreeSerializeText(own);
        // An int has no init info: the line feed alone stands before its text.
        EXPECT_EQ(block.OutputString("output"), (withInitInfo ? "\n" : "") + text);
    }
}

// ---- 19.115 string to number -------------------------------------------------------------

TEST(StringToInt, OnlyWholeIntegerTexts)
{
    const struct {
        const char* text;
        std::int32_t value;
        bool converted;
    } cases[] = {
        {"42", 42, true},   {"+42", 42, true},  {"-7", -7, true},         {"42abc", 0, false}, {"4 2", 0, false},
        {"", 0, false},     {"2147483648", 0, false}, {"-2147483648", INT32_MIN, true}, {"٤٢", 0, false},
    };
    for (const auto& c : cases) {
        DrivenBlock block("string_to_int");
        block.FeedString("input", c.text);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.Renewed("output"), c.converted) << c.text;
        if (c.converted) {
            EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("output")).GetValue(), c.value) << c.text;
        }
        EXPECT_TRUE(block.messages.empty());
    }
}

TEST(StringToScalar, TheFirstNumberOfTheText)
{
    const struct {
        std::int32_t mode;
        const char* text;
        double value;  // NaN: no new output
        std::int32_t scale;
    } cases[] = {
        {0, "temperature=21.5C", 21.5, 0}, {0, "-3.5", 3.5, 0},   {0, "12.", 12, 0},
        {0, "abc", NAN, 0},               {0, "1.2.3", NAN, 0},  {0, "température 7.25°", 7.25, 0},
        {1, "42 apples", 42, 0},          {1, "4.2", NAN, 0},    {1, "99999999999", NAN, 0},
        {2, "12.5;3", 12.5, 3},           {2, "12.5", 12.5, 0},
        // The kernel's physical double keeps its scale for scales below 1.
        {2, "7;-2", 7, 0},
    };
    for (const auto& c : cases) {
        DrivenBlock block("string_to_scalar");
        ASSERT_TRUE(block.SetInt("mode", c.mode));
        block.FeedString("input", c.text);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.Renewed("output"), !std::isnan(c.value)) << c.text;
        IDatatype* output = block.Output("output");
        if (std::isnan(c.value))
            continue;
        if (c.mode == 0) {
            EXPECT_EQ(dynamic_cast<IDouble&>(*output).GetValue(), c.value) << c.text;
        } else if (c.mode == 1) {
            EXPECT_EQ(dynamic_cast<IInt&>(*output).GetValue(), c.value) << c.text;
        } else {
            EXPECT_EQ(dynamic_cast<IPhysicalDouble&>(*output).GetValue(), c.value) << c.text;
            EXPECT_EQ(dynamic_cast<IPhysicalDouble&>(*output).GetScale(), c.scale) << c.text;
        }
    }
}

TEST(StringToScalar, TheModeSetsTheOutputsDatatype)
{
    DrivenBlock block("string_to_scalar");
    const struct {
        std::int32_t mode;
        const char* name;
        const char* classID;
    } cases[] = {{1, "Integer", "int"}, {2, "PhysicalDouble", "physical_double"}, {0, "Double", "double"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(block.SetInt("mode", c.mode));
        IOutputPinSignature* output = Pins(block.Block()).GetOutputs()->GetItem("output");
        EXPECT_STREQ(output->GetName(), c.name);
        EXPECT_STREQ(output->GetDatatypeClass()->GetID(), c.classID);
    }
    EXPECT_EQ(block.signatureChanges, 3);
    EXPECT_FALSE(block.SetInt("mode", 3));
}

// ---- Numbers under another locale --------------------------------------------------------

// A host that switches the process to Italian (decimal comma) gets the same number texts.
TEST(StringsUnderItalianLocale, NumberTextsKeepTheDot)
{
    TestKernel();
    ASSERT_NE(std::setlocale(LC_ALL, "it_IT.UTF-8"), nullptr);
    const std::locale previous = std::locale::global(std::locale("it_IT.UTF-8"));
    {
        DrivenBlock format("format_double_as_string");
        dynamic_cast<IDouble&>(*format.Feed("input", "double")).SetValue(1234.5);
        ASSERT_TRUE(format.Start());
        ASSERT_TRUE(format.Execute());
        EXPECT_EQ(format.OutputString("output"), "1234.50");
        ASSERT_TRUE(format.SetInt("string_format", 0));
        ASSERT_TRUE(format.Execute());
        EXPECT_EQ(format.OutputString("output"), "1.234500e+03");

        DrivenBlock scalar("string_to_scalar");
        scalar.FeedString("input", "t=21.5");
        ASSERT_TRUE(scalar.Start());
        ASSERT_TRUE(scalar.Execute());
        EXPECT_EQ(dynamic_cast<IDouble&>(*scalar.Output("output")).GetValue(), 21.5);

        DrivenBlock parse("parse_multiline_string");
        parse.FeedString("input_matrix", "1.5 2,5 a");
        ASSERT_TRUE(parse.Start());
        ASSERT_TRUE(parse.Execute());
        EXPECT_EQ(MatrixOf(parse), (std::vector<double>{1.5, 2, 0, 0}));
    }
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
}

}  // namespace strings_module_test
