#include "catalogs/base_datatypes/image/image_init_info.h"

#include <string.h>

#include <charconv>
#include <string>

#include "common/text/text_conversions.h"
#include "kernel/datatypes/binary_form.h"
#include "sdk/color_models.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr std::uint32_t kPayloadSize = 28;
constexpr std::uint32_t kPayloadWithoutClear = 24;

constexpr char kAssign = '=';
constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

// The init info's own names of the pixel models (the float model is "Float").
constexpr const char* kPixelModelTexts[] = {"8_unsigned", "16_unsigned", "16_signed", "Float"};

const char* PixelModelText(std::int32_t model)
{
    return model >= PIXEL_MODEL_8U && model <= PIXEL_MODEL_32F ? kPixelModelTexts[model] : kPixelModelTexts[0];
}

std::int32_t PixelModelFromText(const std::string& text)
{
    std::string upper;
    for (const char c : text)
        upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (std::int32_t model = PIXEL_MODEL_8U; model <= PIXEL_MODEL_32F; ++model) {
        std::string name = kPixelModelTexts[model];
        for (char& c : name)
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper == name)
            return model;
    }
    return PIXEL_MODEL_8U;
}

std::string ColorModelText(std::int32_t model)
{
    return model >= COLOR_MODEL_BW && model < COLOR_MODEL_NONE ? ColorModelName(model) : "Unknown";
}

// A whole decimal integer with an optional sign that fits 32 bits.
bool ParseDecimal(const std::string& text, std::int32_t& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && ++first != last && *first == '-')
        return false;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

}  // namespace

SERIALIZATION_BUFFER* CImageInitInfoImpl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kPayloadSize);
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(m_colorModel);
    writer.Put(m_width);
    writer.Put(m_height);
    writer.Put(m_pixelModel);
    writer.Put(m_stepSize);
    writer.Put(std::int32_t{IsColorModelAlphaLast(m_colorModel) ? 1 : 0});
    writer.Put(std::int32_t{m_clear ? 1 : 0});
    return buffer;
}

bool CImageInitInfoImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    const std::uint32_t size = datatypes::PayloadSize(buffer);
    if (size != kPayloadSize && size != kPayloadWithoutClear)
        return false;
    datatypes::PayloadReader reader(buffer);
    std::int32_t colorModel = 0, width = 0, height = 0, pixelModel = 0, stepSize = 0, hasAlpha = 0, clear = 1;
    reader.Get(colorModel);
    reader.Get(width);
    reader.Get(height);
    reader.Get(pixelModel);
    reader.Get(stepSize);
    reader.Get(hasAlpha);
    if (size == kPayloadSize)
        reader.Get(clear);
    if (width <= 0 || height <= 0)
        return false;
    m_colorModel = hasAlpha != 0 ? GetColorModelWithAlpha(colorModel) : colorModel;
    m_pixelModel = pixelModel;
    m_width = width;
    m_height = height;
    m_stepSize = stepSize;
    m_clear = clear != 0;
    return true;
}

char* CImageInitInfoImpl::SerializeAsText()
{
    tqc::KeyValueMap pairs;
    pairs.emplace("clear", m_clear ? "1" : "0");
    pairs.emplace("color_model", ColorModelText(m_colorModel).c_str());
    pairs.emplace("height", std::to_string(m_height).c_str());
    pairs.emplace("pixel_model", PixelModelText(m_pixelModel));
    pairs.emplace("step_size", std::to_string(m_stepSize).c_str());
    pairs.emplace("width", std::to_string(m_width).c_str());
    // Freed with the C heap (FreeSerializeText).
    return ::strdup(tqc::FormatKeyValueText(pairs, kAssign, kSeparator, kEscape));
}

bool CImageInitInfoImpl::UnserializeFromText(const char* text)
{
    const tqc::KeyValueMap pairs = tqc::ParseKeyValueText(text, kAssign, kSeparator, kEscape);
    const auto value = [&](const char* key) -> const char* {
        const auto found = pairs.find(key);
        return found == pairs.end() ? nullptr : found->second.GetString();
    };
    const char* colorModel = value("color_model");
    const char* width = value("width");
    const char* height = value("height");
    const char* pixelModel = value("pixel_model");
    if (!colorModel || !width || !height || !pixelModel)
        return false;
    std::int32_t newWidth = 0, newHeight = 0;
    if (!ParseDecimal(width, newWidth) || !ParseDecimal(height, newHeight))
        return false;
    std::int32_t newColorModel = ColorModelFromName(colorModel);
    std::int32_t newStepSize = 0;
    if (const char* step = value("step_size"); !step || !ParseDecimal(step, newStepSize))
        newStepSize = 0;
    const char* hasAlpha = value("has_alpha");
    if (hasAlpha && std::string(hasAlpha) == "1")
        newColorModel = GetColorModelWithAlpha(newColorModel);
    const char* clear = value("clear");
    if (newWidth <= 0 || newHeight <= 0)
        return false;
    m_colorModel = newColorModel;
    m_pixelModel = PixelModelFromText(pixelModel);
    m_width = newWidth;
    m_height = newHeight;
    m_stepSize = newStepSize;
    m_clear = clear && std::string(clear) == "1";
    return true;
}

bool CImageInitInfoImpl::IsEqual(ISerialize* other)
{
    const auto* image = dynamic_cast<IImageInitInfo*>(other);
    return image && image->GetColorModel() == m_colorModel && image->GetPixelModel() == m_pixelModel &&
           image->GetWidth() == m_width && image->GetHeight() == m_height;
}

void CImageInitInfoImpl::AssignFields(const IBaseImageInitInfo& other)
{
    m_colorModel = other.GetColorModel();
    m_pixelModel = other.GetPixelModel();
    m_width = other.GetWidth();
    m_height = other.GetHeight();
    m_stepSize = other.GetStepSize();
    m_clear = other.GetClear();
}

}  // namespace Qev
