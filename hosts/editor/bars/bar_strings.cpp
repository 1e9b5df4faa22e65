#include "hosts/editor/bars/bar_strings.h"

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "common/base/exceptions.h"
#include "common/text/string_table.h"
#include "hosts/editor/core/editor_strings.h"

namespace qev::editor {
namespace {

constexpr std::uint16_t kLanguage = tqc::kNeutralLanguage;

constexpr tqc::StringTableEntry kBarStrings[] = {
    {1102, kLanguage, "Detailed Description"},
    {1163, kLanguage, "Credits"},
    {1172, kLanguage, "Refresh the profiling data"},
    {1173, kLanguage, "Reset the profiling data for selected object(s)"},
    {1174, kLanguage, "Reset all the profiling data"},
    {1175, kLanguage, "Automatically reset the profiling data on patch start"},
    {1176, kLanguage, "Export the profiling data to a text file"},
    {5600, kLanguage, "Undo %d action(s)"},
    {5601, kLanguage, "Redo %d action(s)"},
    {10000, kLanguage, "Params"},
    {10001, kLanguage, "Descr"},
    {10002, kLanguage, "Profiling"},
    {31001, kLanguage, "Manage Filters"},
};

}  // namespace

std::string BarString(unsigned id)
{
    if (const char* text = FindEditorString(id))
        return text;
    if (const char* text = tqc::FindStringEntry(kBarStrings, id, kLanguage))
        return text;
    throw CTQLogicException("String resource not found");
}

std::string FormatBarString(unsigned id, ...)
{
    const std::string format = BarString(id);
    va_list args;
    va_start(args, id);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format.c_str(), copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format.c_str(), args);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(args);
    return text;
}

}  // namespace qev::editor
