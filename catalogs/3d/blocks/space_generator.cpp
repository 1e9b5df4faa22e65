#include "catalogs/3d/blocks/space_generator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "qev/IImageInitInfo.h"
#include "sdk/combo_parameters.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr const char* kEnableImage = "EnableImage";
constexpr const char* kAxisScale = "AxisScale";
constexpr const char* kFlips[3] = {"AxisFlipX", "AxisFlipY", "AxisFlipZ"};
constexpr const char* kFlipNames[3] = {"Flip X", "Flip Y", "Flip Z"};
constexpr const char* kFlipDescriptions[3] = {"flip x axis", "Flip y axis", "Flip z axis"};
constexpr const char* kBgColor = "BgColor";
constexpr const char* kBgBitmap = "BgBitmap";
constexpr const char* kBgFlip = "BgFlip";
constexpr const char* kBgLight = "BgLight";
constexpr const char* kInput = "InputBgImage";
constexpr const char* kOutput = "OutputSpace";

bool RegularFile(const char* path)
{
    struct stat status {};
    return path && *path && ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// A packed colour of a kernel colour, each component x 255 truncated, the
// top byte 0.
PackedColor Packed(const IRGBColor* color)
{
    const RGB_COLOR_VALUE* v = color->GetValue();
    const auto byte = [](double c) {
        const double scaled = c * 255;
        return scaled <= 0 || !(scaled == scaled) ? std::uint8_t(0) : scaled >= 255 ? std::uint8_t(255)
                                                                                    : std::uint8_t(scaled);
    };
    return PackColor(byte(v->red), byte(v->green), byte(v->blue), 0);
}

}  // namespace

void CSpaceGenerator::InitSignature()
{
    RegisterBoolParameter(pin_info(kEnableImage)
                              .name("Enable input image")
                              .description("If this parameter is set to true an input of type image is added to the "
                                           "block. It represents a dynamic texture to be used as a background image")
                              .run_time(false),
                          m_compatibility);
    DeclareImageInput(m_compatibility);
    RegisterPointParameter(kAxisScale, "Axis scale",
                           "A value less than 1.0 shrink the object ; A value grather than 1.0 enlarge the object ; A "
                           "value equal to 1.0 leave unchanged the object ;",
                           1, 1, 1);
    for (int i = 0; i < 3; ++i)
        RegisterBoolParameter(pin_info(kFlips[i]).name(kFlipNames[i]).description(kFlipDescriptions[i]), false);
    RegisterColorParameter(kBgColor, "background color", "background color", 1, 1, 1);
    pin_info bitmap(kBgBitmap);
    bitmap.name("background texture").description("Image used as static background");
    bitmap.filename(true).filter("Bitmap 24bit (*.BMP)|*.BMP||");
    RegisterStringParameter(bitmap, "");
    RegisterIntParameter(ComboParameterInfo(kBgFlip, "Flip texture", "Flip texture over X, Y or both axis",
                                            {"none", "vertical (X axis)", "horizontal (Y axis)",
                                             "vertical & horizontal (both axis)"}),
                         0);
    RegisterBoolParameter(pin_info(kBgLight).name("Background light")
                              .description("Enable or disable light effect on background texture"),
                          true);
    RegisterOutput(pin_info(kOutput).name("Space").description("Tridimensional space identifier")
                       .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kSpaceClassID));
}

void CSpaceGenerator::CheckSignature()
{
    // A stored signature without EnableImage fails here with the flag set:
    // the signature declared afresh then has the image input.
    m_compatibility = true;
    GetParameterDatatype<IBool>(kEnableImage);
    m_compatibility = false;
    GetParameterDatatype<IPoint3DDouble>(kAxisScale);
    for (const char* id : kFlips)
        GetParameterDatatype<IBool>(id);
    GetParameterDatatype<IRGBColor>(kBgColor);
    IString* bitmap = GetParameterDatatype<IString>(kBgBitmap);
    GetParameterDatatype<IInt>(kBgFlip);
    GetParameterDatatype<IBool>(kBgLight);
    if (!RegularFile(bitmap->GetValue()))
        bitmap->SetValue("");
    Signature().GetOutputs()->GetItem(kOutput);
    if (GetParameterDatatype<IBool>(kEnableImage)->GetValue())
        Signature().GetInputs()->GetItem(kInput);
}

void CSpaceGenerator::DeclareImageInput(bool enabled)
{
    if (enabled) {
        RegisterInput(pin_info(kInput).name("image").description("image used as background texture").image_type()
                          .required(false));
        SetActivatingInput(kInput, true);
    } else if (Signature().GetInputs()->Contains(kInput)) {
        SetActivatingInput(kInput, false);
        RemoveInput(kInput);
    }
}

void CSpaceGenerator::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kEnableImage) {
            if (IsRunning())
                return;
            DeclareImageInput(GetParameterDatatype<IBool>(kEnableImage)->GetValue());
            FireSignatureChanged();
            return;
        }
        if (id == kBgBitmap) {
            IString* bitmap = GetParameterDatatype<IString>(kBgBitmap);
            std::string name = bitmap->GetValue() ? bitmap->GetValue() : "";
            const std::size_t before = name.size();
            while (name.size() > 1 && (name.back() == '\n' || name.back() == '\r'))
                name.pop_back();
            if (name.size() != before) {
                bitmap->SetValue(name.c_str());
                NotifyParameterValueChanged(kBgBitmap, bitmap);
            }
            m_inputTexture = name.empty();
            if (m_inputTexture)
                m_refresh = true;
            RequestActivation();
            return;
        }
        for (const char* watched : {kAxisScale, kFlips[0], kFlips[1], kFlips[2], kBgColor, kBgFlip, kBgLight})
            if (id == watched) {
                RequestActivation();
                return;
            }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CSpaceGenerator::OnInit()
{
    try {
        IInputPinSignature* pin =
            Signature().GetInputs()->Contains(kInput) ? Signature().GetInputs()->GetItem(kInput) : nullptr;
        m_input.Bind(pin);
        auto* image = m_input.Get<IImage>();
        m_connected = image != nullptr;
        m_conversion = counted<IImage>();
        if (m_connected) {
            const std::int32_t model = image->GetColorModel();
            m_alpha = model == COLOR_MODEL_BGRA || model == COLOR_MODEL_RGBA || model == COLOR_MODEL_YUVA ||
                      model == COLOR_MODEL_HSVA;
            if (model == COLOR_MODEL_I420 || model == COLOR_MODEL_YV12 || model == COLOR_MODEL_HSV) {
                NotifyError(kUnsupportedColorSpace, ColorModelName(model).c_str());
                return false;
            }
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
        }
        m_output = GetOutputDatatype<ISpace3D>(kOutput);
        // The first activation takes what the input holds then.
        m_refresh = m_connected;
        const char* bitmap = GetParameterDatatype<IString>(kBgBitmap)->GetValue();
        m_inputTexture = !bitmap || !*bitmap;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CSpaceGenerator::CopyInputImage(STextureInfo& record)
{
    IImage* input = m_input.Get<IImage>();
    if (!input)
        return;
    IImage* source = input;
    if (m_conversion) {
        m_conversion->Convert(source, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
        source = m_conversion.get();
    }
    ROI_2D_INT roi{};
    source->GetRoi(&roi);
    if (roi.width <= 0 || roi.height <= 0)
        return;
    const std::int32_t channels = m_alpha ? 4 : 3;
    const std::int32_t order = source->GetColorModel() == COLOR_MODEL_BGR ? kTexturePixelsBGR : kTexturePixelsRGB;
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
    // The input's time: a converted copy has none of its own.
    record.SetTime(std::max<TIME>(0, input->GetCreationTime()));
}

bool CSpaceGenerator::OnExecute()
{
    try {
        ISpace3D& space = *m_output;
        space.Clear();
        const auto* scale = GetParameterDatatype<IPoint3DDouble>(kAxisScale);
        space.SetAxisScale(float(scale->GetX()), float(scale->GetY()), float(scale->GetZ()));
        space.SetAxisFlip(GetParameterDatatype<IBool>(kFlips[0])->GetValue(),
                          GetParameterDatatype<IBool>(kFlips[1])->GetValue(),
                          GetParameterDatatype<IBool>(kFlips[2])->GetValue());
        space.SetBackgroundColor(Packed(GetParameterDatatype<IRGBColor>(kBgColor)));
        STextureInfo record;
        record.SetFileName(GetParameterDatatype<IString>(kBgBitmap)->GetValue());
        const bool fresh = m_input.Fresh();
        if (m_connected && m_inputTexture && (m_refresh || fresh)) {
            CopyInputImage(record);
            m_refresh = false;
        }
        const std::int32_t flip = GetParameterDatatype<IInt>(kBgFlip)->GetValue();
        record.SetFlip((flip & 1) != 0, (flip & 2) != 0);
        space.SetBackgroundLight(GetParameterDatatype<IBool>(kBgLight)->GetValue());
        space.SetBackground(&record);
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CSpaceGenerator::OnDone()
{
    m_input.Release();
    m_output = nullptr;
    m_conversion = counted<IImage>();
    m_connected = m_alpha = m_refresh = m_inputTexture = false;
}

}  // namespace Qev
