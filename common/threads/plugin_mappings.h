#pragma once
// The plug-ins (libraries of third parties that a block loads) the process
// has loaded, by the address ranges of their mappings: noted by the code
// that loads one, from its load to its unload, and read by the report of a
// fatal signal (the kernel's), with async-signal-safe code only, to name the
// plug-in whose code faulted on whatever thread and in whatever phase: a
// thread of the plug-in's own, its end as it is unloaded. The table is one
// per process, in the process hub (qev_platform.so), whatever module notes
// a plug-in.
#include <cstdint>

#include "common/base/export.h"

namespace tqc {

// The library of that handle (of dlopen) was loaded from `path`; a library
// loaded again (the same handle) counts once more.
QEV_EXPORT void NoteLoadedPlugin(void* handle, const char* path);
// One load of the library of that handle has been let go (after its
// dlclose returned: the plug-in's code runs until then).
QEV_EXPORT void NoteUnloadedPlugin(void* handle);
// The path of the plug-in whose mapping holds the address; null for none.
// Async-signal-safe: it neither locks nor allocates.
QEV_EXPORT const char* LoadedPluginAt(std::uintptr_t address) noexcept;

}  // namespace tqc
