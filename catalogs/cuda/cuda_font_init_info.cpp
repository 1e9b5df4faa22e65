#include "catalogs/cuda/cuda_font_init_info.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "catalogs/cuda/format_names.h"
#include "common/text/text_conversions.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/number_texts.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

// The fixed fields before the path name's bytes.
constexpr std::uint32_t kFixedPayloadSize = 56;
constexpr double kBoldWeight = 1.0;
constexpr double kBoldAbove = 0.5;

constexpr const char* kDeviceIndexKey = "cuda_device_index";
constexpr const char* kBoldKey = "font_bold";
constexpr const char* kColorModelKey = "font_color_model";
constexpr const char* kHeightKey = "font_height";
constexpr const char* kItalicKey = "font_italic";
constexpr const char* kOutlineWidthKey = "font_outline_width";
constexpr const char* kPathnameKey = "font_pathname";
constexpr const char* kPixelModelKey = "font_pixel_model";
constexpr const char* kStrikeoutKey = "font_strikeout";
constexpr const char* kUnderlinedKey = "font_underlined";
constexpr const char* kWidthKey = "font_width";

const char* Flag(bool value) { return value ? "1" : "0"; }

bool ParseFlag(std::string_view text, bool& value)
{
    if (text != "1" && text != "0")
        return false;
    value = text == "1";
    return true;
}

}  // namespace

FONT_VALUE cuda_font_init_info_impl::GetFont() const
{
    FONT_VALUE font{};
    font.height = m_size[1];
    font.width = m_size[0];
    font.escapement = 0.0;
    font.orientation = 0.0;
    font.weight = m_bold ? kBoldWeight : 0.0;
    font.italic = m_italic;
    font.underline = m_underlined;
    font.strikeout = m_strikeout;
    // Zero-padded; a name of the field's size or longer fills it unterminated.
    std::memcpy(font.faceName, m_pathname.data(), std::min(m_pathname.size(), sizeof font.faceName));
    return font;
}

void cuda_font_init_info_impl::SetFont(const FONT_VALUE& font)
{
    m_size[1] = font.height;
    m_size[0] = font.width;
    m_bold = font.weight > kBoldAbove;
    m_italic = font.italic;
    m_underlined = font.underline;
    m_strikeout = font.strikeout;
    const void* end = std::memchr(font.faceName, 0, sizeof font.faceName);
    m_pathname.assign(font.faceName, end ? static_cast<const char*>(end) - font.faceName : sizeof font.faceName);
}

SERIALIZATION_BUFFER* cuda_font_init_info_impl::Serialize()
{
    const auto length = static_cast<std::uint32_t>(m_pathname.size());
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kFixedPayloadSize + length);
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(m_deviceIndex);
    writer.Put(m_pixelModel);
    writer.Put(m_colorModel);
    writer.Put(m_size[0]);
    writer.Put(m_size[1]);
    writer.Put(m_outlineWidth);
    for (const bool flag : {m_italic, m_bold, m_underlined, m_strikeout})
        writer.Put(static_cast<std::int32_t>(flag ? 1 : 0));
    writer.Put(static_cast<std::int32_t>(length));
    writer.PutBytes(m_pathname.data(), length);
    return buffer;
}

bool cuda_font_init_info_impl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    // The path name's length comes from the block: it must fit the bytes the
    // block holds after the fixed fields, else nothing is read.
    const std::uint32_t size = datatypes::PayloadSize(buffer);
    if (size < kFixedPayloadSize)
        return false;
    datatypes::PayloadReader reader(buffer);
    std::int32_t deviceIndex = 0, pixelModel = 0, colorModel = 0, length = 0;
    double width = 0.0, height = 0.0, outlineWidth = 0.0;
    std::int32_t flags[4] = {0, 0, 0, 0};
    reader.Get(deviceIndex);
    reader.Get(pixelModel);
    reader.Get(colorModel);
    reader.Get(width);
    reader.Get(height);
    reader.Get(outlineWidth);
    for (std::int32_t& flag : flags)
        reader.Get(flag);
    reader.Get(length);
    if (length < 0 || static_cast<std::uint32_t>(length) > size - kFixedPayloadSize)
        return false;
    std::string pathname(static_cast<std::size_t>(length), '\0');
    if (!reader.GetBytes(pathname.data(), pathname.size()))
        return false;
    m_deviceIndex = deviceIndex;
    m_pixelModel = pixelModel;
    m_colorModel = colorModel;
    m_size[0] = width;
    m_size[1] = height;
    m_outlineWidth = outlineWidth;
    m_italic = flags[0] != 0;
    m_bold = flags[1] != 0;
    m_underlined = flags[2] != 0;
    m_strikeout = flags[3] != 0;
    m_pathname = std::move(pathname);
    return true;
}

char* cuda_font_init_info_impl::SerializeAsText()
{
    tqc::KeyValueMap pairs;
    pairs.emplace(kDeviceIndexKey, std::to_string(m_deviceIndex).c_str());
    pairs.emplace(kBoldKey, Flag(m_bold));
    pairs.emplace(kColorModelKey, ColorModelName(m_colorModel).c_str());
    pairs.emplace(kHeightKey, datatypes::FormatDouble(m_size[1]).c_str());
    pairs.emplace(kItalicKey, Flag(m_italic));
    pairs.emplace(kOutlineWidthKey, datatypes::FormatDouble(m_outlineWidth).c_str());
    pairs.emplace(kPathnameKey, m_pathname.c_str());
    pairs.emplace(kPixelModelKey, PixelModelName(m_pixelModel).c_str());
    pairs.emplace(kStrikeoutKey, Flag(m_strikeout));
    pairs.emplace(kUnderlinedKey, Flag(m_underlined));
    pairs.emplace(kWidthKey, datatypes::FormatDouble(m_size[0]).c_str());
    return FormatInitInfoText(pairs);
}

bool cuda_font_init_info_impl::UnserializeFromText(const char* text)
{
    if (!text)
        return false;
    const tqc::KeyValueMap pairs = ParseInitInfoText(text);
    const auto value = [&](const char* key) { return InitInfoTextValue(pairs, key); };
    for (const char* key : {kWidthKey, kHeightKey, kOutlineWidthKey, kItalicKey, kStrikeoutKey, kUnderlinedKey,
                            kBoldKey, kPathnameKey, kPixelModelKey, kColorModelKey})
        if (!value(key))
            return false;
    const char* deviceIndex = value(kDeviceIndexKey);
    if (!deviceIndex || !datatypes::ParseInt32(deviceIndex, m_deviceIndex))
        return false;
    // Each field is stored as soon as it is read; the first that does not
    // read ends the parse.
    if (!datatypes::ParseDouble(value(kWidthKey), m_size[0]) || !datatypes::ParseDouble(value(kHeightKey), m_size[1]) ||
        !datatypes::ParseDouble(value(kOutlineWidthKey), m_outlineWidth))
        return false;
    if (!ParseFlag(value(kItalicKey), m_italic) || !ParseFlag(value(kBoldKey), m_bold) ||
        !ParseFlag(value(kUnderlinedKey), m_underlined) || !ParseFlag(value(kStrikeoutKey), m_strikeout))
        return false;
    m_pathname = value(kPathnameKey);
    m_pixelModel = PixelModelFromName(value(kPixelModelKey));
    m_colorModel = ColorModelFromName(value(kColorModelKey));
    return true;
}

void cuda_font_init_info_impl::CopyFrom(ISerialize* other)
{
    const auto* source = dynamic_cast<const ICUDAFontBitmapInitInfo*>(other);
    const auto* properties = dynamic_cast<const ICUDAProperties*>(other);
    if (!source || !properties || source == this)
        return;
    m_deviceIndex = properties->GetDeviceIndex();
    m_pixelModel = source->GetPixelModel();
    m_colorModel = source->GetColorModel();
    m_pathname = source->GetFontPathname();
    SetFontSize(source->GetFontSize());
    m_outlineWidth = source->GetOutlineWidth();
    m_italic = source->GetItalic();
    m_bold = source->GetBold();
    m_underlined = source->GetUnderlined();
    m_strikeout = source->GetStrikeout();
}

bool cuda_font_init_info_impl::IsCompatible(const ISerialize* other) const
{
    const auto* info = dynamic_cast<const ICUDAFontBitmapInitInfo*>(other);
    return info && info->GetFontSize()[0] == m_size[0] && info->GetFontSize()[1] == m_size[1] &&
           info->GetOutlineWidth() == m_outlineWidth && info->GetItalic() == m_italic &&
           info->GetBold() == m_bold && info->GetUnderlined() == m_underlined &&
           info->GetStrikeout() == m_strikeout && m_pathname == info->GetFontPathname() &&
           info->GetColorModel() == m_colorModel && info->GetPixelModel() == m_pixelModel;
}

}  // namespace Qev
