#include "catalogs/imaging/generators/image_generator.h"

#include <cstdlib>

#include "sdk/image_format_texts.h"
#include "catalogs/imaging/imaging_routines.h"
#include "qev/IBlockSchedulingInfo.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

// The module's texts of the block's pins.
enum : int {
    IDS_PIXEL_MODEL_DESCRIPTION = 154,
    IDS_SEED_DESCRIPTION = 170,
    IDS_UNIFORM_MIN = 171,
    IDS_UNIFORM_MIN_DESCRIPTION = 172,
    IDS_UNIFORM_MAX = 173,
    IDS_UNIFORM_MAX_DESCRIPTION = 174,
    IDS_GAUSS_MEAN = 175,
    IDS_GAUSS_MEAN_DESCRIPTION = 176,
    IDS_GAUSS_DEVIATION = 177,
    IDS_GAUSS_DEVIATION_DESCRIPTION = 178,
    IDS_RAMP_OFFSET = 179,
    IDS_RAMP_OFFSET_DESCRIPTION = 180,
    IDS_RAMP_SLOPE = 181,
    IDS_RAMP_SLOPE_DESCRIPTION = 182,
    IDS_SOURCE_TYPE = 183,
    IDS_SOURCE_CONSTANT = 185,  // then the other five sources
    IDS_SEED = 191,
    IDS_CONTINUOUS = 192,
    IDS_CONTINUOUS_DESCRIPTION = 193,
    IDS_COLOR = 194,
    IDS_COLOR_DESCRIPTION = 195,
    IDS_ALPHA = 196,
    IDS_ALPHA_DESCRIPTION = 197,
    IDS_OUTPUT = 198,
    IDS_OUTPUT_DESCRIPTION = 199,
};

constexpr const char* kSourceTypeDescription =
    "Specifies the type of image generated. May assume one of following values:\r\nConstant (all pixels have the same "
    "color)\r\nColor Bars (vertical bar of colors)\r\nRandom values with uniform distribution (pixels have random "
    "values)\r\nRandom values with Gaussian distribution (pixels have random values)\r\nJaehne (Jaehne\u2019s test "
    "image)\r\nRamp (gradient of color intensity starting on the upper left corner)\r\n";
constexpr const char* kAxisDescription =
    "Specifies the direction of the image intensity ramp. May be the horizontal axis, the vertical axis, or "
    "both.\r\nThis parameter is used only in 'Ramp' source type.";
constexpr const char* kSizeWarning = "Both width and height of the image must be greather than zero.";

// The bars from left to right: red, green, blue.
constexpr double kBarColors[CImageGenerator::kColorBarCount][3] = {
    {1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0},
};

pin_info Texts(const char* id, int nameID, int descriptionID)
{
    pin_info info(id);
    info.name(nameID).description(descriptionID);
    return info;
}

}  // namespace

CImageGenerator::CImageGenerator(const OBJECT_CREATIONCTX* context)
    : CImagingBlock(context), m_random(static_cast<std::uint32_t>(std::rand()))
{
    ActivateOn({});
    GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
}

void CImageGenerator::InitSignature()
{
    RegisterOutput("output_video_stream", IDS_OUTPUT, IDS_OUTPUT_DESCRIPTION, "base", "image");
    RegisterParameter(MakeSize2DIntParameterInfo("size", "Size", kImageSizeDescription));
    m_size = GetParameterDatatype<ISize2DInt>("size");
    m_size->SetValue(kDefaultWidth, kDefaultHeight);
    m_pixelModel = RegisterIntParameter(
        MakePixelModelParameterInfo("pixel_model", "Pixel model", LoadResourceString(IDS_PIXEL_MODEL_DESCRIPTION)),
        kDefaultPixelModel);
    m_colorModel = RegisterIntParameter(
        MakeColorModelParameterInfo("color_model", "Color model", kImageColorModelDescription), kDefaultColorModel);
    m_continuous = RegisterBoolParameter(Texts("continuous", IDS_CONTINUOUS, IDS_CONTINUOUS_DESCRIPTION), false);
    OnChangedParameter("continuous");
    RegisterParameter(Texts("constant_color", IDS_COLOR, IDS_COLOR_DESCRIPTION).rgbcolor_type());
    m_constantColor = GetParameterDatatype<IRGBColor>("constant_color");
    m_constantAlpha = RegisterDoubleParameter(Texts("constant_alpha", IDS_ALPHA, IDS_ALPHA_DESCRIPTION), kDefaultAlpha);

    pin_info source("source_type");
    source.name(IDS_SOURCE_TYPE).description(kSourceTypeDescription);
    combo_layout& sources = source.combo(kSourceCount, true, true);
    for (std::int32_t value = 0; value < kSourceCount; ++value)
        sources.item(value, IDS_SOURCE_CONSTANT + value);
    m_sourceType = RegisterIntParameter(source, kConstant);

    m_seed = RegisterIntParameter(Texts("seed", IDS_SEED, IDS_SEED_DESCRIPTION).run_time(false),
                                  static_cast<std::int32_t>(m_random));
    m_uniformMin = RegisterDoubleParameter(Texts("unif_min", IDS_UNIFORM_MIN, IDS_UNIFORM_MIN_DESCRIPTION),
                                           kDefaultUniformMin);
    m_uniformMax = RegisterDoubleParameter(Texts("unif_max", IDS_UNIFORM_MAX, IDS_UNIFORM_MAX_DESCRIPTION),
                                           kDefaultUniformMax);
    m_gaussMean =
        RegisterDoubleParameter(Texts("gauss_mean", IDS_GAUSS_MEAN, IDS_GAUSS_MEAN_DESCRIPTION), kDefaultGaussMean);
    m_gaussDeviation = RegisterDoubleParameter(
        Texts("gauss_stddev", IDS_GAUSS_DEVIATION, IDS_GAUSS_DEVIATION_DESCRIPTION), kDefaultGaussDeviation);
    m_axis = RegisterIntParameter(MakeAxisParameterInfo("axis").description(kAxisDescription), kDefaultAxis);
    m_rampOffset = RegisterDoubleParameter(Texts("ramp_offset", IDS_RAMP_OFFSET, IDS_RAMP_OFFSET_DESCRIPTION), 0.0);
    m_rampSlope = RegisterDoubleParameter(Texts("ramp_slope", IDS_RAMP_SLOPE, IDS_RAMP_SLOPE_DESCRIPTION), 0.0);
}

void CImageGenerator::DoneSignature()
{
    m_size = nullptr;
    m_constantColor = nullptr;
    m_sourceType = m_pixelModel = m_colorModel = m_seed = m_axis = nullptr;
    m_continuous = nullptr;
    m_constantAlpha = m_uniformMin = m_uniformMax = m_gaussMean = m_gaussDeviation = nullptr;
    m_rampOffset = m_rampSlope = nullptr;
}

void CImageGenerator::CheckSignature()
{
    m_colorModel = GetParameterDatatype<IInt>("color_model");
    if (IBool* hasAlpha = FindParameterDatatype<IBool>("has_alpha")) {
        if (hasAlpha->GetValue())
            m_colorModel->SetValue(GetColorModelWithAlpha(m_colorModel->GetValue()));
        throw CLogicExceptionImpl();
    }
    GetOutputSignature("output_video_stream");
    FetchParameters();
}

void CImageGenerator::FetchParameters()
{
    m_continuous = GetParameterDatatype<IBool>("continuous");
    OnChangedParameter("continuous");
    m_constantColor = GetParameterDatatype<IRGBColor>("constant_color");
    m_sourceType = GetParameterDatatype<IInt>("source_type");
    m_size = GetParameterDatatype<ISize2DInt>("size");
    m_constantAlpha = GetParameterDatatype<IDouble>("constant_alpha");
    m_pixelModel = GetParameterDatatype<IInt>("pixel_model");
    m_seed = GetParameterDatatype<IInt>("seed");
    m_gaussMean = GetParameterDatatype<IDouble>("gauss_mean");
    m_gaussDeviation = GetParameterDatatype<IDouble>("gauss_stddev");
    m_uniformMax = GetParameterDatatype<IDouble>("unif_max");
    m_uniformMin = GetParameterDatatype<IDouble>("unif_min");
    m_axis = GetParameterDatatype<IInt>("axis");
    m_rampOffset = GetParameterDatatype<IDouble>("ramp_offset");
    m_rampSlope = GetParameterDatatype<IDouble>("ramp_slope");
}

bool CImageGenerator::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id != "size")
        return true;
    const ISize2DInt* size = interface_cast<ISize2DInt>(value);
    if (size->GetWidth() < 1 || size->GetHeight() < 1) {
        NotifyWarning("%s", kSizeWarning);
        return false;
    }
    return true;
}

void CImageGenerator::OnChangedParameter(const std::string& id)
{
    if (id != "continuous" || !m_continuous)
        return;
    IEventBasedActivationInfo* events = GetSchedulingInfo()->GetEventBasedActivationInfo();
    if (m_continuous->GetValue())
        events->AddKernelEvent("kernel", "clock-tick");
    else
        events->RemoveKernelEvent("kernel", "clock-tick");
}

bool CImageGenerator::OnInit()
{
    try {
        m_output = GetOutputDatatype<IImage>("output_video_stream");
        const counted<IImageInitInfo> info = CreateImageInitInfo(GetKernelServices());
        info->SetWidth(m_size->GetWidth());
        info->SetHeight(m_size->GetHeight());
        info->SetPixelModel(m_pixelModel->GetValue());
        info->SetColorModel(m_colorModel->GetValue());
        // The output of an earlier run is initialised afresh.
        m_output->Done();
        m_output->Init(info.get());
        m_outputPin = interface_cast<IOutputPin>(GetOutputSignature("output_video_stream")->GetPin());
        m_fullImage = {0, 0, m_size->GetWidth(), m_size->GetHeight()};
        m_random = static_cast<std::uint32_t>(m_seed->GetValue());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CImageGenerator::DrawColorBars(IImage& image)
{
    const std::int32_t width = m_fullImage.width / kColorBarCount;
    const double alpha = m_constantAlpha->GetValue();
    for (std::int32_t k = 0; k < kColorBarCount; ++k) {
        image.SetRoi({k * width, 0, width, m_fullImage.height});
        image.Fill(kBarColors[k][0], kBarColors[k][1], kBarColors[k][2], alpha);
    }
    image.SetRoi(m_fullImage);
}

bool CImageGenerator::OnExecute()
{
    if (!m_outputPin || !m_outputPin->IsLinked())
        return true;
    try {
        IImage& image = *m_output;
        image.SetRoi(m_fullImage);
        switch (m_sourceType->GetValue()) {
        case kConstant: {
            const RGB_COLOR_VALUE* color = m_constantColor->GetValue();
            image.Fill(color->red, color->green, color->blue, m_constantAlpha->GetValue());
            break;
        }
        case kColorBars: DrawColorBars(image); break;
        case kUniform: image.AddNoiseUniform(m_uniformMin->GetValue(), m_uniformMax->GetValue(), &m_random); break;
        case kGauss: image.AddNoiseGauss(m_gaussMean->GetValue(), m_gaussDeviation->GetValue(), &m_random); break;
        case kJaehne: image.DrawJaehne(); break;
        case kRamp: image.DrawRamp(m_rampOffset->GetValue(), m_rampSlope->GetValue(), m_axis->GetValue()); break;
        default: break;
        }
        image.SetCreationTime(Now());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

}  // namespace Qev
