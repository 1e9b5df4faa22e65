#include "catalogs/cuda/format_names.h"

#include <string.h>

#include <filesystem>

#include "common/drawing/fonts_folder.h"

namespace Qev {

namespace {

constexpr char kAssign = '=';
constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

}  // namespace

tqc::KeyValueMap ParseInitInfoText(const char* text)
{
    return tqc::ParseKeyValueText(text, kAssign, kSeparator, kEscape);
}

char* FormatInitInfoText(const tqc::KeyValueMap& pairs)
{
    return ::strdup(tqc::FormatKeyValueText(pairs, kAssign, kSeparator, kEscape));
}

const char* InitInfoTextValue(const tqc::KeyValueMap& pairs, const char* key)
{
    const auto found = pairs.find(key);
    return found == pairs.end() ? nullptr : found->second.GetString();
}

std::string FontFilePath(const std::string& faceName)
{
    // Names and folders pass as bytes, unconverted.
    return (tqc::draw::FontsFolder() / faceName).string() + ".ttf";
}

std::uint32_t GetColorModelWithoutAlpha(std::uint32_t colorModel)
{
    switch (colorModel) {
    case COLOR_MODEL_BGRA: return COLOR_MODEL_BGR;
    case COLOR_MODEL_RGBA: return COLOR_MODEL_RGB;
    case COLOR_MODEL_YUVA: return COLOR_MODEL_YUV;
    case COLOR_MODEL_HSVA: return COLOR_MODEL_HSV;
    default: return colorModel;
    }
}

}  // namespace Qev
