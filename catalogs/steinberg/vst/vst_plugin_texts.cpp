#include "catalogs/steinberg/vst/vst_plugin_texts.h"

#include <algorithm>
#include <array>

namespace Qev::steinberg::vst {

std::string ReadPluginText(const VstPlugin& plugin, std::int32_t opcode, std::int32_t index, std::intptr_t value)
{
    std::array<char, kPluginTextBuffer> buffer{};
    plugin.Dispatch(opcode, index, value, buffer.data());
    buffer.back() = '\0';
    return buffer.data();
}

std::string ReadTrimmedPluginText(const VstPlugin& plugin, std::int32_t opcode, std::int32_t index)
{
    const std::string text = ReadPluginText(plugin, opcode, index);
    const char* space = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::vector<std::string> ReadProgramNames(const VstPlugin& plugin)
{
    std::vector<std::string> names;
    const std::int32_t count = std::max(plugin.Effect()->numPrograms, 0);
    if (plugin.VstVersion() < kIconVersion) {
        for (std::int32_t i = 0; i < count; ++i) {
            plugin.Dispatch(effSetProgram, 0, i);
            names.push_back(ReadPluginText(plugin, effGetProgramName, 0));
        }
        if (count > 0)
            plugin.Dispatch(effSetProgram, 0, 0);
    } else {
        for (std::int32_t i = 0; i < count; ++i)
            names.push_back(ReadPluginText(plugin, effGetProgramNameIndexed, i, -1));
    }
    return names;
}

}  // namespace Qev::steinberg::vst
