#pragma once
// Texts of the kernel's own messages used by these services, by their number in
// the kernel's string table.
namespace Qev {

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

}  // namespace Qev
