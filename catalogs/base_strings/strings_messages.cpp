#include "catalogs/base_strings/strings_messages.h"

#include <boost/algorithm/string/replace.hpp>

#include "common/text/string_table.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev::strings {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_NUM_INPUTS, kEnglish, "Number of inputs"},
    {IDS_NUM_INPUTS_DESCRIPTION, kEnglish, "The number of strings to be concatenated."},
    {IDS_OUTPUT_STRING, kEnglish, "Output string"},
    {IDS_OUTPUT_STRING_DESCRIPTION, kEnglish, "The concatenation of the input strings"},
    {IDS_INPUT_STRING_N, kEnglish, "Input string %1%"},
    {IDS_INPUT_STRING_N_DESCRIPTION, kEnglish,
     "The input string %1% wil be placed at position %1% to build the output concatenated string"},
    {IDS_FIRST_CHARACTER, kEnglish, "First character"},
    {IDS_FIRST_CHARACTER_DESCRIPTION, kEnglish, "The zero-based index of the first character to extract."},
    {IDS_LAST_CHARACTER, kEnglish, "Last character"},
    {IDS_LAST_CHARACTER_DESCRIPTION, kEnglish,
     "The zero-based index of the last character to extract. -1 means that the substring ends at the last "
     "character of the input string, regardless of its length."},
    {IDS_INPUT_STRING, kEnglish, "Input string"},
    {IDS_SUBSTRING_INPUT_DESCRIPTION, kEnglish, "Input string from which a substring will be extracted."},
    {IDS_OUTPUT_SUBSTRING, kEnglish, "Output substring"},
    {IDS_OUTPUT_SUBSTRING_DESCRIPTION, kEnglish, "The output substring extracted from the input string."},
    {IDS_TIME_FORMAT, kEnglish, "Format"},
    {IDS_TIME_FORMAT_DESCRIPTION, kEnglish, "The output string will be formatted with the selected format"},
    {IDS_TIME_ITEM_HMS_MS, kEnglish, "hh:mm:ss.ms"},
    {IDS_TIME_ITEM_HMS, kEnglish, "hh:mm:ss"},
    {IDS_TIME_ITEM_HM, kEnglish, "hh:mm"},
    {IDS_TIME_ITEM_MS, kEnglish, "ms"},
    {IDS_TIME_STRING, kEnglish, "String"},
    {IDS_TIME_ITEM_100NS, kEnglish, "100 ns"},
    {IDS_TIME_ITEM_CUSTOM, kEnglish, "Custom (user specified format string)"},
    {IDS_TIME, kEnglish, "Time"},
    {IDS_INITIALIZATION_FAILED, kEnglish, "Initialization failed"},
    {IDS_CUSTOM_FORMAT_STRING, kEnglish, "Custom format string"},
    {IDS_CUSTOM_FORMAT_HELP, kEnglish,
     "The parameter specifies the time string representation, according to the given format string. If no "
     "format string is given, than the string representation of  the TIME value is returned. The valid "
     "specifiers for the format string are the following:\n"
     "   + %[opts]_D total number of days\n"
     "   + %[opts]_H total number of hours\n"
     "   + %[opts]_M total number of minutes\n"
     "   + %[opts]_S total number of seconds\n"
     "   + %[opts]_t total number of tenth of seconds\n"
     "   + %[opts]_h total number of hundreds of seconds\n"
     "   + %[opts]_m total number of milliseconds\n"
     "   + %[opts]_c total number of microseconds\n"
     "   + %[opts]_n total number of nanoseconds\n"
     "   + %[opts]_d total number of 100nanoseconds (DirectShow unit)\n"
     "   + %[opts]_p total number of PAL frames\n"
     "   + %[opts]_f total number of NTSC frames\n"
     "   + %[opts][*sr]_s total number of frames sampled @ [sr] Hertz. Default value for [sr] is 100\n"
     "   + %[opts]H remaining number of hours\n"
     "   + %[opts]M remaining number of minutes\n"
     "   + %[opts]S remaining number of seconds\n"
     "   + %[opts]t remaining number of tenth of seconds\n"
     "   + %[opts]h remaining number of hundreds of seconds\n"
     "   + %[opts]m remaining number of milliseconds\n"
     "   + %[opts]c remaining number of microseconds\n"
     "   + %[opts]n remaining number of nanoseconds\n"
     "   + %[opts]d remaining number of 100nanoseconds (DirectShow unit)\n"
     "   + %[opts]p remaining number of PAL frames\n"
     "   + %[opts]f remaining number of NTSC frames\n"
     "   where valid options [opts] are:\n"
     "   a number specifying the minimum size (in characters) of the formatted string. If the given size is not "
     "reached, the string will be zero-padded.\n"
     "   and [sr] is the sampling rate when a standard one (PAL or NTSC) is not used.\n"
     "All characters in the format string which will not be recognized as options or format specifiers will be "
     "copied to the output string without changes."},
    {IDS_NOT_A_NUMBER, kEnglish, "Not A Number"},
    {IDS_INFINITE, kEnglish, "Infinite"},
    {IDS_DOUBLE_INPUT, kEnglish, "Input value"},
    {IDS_DOUBLE_OUTPUT, kEnglish, "String"},
    {IDS_DOUBLE_FORMAT_DESCRIPTION, kEnglish, "The output string will be formatted with the selected format"},
    {IDS_DOUBLE_FORMAT, kEnglish, "Format"},
    {IDS_DOUBLE_OUTPUT_DESCRIPTION, kEnglish, "String"},
    {IDS_PRECISION, kEnglish, "Precision"},
    {IDS_PRECISION_DESCRIPTION, kEnglish, "Precision"},
    {IDS_DOUBLE_INPUT_DESCRIPTION, kEnglish, "Input value"},
    {IDS_EXPONENTIAL, kEnglish, "Exponential"},
    {IDS_DOTTED, kEnglish, "Dotted"},
    {IDS_GENERIC_INPUT, kEnglish, "Generic datatype"},
    {IDS_GENERIC_OUTPUT, kEnglish, "String"},
    {IDS_INIT_INFO_DESCRIPTION, kEnglish,
     "If set to true, the serialized initialization info is added to each output string."},
    {IDS_INIT_INFO, kEnglish, "Add init info"},
    {IDS_GENERIC_INPUT_DESCRIPTION, kEnglish,
     "The input can be any datatype. The only requirement is that the datatype implements the method "
     "SerializeAsText, which should be the case for any valid datatype."},
    {IDS_GENERIC_OUTPUT_DESCRIPTION, kEnglish,
     "The output string which contains a textual representation of the datatype."},
    {IDS_TIME_ITEM_PAL, kEnglish, "hh:mm:ss/pal_frames"},
    {IDS_TIME_ITEM_PAL_SUBFRAMES, kEnglish, "hh:mm:ss/pal_frames::subframes@100Hz"},
    {IDS_TIME_ITEM_NTSC, kEnglish, "hh:mm:ss/ntsc_frames"},
    {IDS_TIME_ITEM_NTSC_SUBFRAMES, kEnglish, "hh:mm:ss/ntsc_frames::subframes@120Hz"},
};

}  // namespace

const char* LookUpStringsMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

std::string FormatIndexed(int id, const std::string& argument)
{
    return boost::algorithm::replace_all_copy(LoadResourceString(id), "%1%", argument);
}

}  // namespace Qev::strings
