#pragma once
// The gesture module's log: where the module's library code, which knows
// nothing of the kernel, leaves its texts, and where VTK's warnings and errors
// go instead of the standard error stream. The module hands the log a sink
// (the kernel's logger, once it has one); without a sink the texts are
// dropped.
#include <cstdint>
#include <functional>
#include <string>

namespace KRLibs {

// Levels of the kernel's messages: 0 debug, 1 message, 2 warning, 3 error.
enum class ModuleLogLevel : std::int32_t { kDebug = 0, kMessage = 1, kWarning = 2, kError = 3 };

using ModuleLogSink = std::function<void(ModuleLogLevel level, const std::string& text)>;

// Replaces the sink (an empty one drops the texts); the previous sink.
ModuleLogSink SetModuleLogSink(ModuleLogSink sink);
void LogToModule(ModuleLogLevel level, const std::string& text);

// Makes VTK's output window the module log's (once per process; later calls
// do nothing).
void RouteVtkMessagesToModuleLog();

// VTK's process-wide switch of its warnings (on at first): off, VTK's
// objects of the whole process leave their warnings unsaid.
void SetVtkWarningDisplay(bool on);

}  // namespace KRLibs
