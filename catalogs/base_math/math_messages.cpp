#include "catalogs/base_math/math_messages.h"

#include "common/text/string_table.h"

namespace Qev::math {

namespace {

constexpr std::uint16_t kEnglish = 1033;

constexpr const char* kWriteFilter = "Text files (*.txt)|*.txt|All files (*.*)|*.*||";
constexpr const char* kFileDescription = "Specifies the name of the file.";
constexpr const char* kFileName = "File name";
constexpr const char* kInputMatrix = "Input matrix";
constexpr const char* kOutputMatrix = "Output matrix";

const tqc::StringTableEntry kMessages[] = {
    {IDS_WRITE_DOUBLE_FILTER, kEnglish, kWriteFilter},
    {IDS_WRITE_DOUBLE_FILE_DESCRIPTION, kEnglish, kFileDescription},
    {IDS_WRITE_DOUBLE_FILE, kEnglish, kFileName},
    {IDS_WRITE_DOUBLE_INPUT_DESCRIPTION, kEnglish, kInputMatrix},
    {IDS_WRITE_DOUBLE_INPUT, kEnglish, kInputMatrix},
    {IDS_WRITE_DOUBLE_FAILED, kEnglish, "Failed.\n\"%s\".\n"},
    {IDS_WRITE_INT_FILTER, kEnglish, kWriteFilter},
    {IDS_WRITE_INT_FILE_DESCRIPTION, kEnglish, kFileDescription},
    {IDS_WRITE_INT_FILE, kEnglish, kFileName},
    {IDS_WRITE_INT_INPUT_DESCRIPTION, kEnglish, kInputMatrix},
    {IDS_WRITE_INT_INPUT, kEnglish, kInputMatrix},
    {IDS_WRITE_INT_FAILED, kEnglish, "Failed.\n\"%s\"."},
    {IDS_READ_FILTER, kEnglish, "Text files (*.txt)|*.txt|CSV files (*.csv)|*.csv|All files (*.*)|*.*||"},
    {IDS_READ_FILE_DESCRIPTION, kEnglish, kFileDescription},
    {IDS_READ_FILE, kEnglish, kFileName},
    {IDS_READ_OUTPUT_DESCRIPTION, kEnglish, kOutputMatrix},
    {IDS_READ_OUTPUT, kEnglish, kOutputMatrix},
    {IDS_READ_RELOAD_DESCRIPTION, kEnglish, "Force the block to reload the matrix from file again."},
    {IDS_READ_RELOAD, kEnglish, "Reload"},
    {IDS_READ_FAILED, kEnglish, "Failed to inititialize the output matrix datatype instance.\n\"%s\".\n"},
    {IDS_REMAP_INPUT, kEnglish, "Input"},
    {IDS_REMAP_INPUT_DESCRIPTION, kEnglish, "Input matrix containing the items to be remapped."},
    {IDS_REMAP_OUTPUT, kEnglish, "Output"},
    {IDS_REMAP_OUTPUT_DESCRIPTION, kEnglish, "Output matrix containing the remapped values."},
    {IDS_REMAP_ROW_MAP, kEnglish, "Rows' map"},
    {IDS_REMAP_ROW_MAP_DESCRIPTION, kEnglish,
     "Each item of this matrix contains the position (row) where to move the corresponding item of the input "
     "matrix when copying it to the output matrix. I.e., if item (i,j) of this matrix has value m, then the (i, j) "
     "item of the input matrix will be moved to the (m, ?) position of the output matrix (the value of ? depends "
     "on the other parameter)."},
    {IDS_REMAP_COLUMN_MAP, kEnglish, "Columns' map"},
    {IDS_REMAP_COLUMN_MAP_DESCRIPTION, kEnglish,
     "Each item of this matrix contains the position (column) where to move the corresponding item of the input "
     "matrix when copying it to the output matrix. I.e., if item (i,j) of this matrix has value n, then the (i, j) "
     "item of the input matrix will be moved to the (?, n) position of the output matrix (the value of ? depends "
     "on the other parameter)."},
    {IDS_SORT_MODE, kEnglish, "Sort mode"},
    {IDS_SORT_MODE_DESCRIPTION, kEnglish,
     "Specifies how to move the element inside the matrix. If sort mode is by row, then the items are moved "
     "inside the same row. If the sort mode is by column, then the elements are moved inside the same column. The "
     "global mode let items to move both in row and column, thus a global ordering can be found."},
    {IDS_SORT_BY_ROW, kEnglish, "Sort by row (fixed row)"},
    {IDS_SORT_BY_COLUMN, kEnglish, "Sort by column (fixed column)"},
    {IDS_SORT_GLOBAL, kEnglish, "Global sort (change row and column)"},
    {IDS_SORT_INPUT, kEnglish, "Input"},
    {IDS_SORT_INPUT_DESCRIPTION, kEnglish, "Input matrix of real values to be sorted."},
    {IDS_SORT_OUTPUT, kEnglish, "Output"},
    {IDS_SORT_OUTPUT_DESCRIPTION, kEnglish, "Output matrix containing the sorted values."},
    {IDS_SORT_ROW_MAP, kEnglish, "Rows map"},
    {IDS_SORT_ROW_MAP_DESCRIPTION, kEnglish,
     "Specifies the row of the final position of the corresponding item. If item  (i, j) has been moved to "
     "position (m, n), the (i, j) item of this matrix contains value m (destination row)."},
    {IDS_SORT_COLUMN_MAP, kEnglish, "Columns map"},
    {IDS_SORT_COLUMN_MAP_DESCRIPTION, kEnglish,
     "Specifies the column of the final position of the corresponding item. If item  (i, j) has been moved to "
     "position (m, n), the (i, j) item of this matrix contains value n (destination column)."},
    {IDS_SORT_ORDER, kEnglish, "Order"},
    {IDS_SORT_ORDER_DESCRIPTION, kEnglish, "Specifies wether to use an ascending, descending, or shuffle order."},
    {IDS_SORT_ASCENDING, kEnglish, "Ascending"},
    {IDS_SORT_DESCENDING, kEnglish, "Descending"},
    {IDS_SORT_SHUFFLE, kEnglish, "Shuffle"},
    {IDS_SORT_GENERATE_MAP, kEnglish, "Generate map"},
    {IDS_SORT_GENERATE_MAP_DESCRIPTION, kEnglish,
     "Specifies weather the block must generate as output the map used to sort the items. By default it is "
     "enabled, however, since it may be CPU intensive for huge matrices, it can be disabled."},
};

}  // namespace

const char* LookUpMathMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::math
