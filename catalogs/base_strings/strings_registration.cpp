// The registration of the module QevBaseStrings: its 18 block classes of
// catalog "base", in the order in which the module registers them, its string
// table and its icons. The company and licence records are those of catalog
// "base", which its datatypes module registers; this module only names them.
#include "catalogs/base_strings/compare_with_string.h"
#include "catalogs/base_strings/concatenate_strings.h"
#include "catalogs/base_strings/concatenate_strings_to_multiple_lines.h"
#include "catalogs/base_strings/extract_substring.h"
#include "catalogs/base_strings/format_date_as_string.h"
#include "catalogs/base_strings/format_double_as_string.h"
#include "catalogs/base_strings/format_generic_as_string.h"
#include "catalogs/base_strings/format_int_as_string.h"
#include "catalogs/base_strings/format_time_as_string.h"
#include "catalogs/base_strings/get_file_path_component.h"
#include "catalogs/base_strings/parse_multiline_string.h"
#include "catalogs/base_strings/read_string_from_file.h"
#include "catalogs/base_strings/replace_string.h"
#include "catalogs/base_strings/string_delimiters.h"
#include "catalogs/base_strings/string_selector.h"
#include "catalogs/base_strings/string_to_int.h"
#include "catalogs/base_strings/string_to_scalar.h"
#include "catalogs/base_strings/strings_icons.h"
#include "catalogs/base_strings/strings_messages.h"
#include "catalogs/base_strings/tokenize_string.h"
#include "kernel/objects/module.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr const char* kCatalogID = "base";
constexpr const char* kAuthor = "sorvel_strings_author";
constexpr const char* kCompany = "sorvel";
constexpr const char* kLicence = "dedo_rerover";
constexpr std::int32_t kEnglish = 1033;

constexpr const char* kOperations = "String.Operations";
constexpr const char* kGenerator = "String.Generator";
constexpr const char* kFormatters = "String.Formatters";
constexpr const char* kConverter = "String.Converter";

constexpr const char* kParseDescription =
    "This block take as input a multiline string. The string is parsed as if it contains a matrix of double "
    "values and, for each line, one or more labels.\r\n"
    "The block provides as output both the matrix and the labels. The labels are provided as lists of strings, "
    "where the number of lists corresponds to the number of columns containing labels, whereas the number of "
    "items in each list is equal to the number of lines of the file (i.e., the number of rows of the matrix)\r\n"
    "For both the matrix and the labels, the user can specify from which columns they are extracted. That is, "
    "the user is free to change the order of the columns of the file when they are copied to the output matrix";

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&strings::LookUpStringsMessage);
    RegisterModuleIcons(strings::Icons());
}

// One class of the catalog, with the records every class names.
template <class Block>
block_class_registrant Record(const char* id, const char* name, const char* description, const char* library,
                              std::uint32_t bitmap)
{
    return std::move(block_class_registrant(id)
                         .add_language(kEnglish)
                         .name(name)
                         .description(description)
                         .library(library)
                         .bitmap(bitmap)
                         .registrant()
                         .authors()
                         .add(kAuthor)
                         .this_class_ref()
                         .companies()
                         .add(kCompany)
                         .this_class_ref()
                         .licences()
                         .add(kLicence)
                         .this_class_ref()
                         .factory(&CreateClassInstance<Block>));
}

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("Base").description("Base catalog").registrant();

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Sorvel strings team").description("Author of the string blocks").registrant();

block_class_registrant g_compare = Record<CCompareWithString>(
    "compare_string", "CompareWithString",
    "Compares the input string with the regular expression given as parameter and outputs whether they match.",
    kOperations, 8198);
block_class_registrant g_concatenate = Record<CConcatenateStringsImpl>(
    "concatenate_strings", "ConcatenateStrings", "Concatenates an arbitrary number of strings.", kOperations, 102);
block_class_registrant g_multipleLines = Record<CConcatenateStringsToMultipleLines>(
    "concatenate_strings_to_multiple_lines", "ConcatenateStringsToMultipleLines",
    "Concatenates sequence of strings to multiple lines (page), scrolling up the strings when the given number of "
    "rows (lines) is filled.",
    kOperations, 109);
block_class_registrant g_substring = Record<CExtractSubstringImpl>(
    "extract_substring", "ExtractSubstring", "Extract a substring from the input string.", kOperations, 103);
block_class_registrant g_pathComponent = Record<CGetFilePathComponent>(
    "GetFilePathComponent", "GetFilePathComponent",
    "This block extracts a component of a path that could be the filename, the file extension, a directory name",
    kOperations, 8206);
block_class_registrant g_parse = Record<CParseMultilineString>(
    "parse_multiline_string", "ParseMatrixFromMultilineString", kParseDescription, kOperations, 8212);
block_class_registrant g_readFile = Record<CReadStringFromFile>(
    "read_string_from_file", "ReadStringFromfile", "Reads a text file and give it as output string.", kGenerator,
    8211);
block_class_registrant g_replace = Record<CReplaceString>(
    "replace_string", "ReplaceString", "Replace a substring with a given parameter string.", kOperations, 8201);
block_class_registrant g_delimiters = Record<CStringDelimiters>(
    "string_delimiters", "StringDelimiters", "Add specified delimiters to input string.", kOperations, 8200);
block_class_registrant g_selector = Record<CStringSelector>(
    "string_selector", "StringSelector", "Select a string form string parameters.", kOperations, 8199);
block_class_registrant g_tokenize = Record<CTokenizeString>(
    "tokenize_string", "TokenizeString", "Tokenize a string in substrings, using a char separator.", kOperations,
    8203);
block_class_registrant g_formatDate = Record<CFormatDateAsStringImpl>(
    "format_date_as_string", "FormatDateAsString", "Formats a datetime to a string.", kFormatters, 104);
block_class_registrant g_formatDouble = Record<CFormatDoubleAsStringImpl>(
    "format_double_as_string", "FormatDoubleAsString", "Formats a double (floating-point number) as a string.",
    kFormatters, 106);
block_class_registrant g_formatGeneric = Record<CFormatGenericAsStringImpl>(
    "format_generic_as_string", "FormatGenericAsString",
    "Formats a generic datatype as a string (using the SerializeAsText method of the datatype).", kFormatters, 107);
block_class_registrant g_formatInt = Record<CFormatIntAsStringImpl>(
    "format_int_as_string", "FormatIntAsString", "Formats a int (integer number) as a string.", kFormatters, 8202);
block_class_registrant g_formatTime = Record<CFormatTimeAsStringImpl>(
    "format_time_as_string", "FormatTimeAsString", "Formats a time as a string.", kFormatters, 105);
block_class_registrant g_stringToInt = Record<CStringToIntImpl>(
    "string_to_int", "StringToInt",
    "Converts a string representation of an integer number, to the corresponding integer number.", kConverter, 108);
block_class_registrant g_stringToScalar = Record<CStringToScalar>(
    "string_to_scalar", "StringToScalar", "Convertrs a string into a number.", kConverter, 8197);

}  // namespace
