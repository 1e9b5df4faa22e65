#include "catalogs/3d/blocks/image_texture.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "qev/IImageInitInfo.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/color_models.h"
#include "sdk/shared_parameters.h"

namespace Qev {

bool C3DImageTextureGenerator::BindImageInput(IInputPinSignature* pin)
{
    m_input.Bind(pin);
    auto* image = m_input.Get<IImage>();
    m_connected = image != nullptr;
    m_alpha = false;
    m_conversion = counted<IImage>();
    if (!m_connected)
        return true;
    const std::int32_t model = image->GetColorModel();
    if (model == COLOR_MODEL_I420 || model == COLOR_MODEL_YV12 || model == COLOR_MODEL_HSV) {
        NotifyError(kUnsupportedColorSpace, ColorModelName(model).c_str());
        return false;
    }
    m_alpha = model == COLOR_MODEL_BGRA || model == COLOR_MODEL_RGBA || model == COLOR_MODEL_YUVA ||
              model == COLOR_MODEL_HSVA;
    const bool direct = image->GetPixelModel() == PIXEL_MODEL_8U &&
                        (model == COLOR_MODEL_RGB || model == COLOR_MODEL_BGR || model == COLOR_MODEL_BGRA ||
                         model == COLOR_MODEL_RGBA);
    if (!direct) {
        counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
        info->SetColorModel(m_alpha ? COLOR_MODEL_RGBA : COLOR_MODEL_RGB);
        info->SetPixelModel(PIXEL_MODEL_8U);
        info->SetWidth(image->GetWidth());
        info->SetHeight(image->GetHeight());
        m_conversion = NewDatatype<IImage>("base", "image");
        m_conversion->Init(info.get());
    }
    return true;
}

bool C3DImageTextureGenerator::CopyInputImage(STextureInfo& record)
{
    IImage* input = m_input.Get<IImage>();
    if (!input)
        return false;
    IImage* source = input;
    if (m_conversion) {
        m_conversion->Convert(source, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
        source = m_conversion.get();
    }
    ROI_2D_INT roi{};
    source->GetRoi(&roi);
    if (roi.width <= 0 || roi.height <= 0)
        return false;
    const std::int32_t channels = m_alpha ? 4 : 3;
    const std::int32_t order = ChannelOrderOf(source->GetColorModel()).blueFirst ? kTexturePixelsBGR : kTexturePixelsRGB;
    record.SetImage(roi.width, roi.height, m_alpha, order);
    const auto* rows = static_cast<const std::uint8_t*>(source->GetRoiData());
    const std::int32_t sourceChannels = source->GetChannelCount();
    for (std::int32_t y = 0; y < roi.height; ++y) {
        const std::uint8_t* from = rows + std::ptrdiff_t(y) * source->GetStep();
        std::uint8_t* to = record.pixels + std::ptrdiff_t(y) * roi.width * channels;
        if (sourceChannels == channels) {
            std::memcpy(to, from, std::size_t(roi.width) * std::size_t(channels));
        } else {
            for (std::int32_t x = 0; x < roi.width; ++x)
                for (std::int32_t c = 0; c < channels; ++c)
                    to[x * channels + c] = c < sourceChannels ? from[x * sourceChannels + c] : 255;
        }
    }
    return true;
}

void C3DImageTextureGenerator::ReleaseImageInput()
{
    m_input.Release();
    m_conversion = counted<IImage>();
    m_connected = m_alpha = false;
}

std::string C3DImageTextureGenerator::TrimmedFileName(const char* id)
{
    IString* parameter = GetParameterDatatype<IString>(id);
    std::string name = parameter->GetValue() ? parameter->GetValue() : "";
    const std::size_t before = name.size();
    while (name.size() > 1 && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    if (name.size() != before) {
        parameter->SetValue(name.c_str());
        NotifyParameterValueChanged(id, parameter);
    }
    return name;
}

bool C3DImageTextureGenerator::RegularFile(const char* path)
{
    struct stat status {};
    return path && *path && ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace Qev
