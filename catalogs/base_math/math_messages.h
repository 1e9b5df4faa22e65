#pragma once
// The string table of the numeric catalog (language 1033): the pin names and
// descriptions, combo items, file filters and failure formats that the matrix
// file, remap and sort blocks take by id. The failure formats hold one "%s"
// for the text of the exception that caused them.
#include <cstdint>

namespace Qev::math {

enum StringID : int {
    // Matrix file writer of doubles.
    IDS_WRITE_DOUBLE_FILTER = 2001,
    IDS_WRITE_DOUBLE_FILE_DESCRIPTION = 2002,
    IDS_WRITE_DOUBLE_FILE = 2003,
    IDS_WRITE_DOUBLE_INPUT_DESCRIPTION = 2004,
    IDS_WRITE_DOUBLE_INPUT = 2005,
    IDS_WRITE_DOUBLE_FAILED = 2006,
    // Matrix file writer of ints.
    IDS_WRITE_INT_FILTER = 2007,
    IDS_WRITE_INT_FILE_DESCRIPTION = 2008,
    IDS_WRITE_INT_FILE = 2009,
    IDS_WRITE_INT_INPUT_DESCRIPTION = 2010,
    IDS_WRITE_INT_INPUT = 2011,
    IDS_WRITE_INT_FAILED = 2013,
    // Matrix file readers.
    IDS_READ_FILTER = 2014,
    IDS_READ_FILE_DESCRIPTION = 2015,
    IDS_READ_FILE = 2016,
    IDS_READ_OUTPUT_DESCRIPTION = 2017,
    IDS_READ_OUTPUT = 2018,
    IDS_READ_RELOAD_DESCRIPTION = 2019,
    IDS_READ_RELOAD = 2020,
    IDS_READ_FAILED = 2021,
    // Matrix remap blocks.
    IDS_REMAP_INPUT = 2022,
    IDS_REMAP_INPUT_DESCRIPTION = 2023,
    IDS_REMAP_OUTPUT = 2024,
    IDS_REMAP_OUTPUT_DESCRIPTION = 2025,
    IDS_REMAP_ROW_MAP = 2026,
    IDS_REMAP_ROW_MAP_DESCRIPTION = 2027,
    IDS_REMAP_COLUMN_MAP = 2028,
    IDS_REMAP_COLUMN_MAP_DESCRIPTION = 2029,
    // Matrix sort blocks.
    IDS_SORT_MODE = 2030,
    IDS_SORT_MODE_DESCRIPTION = 2031,
    IDS_SORT_BY_ROW = 2032,
    IDS_SORT_BY_COLUMN = 2033,
    IDS_SORT_GLOBAL = 2034,
    IDS_SORT_INPUT = 2035,
    IDS_SORT_INPUT_DESCRIPTION = 2036,
    IDS_SORT_OUTPUT = 2037,
    IDS_SORT_OUTPUT_DESCRIPTION = 2038,
    IDS_SORT_ROW_MAP = 2039,
    IDS_SORT_ROW_MAP_DESCRIPTION = 2040,
    IDS_SORT_COLUMN_MAP = 2041,
    IDS_SORT_COLUMN_MAP_DESCRIPTION = 2042,
    IDS_SORT_ORDER = 2043,
    IDS_SORT_ORDER_DESCRIPTION = 2044,
    IDS_SORT_ASCENDING = 2045,
    IDS_SORT_DESCENDING = 2046,
    IDS_SORT_SHUFFLE = 2047,
    IDS_SORT_GENERATE_MAP = 2048,
    IDS_SORT_GENERATE_MAP_DESCRIPTION = 2049,
};

// The lookup the module registers as its string table.
const char* LookUpMathMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::math
