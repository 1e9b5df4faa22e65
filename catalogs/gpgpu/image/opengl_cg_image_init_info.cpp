#include "catalogs/gpgpu/image/opengl_cg_image_init_info.h"

#include <string.h>

#include <charconv>
#include <string>

#include "common/text/text_conversions.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr std::uint32_t kPayloadSize = 12;
constexpr char kAssign = '=';
constexpr char kSeparator = ';';
constexpr char kEscape = '\\';
constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";
constexpr const char* kColorFormat = "color_format";
constexpr const char* kPixelModelRefused = "PIXEL MODEL NOT IMPLEMENTED YET";

// A whole decimal integer that fits 32 bits.
bool ParseInteger(const char* text, std::int32_t& value)
{
    if (!text)
        return false;
    const char* last = text + std::char_traits<char>::length(text);
    const auto [end, error] = std::from_chars(text, last, value);
    return error == std::errc() && end == last && end != text;
}

}  // namespace

void opengl_cg_image_init_info::SetPixelModel(std::int32_t model)
{
    if (model != PIXEL_MODEL_8U)
        throw CLogicExceptionImpl(std::string(kPixelModelRefused));
}

SERIALIZATION_BUFFER* opengl_cg_image_init_info::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kPayloadSize);
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(m_width);
    writer.Put(m_height);
    writer.Put(m_colorFormat);
    return buffer;
}

bool opengl_cg_image_init_info::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (datatypes::PayloadSize(buffer) != kPayloadSize)
        return false;
    datatypes::PayloadReader reader(buffer);
    reader.Get(m_width);
    reader.Get(m_height);
    reader.Get(m_colorFormat);
    return m_width != 0 && m_height != 0;
}

char* opengl_cg_image_init_info::SerializeAsText()
{
    tqc::KeyValueMap pairs;
    pairs.emplace(kWidth, std::to_string(m_width).c_str());
    pairs.emplace(kHeight, std::to_string(m_height).c_str());
    pairs.emplace(kColorFormat, std::to_string(m_colorFormat).c_str());
    // Freed with the C heap (FreeSerializeText).
    return ::strdup(tqc::FormatKeyValueText(pairs, kAssign, kSeparator, kEscape));
}

bool opengl_cg_image_init_info::UnserializeFromText(const char* text)
{
    const tqc::KeyValueMap pairs = tqc::ParseKeyValueText(text ? text : "", kAssign, kSeparator, kEscape);
    const auto value = [&](const char* key) -> const char* {
        const auto found = pairs.find(key);
        return found == pairs.end() ? nullptr : found->second.GetString();
    };
    std::int32_t width = 0, height = 0, colorFormat = 0;
    if (!ParseInteger(value(kWidth), width) || !ParseInteger(value(kHeight), height) ||
        !ParseInteger(value(kColorFormat), colorFormat))
        return false;
    m_width = width;
    m_height = height;
    m_colorFormat = colorFormat;
    return true;
}

bool opengl_cg_image_init_info::HasSameFormat(const opengl_cg_image_init_info& other) const
{
    return m_width == other.m_width && m_height == other.m_height && m_colorFormat == other.m_colorFormat;
}

}  // namespace Qev
