#include "catalogs/cuda/cuda_image_init_info.h"

#include <string>

#include "catalogs/cuda/format_names.h"
#include "common/text/text_conversions.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/number_texts.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr std::uint32_t kPayloadSize = 24;

constexpr const char* kColorModelKey = "color_model";
constexpr const char* kDeviceIndexKey = "cuda_device_index";
constexpr const char* kHeightKey = "height";
constexpr const char* kPitchKey = "pitch";
constexpr const char* kPixelModelKey = "pixel_model";
constexpr const char* kWidthKey = "width";

}  // namespace

SERIALIZATION_BUFFER* cuda_image_init_info_impl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kPayloadSize);
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(m_deviceIndex);
    writer.Put(m_colorModel);
    writer.Put(m_width);
    writer.Put(m_height);
    writer.Put(m_pixelModel);
    writer.Put(m_pitch);
    return buffer;
}

bool cuda_image_init_info_impl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    // A shorter block (a truncated file) holds no init info: nothing is read.
    if (datatypes::PayloadSize(buffer) < kPayloadSize)
        return false;
    datatypes::PayloadReader reader(buffer);
    std::int32_t deviceIndex = 0, colorModel = 0, width = 0, height = 0, pixelModel = 0, pitch = 0;
    reader.Get(deviceIndex);
    reader.Get(colorModel);
    reader.Get(width);
    reader.Get(height);
    reader.Get(pixelModel);
    reader.Get(pitch);
    m_deviceIndex = deviceIndex;
    if (width <= 0 || height <= 0)
        return false;
    m_colorModel = colorModel;
    m_width = width;
    m_height = height;
    m_pixelModel = pixelModel;
    m_pitch = pitch;
    return true;
}

char* cuda_image_init_info_impl::SerializeAsText()
{
    tqc::KeyValueMap pairs;
    pairs.emplace(kColorModelKey, ColorModelName(m_colorModel).c_str());
    pairs.emplace(kDeviceIndexKey, std::to_string(m_deviceIndex).c_str());
    pairs.emplace(kHeightKey, std::to_string(m_height).c_str());
    pairs.emplace(kPitchKey, std::to_string(m_pitch).c_str());
    pairs.emplace(kPixelModelKey, PixelModelName(m_pixelModel).c_str());
    pairs.emplace(kWidthKey, std::to_string(m_width).c_str());
    return FormatInitInfoText(pairs);
}

bool cuda_image_init_info_impl::UnserializeFromText(const char* text)
{
    if (!text)
        return false;
    const tqc::KeyValueMap pairs = ParseInitInfoText(text);
    const auto value = [&](const char* key) { return InitInfoTextValue(pairs, key); };
    const char* colorModel = value(kColorModelKey);
    const char* width = value(kWidthKey);
    const char* height = value(kHeightKey);
    const char* pixelModel = value(kPixelModelKey);
    if (!colorModel || !width || !height || !pixelModel)
        return false;
    const char* deviceIndex = value(kDeviceIndexKey);
    std::int32_t newDeviceIndex = 0;
    if (!deviceIndex || !datatypes::ParseInt32(deviceIndex, newDeviceIndex))
        return false;
    m_deviceIndex = newDeviceIndex;
    const std::int32_t newColorModel = ColorModelFromName(colorModel);
    const std::int32_t newPixelModel = PixelModelFromName(pixelModel);
    std::int32_t newWidth = 0, newHeight = 0;
    if (!datatypes::ParseInt32(width, newWidth) || !datatypes::ParseInt32(height, newHeight))
        return false;
    std::int32_t newPitch = 0;
    if (const char* pitch = value(kPitchKey); !pitch || !datatypes::ParseInt32(pitch, newPitch))
        newPitch = 0;
    if (newWidth <= 0 || newHeight <= 0)
        return false;
    m_colorModel = newColorModel;
    m_pixelModel = newPixelModel;
    m_width = newWidth;
    m_height = newHeight;
    m_pitch = newPitch;
    return true;
}

void cuda_image_init_info_impl::CopyFrom(ISerialize* other)
{
    const auto* source = dynamic_cast<const ICUDAImageInitInfo*>(other);
    const auto* properties = dynamic_cast<const ICUDAProperties*>(other);
    if (!source || !properties || source == this)
        return;
    m_deviceIndex = properties->GetDeviceIndex();
    m_colorModel = source->GetColorModel();
    m_pixelModel = source->GetPixelModel();
    m_width = source->GetWidth();
    m_height = source->GetHeight();
    m_externalMemory = reinterpret_cast<std::uintptr_t>(source->GetExternalMemory());
    m_externalPitch = source->GetPairSecond();
    m_pitch = source->GetStepSize();
}

bool cuda_image_init_info_impl::IsCompatible(const ISerialize* other) const
{
    const auto* info = dynamic_cast<const ICUDAImageInitInfo*>(other);
    const auto* properties = dynamic_cast<const ICUDAProperties*>(other);
    return info && properties && properties->GetDeviceIndex() == m_deviceIndex &&
           info->GetColorModel() == m_colorModel && info->GetPixelModel() == m_pixelModel &&
           info->GetWidth() == m_width && info->GetHeight() == m_height;
}

}  // namespace Qev
