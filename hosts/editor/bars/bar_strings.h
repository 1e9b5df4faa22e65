#pragma once
// The texts of the bars that the editor's string table does not hold: the tab
// and button texts of the property bar's pages, the console's menu, the undo
// drop-down's status lines, the window list's captions and the library view's
// filter button. A text of the
// editor's table wins over the bars' own.
#include <string>

namespace qev::editor {

enum BarStringId : unsigned {
    IDS_UNDO_STATUS = 5600,
    IDS_REDO_STATUS = 5601,
    IDS_DETAILED_DESCRIPTION = 1102,
    IDS_CREDITS = 1163,
    IDS_PROFILING_REFRESH = 1172,
    IDS_PROFILING_RESET_SELECTED = 1173,
    IDS_PROFILING_RESET_ALL = 1174,
    IDS_PROFILING_AUTORESET = 1175,
    IDS_PROFILING_EXPORT = 1176,
    IDS_TAB_PARAMS = 10000,
    IDS_TAB_DESCR = 10001,
    IDS_TAB_PROFILING = 10002,
    IDS_CREDITS_TITLE = 30079,
    IDS_CREDITS_COMPANY = 30080,
    IDS_CREDITS_AUTHORS = 30081,
    IDS_CREDITS_NO_AUTHOR = 30082,
    IDS_CREDITS_NO_COMPANY = 30083,
    IDS_PROFILING_CLEAR_SELECTED = 30142,
    IDS_PROFILING_CLEAR_ALL = 30143,
    IDS_PROFILING_EXPORT_ERROR = 30161,
    IDS_MANAGE_FILTERS = 31001,
};

// The text of the id; a missing one throws CTQLogicException "String resource not found".
std::string BarString(unsigned id);
// The text of the id used as a printf format.
std::string FormatBarString(unsigned id, ...);

}  // namespace qev::editor
