#pragma once
// The shared resource module of the controls and the editor framework: its
// string table (colour names, texts of the property tree and its rows, command
// and undo-action texts), compiled into this library.
#include "common/base/export.h"
#include "common/text/string_table.h"
#include "common/text/tq_string.h"

// The module handle of the shared resources: the string functions of the
// common library find the table through it (CTQString::LoadString) in this
// library; other modules load the texts with LoadSharedString.
QEV_EXTERN_C tqc::ModuleHandle TQShared_GetModuleHINSTANCE();

namespace tqc {

// The text of a shared string; an id without a text throws CTQLogicException
// "String resource not found".
QEV_EXPORT void LoadSharedString(CTQString& text, unsigned id);

}  // namespace tqc
