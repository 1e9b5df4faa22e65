#include "catalogs/base/display/matrix_to_image.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "catalogs/base/base_messages.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "InputMatrix";
constexpr const char* kOutput = "OutputImage";
constexpr const char* kWidth = "Width";
constexpr const char* kHeight = "Height";
constexpr const char* kColorModel = "color_model";
constexpr const char* kPixelModel = "pixel_model";
constexpr const char* kInterpolation = "Interpolation";
constexpr const char* kScale = "Scale";
constexpr const char* kMin = "Min";
constexpr const char* kMax = "Max";
constexpr const char* kMode = "Mode";
constexpr const char* kConstants[] = {"H", "S", "V", "A"};

constexpr const char* kAllocationFailed = "CMatrixVideoDisplay::Execute -- Could not allocate ipp image.\n";
constexpr const char* kUnexpectedMode =
    "CMatrixVideoDisplay::OnChangingParameter -- An unexpected value was obtained while changing the mapping mode.\n";
constexpr const char* kMinAboveMax =
    "CMatrixVideoDisplay::OnChangingParameter -- The provided minimum is greater than the provided maximum. The old "
    "values will be kept.\n";
constexpr const char* kMaxBelowMin =
    "CMatrixVideoDisplay::OnChangingParameter -- The provided maximum is lower than the provided minimum. The old "
    "values will be kept.\n";

constexpr const char* kColorModelItems[] = {"BW",  "RGB",  "BGR",  "YUV",  "YUYV", "UYVY", "I420", "YV12", "HSV",
                                            "RGBA", "BGRA", "YUVA", "HSVA", "ARGB", "ABGR", "AYUV", "AHSV"};
constexpr std::int32_t kColorModelOfItem[] = {
    COLOR_MODEL_BW,   COLOR_MODEL_RGB,  COLOR_MODEL_BGR,  COLOR_MODEL_YUV,  COLOR_MODEL_YUYV, COLOR_MODEL_UYVY,
    COLOR_MODEL_I420, COLOR_MODEL_YV12, COLOR_MODEL_HSV,  COLOR_MODEL_RGBA, COLOR_MODEL_BGRA, COLOR_MODEL_YUVA,
    COLOR_MODEL_HSVA, COLOR_MODEL_ARGB, COLOR_MODEL_ABGR, COLOR_MODEL_AYUV, COLOR_MODEL_AHSV};
constexpr std::int32_t kFirstAlphaItem = 9;

template <class T>
constexpr double kFullScale = 255.0;
template <>
constexpr double kFullScale<std::uint16_t> = 65025.0;
template <>
constexpr double kFullScale<std::int16_t> = 32640.0;
template <>
constexpr double kFullScale<float> = 1.0;

// A value as a sample: rounded toward zero and saturated for the integer
// samples (NaN gives 0).
template <class T>
T Sample(double value)
{
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value);
    } else {
        if (std::isnan(value))
            return 0;
        const double truncated = std::trunc(value);
        return static_cast<T>(std::clamp(truncated, double(std::numeric_limits<T>::min()),
                                         double(std::numeric_limits<T>::max())));
    }
}

int SampleSize(std::int32_t pixelModel)
{
    switch (pixelModel) {
    case PIXEL_MODEL_8U: return 1;
    case PIXEL_MODEL_16U:
    case PIXEL_MODEL_16S: return 2;
    default: return 4;
    }
}

pin_info UnitConstant(const char* id, int name, int description)
{
    pin_info constant(id);
    constant.name(name).description(description);
    constant.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    return constant;
}

}  // namespace

std::int32_t CMatrixVideoDisplay::ColorModelOfIndex(std::int32_t index)
{
    return index >= 0 && index < std::int32_t(std::size(kColorModelOfItem)) ? kColorModelOfItem[index]
                                                                             : COLOR_MODEL_NONE;
}

CMatrixVideoDisplay::CMatrixVideoDisplay(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    ActivateOn({kInput});
}

void CMatrixVideoDisplay::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name(IDS_MATRIX_INPUT)
                      .description(IDS_MATRIX_INPUT_DESCRIPTION)
                      .double_matrix_type()
                      .required(true)
                      .read_write(false));
    RegisterOutput(pin_info(kOutput).name(IDS_MATRIX_OUTPUT).description(IDS_MATRIX_OUTPUT_DESCRIPTION).image_type());
    const auto size = [](const char* id, int name, int description) {
        pin_info side(id);
        side.name(name).description(description).run_time(false);
        side.int_domain(true).lower_bound(1, true);
        side.bounds(BOUNDED_MEMORY, limits::kMaxImageSide);
        return side;
    };
    m_width = RegisterIntParameter(size(kWidth, IDS_MATRIX_WIDTH, IDS_MATRIX_WIDTH_DESCRIPTION), kDefaultWidth);
    m_height = RegisterIntParameter(size(kHeight, IDS_MATRIX_HEIGHT, IDS_MATRIX_HEIGHT_DESCRIPTION), kDefaultHeight);
    pin_info colour(kColorModel);
    colour.name(IDS_MATRIX_COLOR_MODEL).description(IDS_MATRIX_COLOR_MODEL_DESCRIPTION).run_time(false);
    colour.combo({std::begin(kColorModelItems), std::end(kColorModelItems)}, true, true);
    m_colorModel = RegisterIntParameter(colour, kDefaultColorModel);
    pin_info pixel(kPixelModel);
    pixel.name(IDS_MATRIX_PIXEL_MODEL).description(IDS_MATRIX_PIXEL_MODEL_DESCRIPTION).run_time(false);
    pixel.combo(4, true, true)
        .item(0, IDS_MATRIX_PIXEL_8U)
        .item(1, IDS_MATRIX_PIXEL_16U)
        .item(2, IDS_MATRIX_PIXEL_16S)
        .item(3, IDS_MATRIX_PIXEL_32F);
    m_pixelModel = RegisterIntParameter(pixel, kDefaultPixelModel);
    pin_info interpolation(kInterpolation);
    interpolation.name(IDS_MATRIX_MODE).description(IDS_MATRIX_MODE_DESCRIPTION);
    interpolation.combo({"Nearest neighbor", "Linear", "Cubic", "Lanczos window"}, true, true);
    m_interpolation = RegisterIntParameter(interpolation, INTERPOLATION_NEAREST);
    m_scale = RegisterBoolParameter(pin_info(kScale).name(IDS_MATRIX_SCALE).description(IDS_MATRIX_SCALE_DESCRIPTION),
                                    true);
    m_min = RegisterDoubleParameter(
        pin_info(kMin).name(IDS_MATRIX_MIN).description(IDS_MATRIX_MIN_DESCRIPTION).enabled(true), kDefaultMin);
    m_max = RegisterDoubleParameter(
        pin_info(kMax).name(IDS_MATRIX_MAX).description(IDS_MATRIX_MAX_DESCRIPTION).enabled(true), kDefaultMax);
    pin_info mode(kMode);
    mode.name(IDS_MATRIX_MODE).description(IDS_MATRIX_MODE_DESCRIPTION);
    mode.combo({"Map on H", "Map on S", "Map on V"}, true, true);
    m_mode = RegisterIntParameter(mode, kMapOnH);
    pin_info hue("H");
    hue.name(IDS_MATRIX_H).description(IDS_MATRIX_H_DESCRIPTION).enabled(false);
    hue.double_domain(true).lower_bound(0.0, true).upper_bound(360.0, false);
    m_h = RegisterDoubleParameter(hue, kDefaultHue);
    m_s = RegisterDoubleParameter(UnitConstant("S", IDS_MATRIX_S, IDS_MATRIX_S_DESCRIPTION), kDefaultConstant);
    m_v = RegisterDoubleParameter(UnitConstant("V", IDS_MATRIX_V, IDS_MATRIX_V_DESCRIPTION), kDefaultConstant);
    pin_info alpha("A");
    alpha.name("alpha").description("alpha value").enabled(true);
    alpha.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_a = RegisterDoubleParameter(alpha, kDefaultConstant);
}

void CMatrixVideoDisplay::Bind()
{
    m_width = GetParameterDatatype<IInt>(kWidth);
    m_height = GetParameterDatatype<IInt>(kHeight);
    m_colorModel = GetParameterDatatype<IInt>(kColorModel);
    m_pixelModel = GetParameterDatatype<IInt>(kPixelModel);
    m_interpolation = GetParameterDatatype<IInt>(kInterpolation);
    m_mode = GetParameterDatatype<IInt>(kMode);
    m_min = GetParameterDatatype<IDouble>(kMin);
    m_max = GetParameterDatatype<IDouble>(kMax);
    m_h = GetParameterDatatype<IDouble>("H");
    m_s = GetParameterDatatype<IDouble>("S");
    m_v = GetParameterDatatype<IDouble>("V");
    m_a = GetParameterDatatype<IDouble>("A");
    m_scale = GetParameterDatatype<IBool>(kScale);
}

void CMatrixVideoDisplay::CheckSignature()
{
    IInputPinSignature* input = GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    Bind();
    if (input->IsReadWrite())
        throw CLogicExceptionImpl("The matrix input pin is set to readwrite but the block no more requires it.");
}

void CMatrixVideoDisplay::DoneSignature()
{
    m_width = m_height = m_colorModel = m_pixelModel = m_interpolation = m_mode = nullptr;
    m_min = m_max = m_h = m_s = m_v = m_a = nullptr;
    m_scale = nullptr;
}

bool CMatrixVideoDisplay::OnChangingParameter(const std::string& id, IDatatype* value)
{
    try {
        if (id != kMin && id != kMax)
            return true;
        auto* proposed = dynamic_cast<IDouble*>(value);
        if (!proposed)
            throw CCastExceptionImpl();
        if (id == kMin && proposed->GetValue() >= m_max->GetValue()) {
            NotifyError("%s", kMinAboveMax);
            return false;
        }
        if (id == kMax && m_min->GetValue() >= proposed->GetValue()) {
            NotifyError("%s", kMaxBelowMin);
            return false;
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CMatrixVideoDisplay::EnableConstants(std::int32_t mode)
{
    auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher());
    for (std::int32_t channel = 0; channel < 4; ++channel) {
        const bool enabled = channel != mode;
        GetParameterSignature(kConstants[channel])->SetEnabled(enabled);
        if (events)
            events->FireParameterEnabled(this, kConstants[channel], enabled);
    }
}

void CMatrixVideoDisplay::OnChangedParameter(const std::string& id)
{
    try {
        if (id != kMode)
            return;
        const std::int32_t mode = m_mode->GetValue();
        if (mode < kMapOnH || mode > kMapOnV) {
            NotifyError("%s", kUnexpectedMode);
            return;
        }
        EnableConstants(mode);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CMatrixVideoDisplay::PrepareWorkingImage(std::int32_t rows, std::int32_t cols)
{
    m_working.clear();
    m_rows = m_cols = 0;
    if (rows <= 0 || cols <= 0) {
        NotifyError("CMatrixVideoDisplay -- The input matrix has no entries (%d x %d).\n", rows, cols);
        return false;
    }
    if (m_pixel < PIXEL_MODEL_8U || m_pixel > PIXEL_MODEL_32F) {
        NotifyError("%s", kAllocationFailed);
        return false;
    }
    const std::int64_t step = std::int64_t{cols} * m_channels * SampleSize(m_pixel);
    if (step * rows > std::numeric_limits<std::int32_t>::max()) {
        NotifyError("%s", kAllocationFailed);
        return false;
    }
    m_step = static_cast<std::int32_t>(step);
    m_working.assign(static_cast<std::size_t>(step * rows), 0);
    m_rows = rows;
    m_cols = cols;
    return true;
}

bool CMatrixVideoDisplay::OnInit()
{
    return Guarded(
        [&] {
            m_input = &dynamic_cast<IMatrix<double>&>(*GetInputDatatype<IDoubleMatrix>(kInput));
            const std::int32_t item = m_colorModel->GetValue();
            m_alpha = item >= kFirstAlphaItem;
            m_channels = m_alpha ? 4 : 3;
            m_pixel = m_pixelModel->GetValue();
            if (m_pixel < PIXEL_MODEL_8U || m_pixel > PIXEL_MODEL_32F)
                m_pixel = PIXEL_MODEL_NONE;
            m_outputInfo = NewInitInfo<IImageInitInfo>("base", "image");
            m_outputInfo->SetColorModel(ColorModelOfIndex(item));
            m_outputInfo->SetPixelModel(m_pixel);
            m_outputInfo->SetWidth(m_width->GetValue());
            m_outputInfo->SetHeight(m_height->GetValue());
            m_outputInfo->SetStepSize(0);
            m_output = GetOutputDatatype<IImage>(kOutput);
            m_output->Init(m_outputInfo.get());
            return PrepareWorkingImage(m_input->GetRows(), m_input->GetCols());
        },
        false);
}

template <class T>
void CMatrixVideoDisplay::Fill(const double* values, std::int32_t mode)
{
    const double full = kFullScale<T>;
    // Constants are fractions of full scale; the hue's domain reaches 360, and
    // a hue above 1 saturates instead of wrapping within the sample.
    const auto constant = [&](double fraction) {
        return Sample<T>((std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0)) * full);
    };
    const T fixed[4] = {constant(m_h->GetValue()), constant(m_s->GetValue()), constant(m_v->GetValue()),
                        constant(m_a->GetValue())};
    const bool scale = m_scale->GetValue();
    const float low = static_cast<float>(m_min->GetValue());
    const float high = static_cast<float>(m_max->GetValue());
    const float factor = static_cast<float>(full) / (high - low);
    for (std::int32_t r = 0; r < m_rows; ++r) {
        T* pixel = reinterpret_cast<T*>(m_working.data() + std::size_t(r) * m_step);
        const double* row = values + std::size_t(r) * m_cols;
        for (std::int32_t c = 0; c < m_cols; ++c, pixel += m_channels) {
            for (int channel = 0; channel < m_channels; ++channel)
                pixel[channel] = fixed[channel];
            double mapped;
            if (scale) {
                float v = std::clamp(static_cast<float>(row[c]), low, high);
                if (low != 0.0f)
                    v -= low;
                mapped = v * factor;
            } else if constexpr (std::is_same_v<T, std::int16_t>) {
                mapped = row[c];
            } else {
                mapped = static_cast<float>(row[c]);
            }
            pixel[mode] = Sample<T>(mapped);
        }
    }
}

template <class T>
void CMatrixVideoDisplay::ToRgb(bool bgrOrder)
{
    const double full = kFullScale<T>;
    m_colours.resize(m_working.size());
    for (std::int32_t r = 0; r < m_rows; ++r) {
        const T* hsv = reinterpret_cast<const T*>(m_working.data() + std::size_t(r) * m_step);
        T* rgb = reinterpret_cast<T*>(m_colours.data() + std::size_t(r) * m_step);
        for (std::int32_t c = 0; c < m_cols; ++c, hsv += m_channels, rgb += m_channels) {
            const auto unit = [&](T sample) { return std::clamp(double(sample) / full, 0.0, 1.0); };
            // The hue's full scale is the whole turn, as in the 8-bit conversion.
            const double h = unit(hsv[0]) >= 1.0 ? 0.0 : unit(hsv[0]) * 6.0;
            const double s = unit(hsv[1]);
            const double v = unit(hsv[2]);
            const int sector = std::min(static_cast<int>(h), 5);
            const double f = h - sector;
            const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
            const double colour[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
            for (int channel = 0; channel < 3; ++channel)
                rgb[bgrOrder ? 2 - channel : channel] = Sample<T>(colour[sector][channel] * full);
            if (m_channels == 4)
                rgb[3] = hsv[3];
        }
    }
}

bool CMatrixVideoDisplay::OnExecute()
{
    try {
        const std::int32_t mode = m_mode->GetValue();
        if (mode < kMapOnH || mode > kMapOnV) {
            NotifyError("%s", kUnexpectedMode);
            return true;
        }
        // A matrix of another size prepares the working image again; one
        // without entries leaves the output as it was.
        if ((m_input->GetRows() != m_rows || m_input->GetCols() != m_cols) &&
            !PrepareWorkingImage(m_input->GetRows(), m_input->GetCols()))
            return true;
        if (m_working.empty())
            return true;
        const double* values = m_input->GetData();
        switch (m_pixel) {
        case PIXEL_MODEL_8U: Fill<std::uint8_t>(values, mode); break;
        case PIXEL_MODEL_16U: Fill<std::uint16_t>(values, mode); break;
        case PIXEL_MODEL_16S: Fill<std::int16_t>(values, mode); break;
        default: Fill<float>(values, mode); break;
        }
        std::int32_t interpolation = m_interpolation->GetValue();
        if (interpolation < INTERPOLATION_NEAREST || interpolation > INTERPOLATION_SUPER_SAMPLING) {
            NotifyError("%s", kUnexpectedMode);
            interpolation = INTERPOLATION_NEAREST;
        }
        // A block downstream that works on the image in place may have changed
        // its format: the output is given its own again.
        if (m_output->GetColorModel() != m_outputInfo->GetColorModel() ||
            m_output->GetPixelModel() != m_outputInfo->GetPixelModel() ||
            m_output->GetWidth() != m_outputInfo->GetWidth() || m_output->GetHeight() != m_outputInfo->GetHeight()) {
            m_output->Done();
            m_output->Init(m_outputInfo.get());
        }
        dynamic_cast<IImageRoi&>(*m_output).ResetRoi();
        const std::int32_t hsv = m_alpha ? COLOR_MODEL_HSVA : COLOR_MODEL_HSV;
        const std::int32_t target = m_output->GetColorModel();
        const auto sampling = static_cast<EInterpolation>(interpolation);
        if (m_pixel != PIXEL_MODEL_8U && target != hsv) {
            // Into RGB(A) here, in the output's own order where it is BGR(A),
            // then converted by the image into the models it makes of RGB.
            const bool bgr = target == COLOR_MODEL_BGR || target == COLOR_MODEL_BGRA;
            switch (m_pixel) {
            case PIXEL_MODEL_16U: ToRgb<std::uint16_t>(bgr); break;
            case PIXEL_MODEL_16S: ToRgb<std::int16_t>(bgr); break;
            default: ToRgb<float>(bgr); break;
            }
            const std::int32_t made = m_alpha ? (bgr ? COLOR_MODEL_BGRA : COLOR_MODEL_RGBA)
                                              : (bgr ? COLOR_MODEL_BGR : COLOR_MODEL_RGB);
            dynamic_cast<IImageConversion&>(*m_output)
                .ConvertFromBuffer(m_colours.data(), m_cols, m_rows, m_step, made, m_pixel, sampling, ALGORITHM_AUTOMATIC, 0);
        } else if (target == hsv || target == COLOR_MODEL_RGB || target == COLOR_MODEL_BGR) {
            dynamic_cast<IImageConversion&>(*m_output)
                .ConvertFromBuffer(m_working.data(), m_cols, m_rows, m_step, hsv, m_pixel, sampling, ALGORITHM_AUTOMATIC, 0);
        } else {
            // The image converts HSV into RGB only: the other models are
            // reached through an RGB(A) image of the matrix's size.
            if (!m_rgb)
                m_rgb = NewDatatype<IImage>("base", "image");
            const std::int32_t rgb = m_alpha ? COLOR_MODEL_RGBA : COLOR_MODEL_RGB;
            if (m_rgb->GetColorModel() != rgb || m_rgb->GetPixelModel() != m_pixel || m_rgb->GetWidth() != m_cols ||
                m_rgb->GetHeight() != m_rows) {
                counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
                info->SetColorModel(rgb);
                info->SetPixelModel(m_pixel);
                info->SetWidth(m_cols);
                info->SetHeight(m_rows);
                info->SetStepSize(0);
                m_rgb->Done();
                m_rgb->Init(info.get());
            }
            dynamic_cast<IImageConversion&>(*m_rgb).ConvertFromBuffer(m_working.data(), m_cols, m_rows, m_step, hsv,
                                                                       m_pixel, sampling, ALGORITHM_AUTOMATIC, 0);
            dynamic_cast<IImageConversion&>(*m_output).Convert(m_rgb.get(), sampling, ALGORITHM_AUTOMATIC, 0);
        }
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CMatrixVideoDisplay::OnDone()
{
    m_working.clear();
    m_working.shrink_to_fit();
    m_colours.clear();
    m_colours.shrink_to_fit();
    m_rows = m_cols = 0;
    m_input = nullptr;
    m_output = nullptr;
    m_outputInfo = {};
}

}  // namespace Qev
