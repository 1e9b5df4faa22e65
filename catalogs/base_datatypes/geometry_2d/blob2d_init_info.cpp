#include "catalogs/base_datatypes/geometry_2d/blob2d_init_info.h"

#include <string.h>

#include "common/text/text_conversions.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/number_texts.h"

namespace Qev {

namespace {

constexpr std::uint32_t kPayloadSize = 8;

constexpr char kAssign = '=';
constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

}  // namespace

SERIALIZATION_BUFFER* CBlob2DInitInfoImpl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kPayloadSize);
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(m_width);
    writer.Put(m_height);
    return buffer;
}

bool CBlob2DInitInfoImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (datatypes::PayloadSize(buffer) != kPayloadSize)
        return false;
    datatypes::PayloadReader reader(buffer);
    reader.Get(m_width);
    reader.Get(m_height);
    return true;
}

char* CBlob2DInitInfoImpl::SerializeAsText()
{
    tqc::KeyValueMap pairs;
    pairs.emplace("height", datatypes::FormatInt(m_height).c_str());
    pairs.emplace("width", datatypes::FormatInt(m_width).c_str());
    // Freed with the C heap (FreeSerializeText).
    return ::strdup(tqc::FormatKeyValueText(pairs, kAssign, kSeparator, kEscape));
}

bool CBlob2DInitInfoImpl::UnserializeFromText(const char* text)
{
    if (!text)
        return false;
    const tqc::KeyValueMap pairs = tqc::ParseKeyValueText(text, kAssign, kSeparator, kEscape);
    const auto width = pairs.find("width");
    const auto height = pairs.find("height");
    std::int32_t newWidth = 0, newHeight = 0;
    if (width == pairs.end() || height == pairs.end() || !datatypes::ParseInt32(width->second.GetString(), newWidth) ||
        !datatypes::ParseInt32(height->second.GetString(), newHeight))
        return false;
    m_width = newWidth;
    m_height = newHeight;
    return true;
}

}  // namespace Qev
