#pragma once
// The editor's string table, compiled into the editor. The editor registers it
// for its main module at start-up; CTQString::LoadString and the console and
// message-box functions then find its texts by number.
#include <cstdint>

#include "common/text/string_table.h"

namespace qev::editor {

// Texts the editor's core asks for by number.
enum EditorStringId : unsigned {
    IDS_QUESTION_TITLE = 30010,
    IDS_WARNING_TITLE = 30003,
    IDS_ERROR_TITLE = 30004,
    IDS_CRITICAL_ERROR_TITLE = 30005,
    IDS_LOG_FILE_ERROR = 30008,
    IDS_EMPTY_LINE = 30020,
    IDS_DUPLICATE_FILTER_NAME = 30036,
    IDS_REPORT_PROBLEMS = 30144,
    IDS_YES = 30092,
    IDS_NO = 30093,
    IDS_FILTER_NONE = 10512,
    IDS_FILTER_KERNEL = 10513,
    IDS_FILTER_SYSTEM = 10514,
    IDS_FILTER_EMBEDDED = 10515,
    IDS_FILTER_LEGACY = 10516,
    IDS_FILTER_ALL_BUT_LEGACY = 10517,
    IDS_FILTER_USER = 10518,
    IDS_NEW_FILTER = 10520,
    IDS_APP_TITLE = 57344,
    IDS_ALL_FILES_FILTER = 61444,
    IDS_ASK_TO_SAVE = 61699,
};

// Registers the table as the string table of the module (null: the program).
void RegisterEditorStrings(tqc::ModuleHandle module = nullptr);
// The text of an id straight from the table; null when it has none.
const char* FindEditorString(unsigned id) noexcept;

}  // namespace qev::editor
