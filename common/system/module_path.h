#pragma once
// Handles, file names and folders of the modules mapped into the process.
//
// A module handle is the address at which the module is mapped (its base
// address), the value that dladdr gives as dli_fbase for any address inside
// the module. A module finds its own handle that way; the handles that these
// functions and tqc::dynamic_library hand out are the same kind of value.
// Handles are lent: looking one up adds no reference, so a handle stays valid
// only while its module stays loaded. The null handle stands for the
// executable.
//
// Failures throw the std::runtime_error of tqc::MakeSystemError, after setting
// the thread's last error to the code they report.

#include <string>

#include <boost/filesystem/path.hpp>

using HMODULE = void*;

namespace tqc {

// The executable's handle.
HMODULE GetExecutableHandle();

// The handle of a loaded module. A name with a folder part names the module's
// file (any path to the same file matches); a bare file name matches the file
// name of a loaded module, whatever its folder. The empty name means the
// executable. ERROR_MOD_NOT_FOUND when no loaded module matches.
HMODULE GetModuleHandleByName(const std::string& name);

// The absolute file name of a loaded module (null: the executable);
// ERROR_MOD_NOT_FOUND for a handle that is not the base of a loaded module.
boost::filesystem::path GetModulePath(HMODULE module);
boost::filesystem::path GetModuleFolderPath(HMODULE module);

boost::filesystem::path GetExecutablePath();
boost::filesystem::path GetExecutableFolder();

} // namespace tqc
