#pragma once
// Texts of the kernel's own messages used by these services, by their number in
// the kernel's string table.
#include <span>

#include "common/text/string_table.h"

namespace Qev {

// 336: the kernel library's start-up has not run.
inline constexpr const char* MESSAGE_STATIC_DATA_NOT_INITIALIZED = "Static data has not been initialized.\n";
// 302 (with the catalog messages) and the kernel object's other notices.
inline constexpr const char* MESSAGE_KERNEL_INITIALIZED = "The Qevra kernel has been initialized";      // 1586
inline constexpr const char* MESSAGE_KERNEL_SHUTDOWN = "The Qevra kernel has been shutdown";            // 1587
inline constexpr const char* MESSAGE_NULL_OBJECT = "Null pointer to object.\n";                         // 413
inline constexpr const char* MESSAGE_CANNOT_CREATE_CONVERTER = "Cannot create a datatype converter.\n";  // 2014
inline constexpr const char* MESSAGE_NULL_POINTER = "Null pointer.\n";
inline constexpr const char* MESSAGE_NO_DEFAULT_PATCH_STORAGE =
    "No default patch storage found. Load/save operations and copy/paste operation might fail\n";
inline constexpr const char* MESSAGE_LOCK_FILE_NOT_CREATED =
    "Failed to create lock file \"%s\" (error: '%s'): concurrent modules registration/unregistration will not be "
    "synchronized. This might cause corruption of registration info";
// A catalog module kept loaded at de-initialisation (module file, object count).
inline constexpr const char* MESSAGE_MODULE_STAYS_LOADED =
    "Catalog module \"%s\" stays loaded: %d of its objects are still alive; it is unloaded once they are released";

// 1152
inline constexpr const char* MESSAGE_KERNEL_PROPERTIES_LOAD_FAILED = "Failed to load kernel properties from file.";
// 356 to 358: the kernel's own application window.
inline constexpr const char* MESSAGE_INVALID_WINDOW_HANDLE = "Invalid window handle.\n";
inline constexpr const char* MESSAGE_APP_WINDOW_TIMEOUT = "Timeout expired while creating application window.\n";
inline constexpr const char* MESSAGE_APP_WINDOW_FAILED = "Error creating application window.\n";
// 2009 to 2012: the two profiling info classes that always exist.
inline constexpr const char* MESSAGE_PROFILER_ALL_NAME = "All code";
inline constexpr const char* MESSAGE_PROFILER_ALL_DESCRIPTION =
    "This profiling info class accounts for all code, i.e., user code plus Qevra kernel code";
inline constexpr const char* MESSAGE_PROFILER_USER_NAME = "User code";
inline constexpr const char* MESSAGE_PROFILER_USER_DESCRIPTION = "This profiling info class accounts for user code only.";

// The numbered texts above as entries of the kernel's string table (English
// only), for the kernel library to include in its table.
std::span<const tqc::StringTableEntry> CoreStringTableEntries();

}  // namespace Qev
