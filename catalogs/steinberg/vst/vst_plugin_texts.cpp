#include "catalogs/steinberg/vst/vst_plugin_texts.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Qev::steinberg::vst {

std::string ReadPluginText(const VstPlugin& plugin, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                           char* buffer)
{
    std::array<char, kPluginTextBuffer> own{};
    char* text = buffer ? buffer : own.data();
    std::memset(text, 0, kPluginTextBuffer);
    plugin.Dispatch(opcode, index, value, text);
    text[kPluginTextBuffer - 1] = '\0';
    return text;
}

std::string ReadTrimmedPluginText(const VstPlugin& plugin, std::int32_t opcode, std::int32_t index, char* buffer)
{
    const std::string text = ReadPluginText(plugin, opcode, index, 0, buffer);
    const char* space = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::vector<std::string> ReadProgramNames(const VstPlugin& plugin, char* buffer)
{
    std::vector<std::string> names;
    const std::int32_t count = std::max(plugin.Effect()->numPrograms, 0);
    if (plugin.VstVersion() < kIconVersion) {
        for (std::int32_t i = 0; i < count; ++i) {
            plugin.Dispatch(effSetProgram, 0, i);
            names.push_back(ReadPluginText(plugin, effGetProgramName, 0, 0, buffer));
        }
        if (count > 0)
            plugin.Dispatch(effSetProgram, 0, 0);
    } else {
        for (std::int32_t i = 0; i < count; ++i)
            names.push_back(ReadPluginText(plugin, effGetProgramNameIndexed, i, -1, buffer));
    }
    return names;
}

std::string ReadPinLabel(const VstPlugin& plugin, std::int32_t opcode, std::int32_t index, char* record)
{
    VstPinProperties own{};
    auto* properties = record ? reinterpret_cast<VstPinProperties*>(record) : &own;
    std::memset(properties, 0, sizeof(VstPinProperties));
    if (plugin.Dispatch(opcode, index, 0, properties) == 0)
        return kMonoPinName;
    properties->label[sizeof(properties->label) - 1] = '\0';
    return properties->label;
}

}  // namespace Qev::steinberg::vst
