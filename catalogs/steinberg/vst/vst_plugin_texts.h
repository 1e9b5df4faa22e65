#pragma once
// The texts the host reads from a plug-in: parameter names and labels,
// program names. Each is asked into a zeroed buffer of 256 bytes, much
// longer than the sizes the interface names (plug-ins often write past
// them), and the buffer's last byte is made a terminator whatever the
// plug-in wrote. The buffer is the caller's when it gives one (the scan's,
// which ends where writing faults), else one of the stack.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/steinberg/vst/vst_plugin.h"

namespace Qev::steinberg::vst {

inline constexpr std::size_t kPluginTextBuffer = 256;

// The plug-in's answer to a text opcode, cut at the first terminator.
std::string ReadPluginText(const VstPlugin& plugin, std::int32_t opcode, std::int32_t index,
                           std::intptr_t value = 0, char* buffer = nullptr);
// The same without white space at either end.
std::string ReadTrimmedPluginText(const VstPlugin& plugin, std::int32_t opcode, std::int32_t index,
                                  char* buffer = nullptr);

// The names of the plug-in's programs: before version 2 by selecting each
// program and asking its name (program 0 selected again afterwards), from
// version 2 by index without changing the program.
std::vector<std::string> ReadProgramNames(const VstPlugin& plugin, char* buffer = nullptr);

// The name of the pin of a channel of a mono side: the label the plug-in
// gives the channel (effGetInputProperties, effGetOutputProperties), or
// "Audio (Mono)" when it gives none. The properties are asked into the
// caller's record when it gives one (of sizeof(VstPinProperties) bytes).
inline constexpr const char* kMonoPinName = "Audio (Mono)";
std::string ReadPinLabel(const VstPlugin& plugin, std::int32_t opcode, std::int32_t index, char* record = nullptr);

}  // namespace Qev::steinberg::vst
