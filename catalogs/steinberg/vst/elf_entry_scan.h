#pragma once
// Tells a VST 2 plug-in library from any other file without loading it: a
// plug-in for this machine is an ELF64 x86-64 shared object whose dynamic
// symbol table defines a function named exactly "main" (the entry the host
// calls). The file is read through the shared helper (a regular file only,
// never waiting on a FIFO); a file that is not ELF, is truncated, or whose
// tables lie outside it answers false.
#include <string>

namespace Qev::steinberg {

inline constexpr const char* kPluginEntryName = "main";

// Whether the file at `path` is an ELF64 x86-64 object whose dynamic
// symbol table defines a function of that name.
bool DefinesDynamicFunction(const std::string& path, const std::string& name);

}  // namespace Qev::steinberg
