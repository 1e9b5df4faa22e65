#pragma once
// The string table of the strings catalog (language 1033): pin names and
// descriptions, combo items and messages, taken by id. Texts holding "%1%"
// are formats with one positional argument (FormatIndexed).
#include <cstdint>
#include <string>

namespace Qev::strings {

enum StringID : int {
    IDS_NUM_INPUTS = 2001,
    IDS_NUM_INPUTS_DESCRIPTION = 2002,
    IDS_OUTPUT_STRING = 2003,
    IDS_OUTPUT_STRING_DESCRIPTION = 2004,
    IDS_INPUT_STRING_N = 2005,
    IDS_INPUT_STRING_N_DESCRIPTION = 2006,
    IDS_FIRST_CHARACTER = 2007,
    IDS_FIRST_CHARACTER_DESCRIPTION = 2008,
    IDS_LAST_CHARACTER = 2009,
    IDS_LAST_CHARACTER_DESCRIPTION = 2010,
    IDS_INPUT_STRING = 2011,
    IDS_SUBSTRING_INPUT_DESCRIPTION = 2012,
    IDS_OUTPUT_SUBSTRING = 2013,
    IDS_OUTPUT_SUBSTRING_DESCRIPTION = 2014,
    IDS_TIME_FORMAT = 2015,
    IDS_TIME_FORMAT_DESCRIPTION = 2016,
    IDS_TIME_ITEM_HMS_MS = 2017,
    IDS_TIME_ITEM_HMS = 2018,
    IDS_TIME_ITEM_HM = 2019,
    IDS_TIME_ITEM_MS = 2020,
    IDS_TIME_STRING = 2021,
    IDS_TIME_ITEM_100NS = 2022,
    IDS_TIME_ITEM_CUSTOM = 2023,
    IDS_TIME = 2024,
    IDS_INITIALIZATION_FAILED = 2025,
    IDS_CUSTOM_FORMAT_STRING = 2026,
    IDS_CUSTOM_FORMAT_HELP = 2027,
    IDS_NOT_A_NUMBER = 2028,
    IDS_INFINITE = 2029,
    IDS_DOUBLE_INPUT = 2030,
    IDS_DOUBLE_OUTPUT = 2031,
    IDS_DOUBLE_FORMAT_DESCRIPTION = 2032,
    IDS_DOUBLE_FORMAT = 2033,
    IDS_DOUBLE_OUTPUT_DESCRIPTION = 2034,
    IDS_PRECISION = 2035,
    IDS_PRECISION_DESCRIPTION = 2036,
    IDS_DOUBLE_INPUT_DESCRIPTION = 2037,
    IDS_EXPONENTIAL = 2038,
    IDS_DOTTED = 2039,
    IDS_GENERIC_INPUT = 2040,
    IDS_GENERIC_OUTPUT = 2041,
    IDS_INIT_INFO_DESCRIPTION = 2042,
    IDS_INIT_INFO = 2043,
    IDS_GENERIC_INPUT_DESCRIPTION = 2044,
    IDS_GENERIC_OUTPUT_DESCRIPTION = 2045,
    IDS_TIME_ITEM_PAL = 2046,
    IDS_TIME_ITEM_PAL_SUBFRAMES = 2047,
    IDS_TIME_ITEM_NTSC = 2048,
    IDS_TIME_ITEM_NTSC_SUBFRAMES = 2049,
};

// The lookup the module registers as its string table.
const char* LookUpStringsMessage(unsigned id, std::uint16_t language);

// The text of an id in the module's language, every "%1%" replaced by the argument.
std::string FormatIndexed(int id, const std::string& argument);

}  // namespace Qev::strings
