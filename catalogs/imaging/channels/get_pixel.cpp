#include "catalogs/imaging/channels/get_pixel.h"

#include <algorithm>
#include <cstring>

#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr const char* kOutputModeDescription = "Discriminate between the format of output information";
constexpr const char* kPositionModeDescription =
    "Discriminate between different modes to specify the position of selected pixel.The difference between this "
    "modes are two.The first difference concern the datatype used to contain this informations.The second diference "
    "is the range of coordinates. This block expect normalized values (0,1) for each coordinate when floating point "
    "coordinates are select.Otherwise it expect (0,width) for X coordinate and (0,height) for Y coordinate.The "
    "coordinate system is allways cartesian.";
constexpr const char* kOutputFormTexts[] = {"RGB color and alpha value (RGB + double)",
                                        "Normalized channels values (double)", "Channels values (integer)"};
constexpr const char* kPositionFormTexts[] = {"Separated integer X and Y", "Separated floating point X and Y",
                                          "(x,y) integer coordinate", "(x,y) Floating point coordinate"};
constexpr const char* kIntXDescription =
    "Is the X coordinate of pixel (the column of pixel). Is expected in range (0,width) where width identify the "
    "width of the input image.";
constexpr const char* kIntYDescription =
    "Is the Y coordinate of pixel (the row of pixel). Is expected in range (0,height) where height identify the "
    "height of the input image.";
constexpr const char* kDoubleXDescription =
    "Is the X coordinate of pixel (the column of pixel). Is expected in range (0,1).";
constexpr const char* kDoubleYDescription = "Is the Y coordinate of pixel (the row of pixel). Is expected in range (0,1).";
constexpr const char* kIntPointDescription =
    "Is the coordinate of pixel (the column and row of pixel). The first component is expected in range (0,width) "
    "where width identify the width of the input image.The second component is expected in range (0,height) where "
    "height identify the height of the input image.";
constexpr const char* kDoublePointDescription =
    "Is the coordinate of pixel (the column and row of pixel). Each component is expected in range (0,1).";
constexpr const char* kChannelDescription = "Pixel channels with normalized values";
constexpr const char* kChannelIDs[] = {"OutputChannel1", "OutputChannel2", "OutputChannel3", "OutputChannel4"};
constexpr const char* kWidthRange =
    "The pixel %s coordinate is out of range. This value must be between 0 and image width minus one.\r\n";
constexpr const char* kHeightRange =
    "The pixel %s coordinate is out of range. This value must be between 0 and image height minus one.\r\n";
constexpr const char* kFractionRange =
    "The pixel %s coordinate is out of range. This value must be between 0.0 and 1.0 .\r\n";
constexpr const char* kUnsupported = "Unsupported color space : %s\r\n";
constexpr const char* kAsRead = "GetPixel: the outputs carry the %s pixel's channels as they are read.\n";

std::int32_t Truncated(double value) { return static_cast<std::int32_t>(value); }

// The samples of one pixel in the buffer (two pixels' group for YUYV and
// UYVY, one sample per plane for I420 and YV12).
std::int32_t SamplesPerPixel(std::int32_t colorModel)
{
    switch (colorModel) {
    case COLOR_MODEL_BW: return 1;
    case COLOR_MODEL_RGB:
    case COLOR_MODEL_BGR:
    case COLOR_MODEL_YUV:
    case COLOR_MODEL_HSV: return 3;
    case COLOR_MODEL_YUYV:
    case COLOR_MODEL_UYVY: return 2;
    case COLOR_MODEL_I420:
    case COLOR_MODEL_YV12: return 1;
    default: return colorModel >= COLOR_MODEL_BGRA && colorModel <= COLOR_MODEL_AHSV ? 4 : 0;
    }
}

double NormaliserOf(std::int32_t pixelModel)
{
    switch (pixelModel) {
    case PIXEL_MODEL_8U: return 255.0;
    case PIXEL_MODEL_16U: return 65535.0;
    case PIXEL_MODEL_16S: return 32767.0;
    default: return 1.0;
    }
}

}  // namespace

CGetPixel::CGetPixel(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({"InputImage"}, true); }

void CGetPixel::InitSignature()
{
    RegisterInput(pin_info("InputImage").name("image").description("Input image").image_type());
    pin_info output("paramOutputMode");
    output.name("Output").description(kOutputModeDescription).run_time(false);
    combo_layout& outputs = output.combo(kOutputForms, true, true);
    for (std::int32_t form = 0; form < kOutputForms; ++form)
        outputs.item(form, kOutputFormTexts[form]);
    m_outputModeParameter = RegisterIntParameter(output, kDefaultOutputForm);
    pin_info position("paramPositionMode");
    position.name("Coordinates").description(kPositionModeDescription).run_time(false);
    combo_layout& positions = position.combo(kPositionForms, true, true);
    for (std::int32_t form = 0; form < kPositionForms; ++form)
        positions.item(form, kPositionFormTexts[form]);
    m_positionModeParameter = RegisterIntParameter(position, kDefaultPositionForm);
    m_outputForm = kDefaultOutputForm;
    m_positionForm = kDefaultPositionForm;
    DeclareVariablePins();
}

void CGetPixel::DoneSignature()
{
    m_outputModeParameter = m_positionModeParameter = nullptr;
    m_intX = m_intY = nullptr;
    m_doubleX = m_doubleY = nullptr;
    m_intPoint = nullptr;
    m_doublePoint = nullptr;
}

void CGetPixel::DeclareVariablePins()
{
    const std::int32_t x = m_x, y = m_y;
    switch (m_positionForm) {
    case kIntegers:
        m_intX = RegisterIntParameter(pin_info("paramPositionX").name("X").description(kIntXDescription), x);
        m_intY = RegisterIntParameter(pin_info("paramPositionY").name("Y").description(kIntYDescription), y);
        break;
    case kFractions: {
        const double fx = m_width < 1 ? 0.0 : static_cast<double>(static_cast<float>(x) / static_cast<float>(m_width));
        const double fy =
            m_height < 1 ? 0.0 : static_cast<double>(static_cast<float>(y) / static_cast<float>(m_height));
        if (m_width < 1)
            m_x = 0;
        if (m_height < 1)
            m_y = 0;
        m_doubleX = RegisterDoubleParameter(pin_info("paramPositionX").name("X").description(kDoubleXDescription), fx);
        m_doubleY = RegisterDoubleParameter(pin_info("paramPositionY").name("Y").description(kDoubleYDescription), fy);
        break;
    }
    case kIntegerPoint:
        RegisterParameter(pin_info("paramPosition").name("(X,Y)").description(kIntPointDescription).point_2d_int_type());
        m_intPoint = GetParameterDatatype<IPoint2DInt>("paramPosition");
        m_intPoint->SetPoint(x, y);
        break;
    default:
        RegisterParameter(
            pin_info("paramPosition").name("(X,Y)").description(kDoublePointDescription).point_2d_double_type());
        m_doublePoint = GetParameterDatatype<IPoint2DDouble>("paramPosition");
        if (m_width < 1 || m_height < 1) {
            m_x = 0;
            m_y = 0;
            m_doublePoint->SetPoint(0.0, 0.0);
        } else {
            m_doublePoint->SetPoint(static_cast<float>(x) / static_cast<float>(m_width),
                                    static_cast<float>(y) / static_cast<float>(m_height));
        }
        break;
    }
    if (m_outputForm == kOutputRgbAlpha) {
        RegisterOutput(pin_info("OutputRGB")
                           .name("OutputRGB")
                           .description("Pixel channels (Red, green, blue) with normalized values")
                           .rgbcolor_type());
        RegisterOutput(
            pin_info("OutputAlpha").name("OutputAlpha").description("Alpha channel with normalized values").double_type());
    } else {
        for (const char* id : kChannelIDs) {
            pin_info channel(id);
            channel.name(id).description(kChannelDescription);
            RegisterOutput(m_outputForm == kOutputIntegers ? channel.int_type() : channel.double_type());
        }
    }
}

void CGetPixel::RemoveVariablePins()
{
    for (const char* id : {"paramPositionX", "paramPositionY", "paramPosition"})
        RemoveParameter(id);
    m_intX = m_intY = nullptr;
    m_doubleX = m_doubleY = nullptr;
    m_intPoint = nullptr;
    m_doublePoint = nullptr;
    auto* outputs = Signature().GetOutputs();
    for (const char* id : {"OutputRGB", "OutputAlpha", kChannelIDs[0], kChannelIDs[1], kChannelIDs[2], kChannelIDs[3]})
        if (outputs->Contains(id))
            Signature().RemoveOutput(id);
}

void CGetPixel::FetchPositionParameters()
{
    switch (m_positionForm) {
    case kIntegers:
        m_intX = GetParameterDatatype<IInt>("paramPositionX");
        m_intY = GetParameterDatatype<IInt>("paramPositionY");
        break;
    case kFractions:
        m_doubleX = GetParameterDatatype<IDouble>("paramPositionX");
        m_doubleY = GetParameterDatatype<IDouble>("paramPositionY");
        break;
    case kIntegerPoint: m_intPoint = GetParameterDatatype<IPoint2DInt>("paramPosition"); break;
    default: m_doublePoint = GetParameterDatatype<IPoint2DDouble>("paramPosition"); break;
    }
}

void CGetPixel::CheckSignature()
{
    GetInputSignature("InputImage");
    m_outputModeParameter = GetParameterDatatype<IInt>("paramOutputMode");
    m_positionModeParameter = GetParameterDatatype<IInt>("paramPositionMode");
    m_outputForm = m_outputModeParameter->GetValue();
    m_positionForm = m_positionModeParameter->GetValue();
    FetchPositionParameters();
    TakePosition(EScaling::kStored, true, true);
    if (m_outputForm == kOutputRgbAlpha) {
        GetOutputSignature("OutputRGB");
        GetOutputSignature("OutputAlpha");
    } else {
        for (const char* id : kChannelIDs)
            GetOutputSignature(id);
    }
}

std::int32_t CGetPixel::ColumnOf(double fraction, EScaling scaling, bool point) const
{
    // A point of fractions rounds where separated fractions truncate, and
    // the other way round.
    const bool rounds = (scaling == EScaling::kChange) == point;
    const double span = scaling == EScaling::kStored ? m_width : m_width - 1;
    return Truncated(span * fraction + (rounds ? 0.5 : 0.0));
}

std::int32_t CGetPixel::RowOf(double fraction, EScaling scaling, bool point) const
{
    const bool rounds = (scaling == EScaling::kChange) == point;
    const double span = scaling == EScaling::kStored ? m_height : m_height - 1;
    return Truncated(span * fraction + (rounds ? 0.5 : 0.0));
}

void CGetPixel::SetPixel(std::int32_t x, std::int32_t y)
{
    // Inside the image last read; never negative before an image is seen.
    m_x = std::max(0, m_width >= 1 ? std::min(x, m_width - 1) : x);
    m_y = std::max(0, m_height >= 1 ? std::min(y, m_height - 1) : y);
}

void CGetPixel::TakePosition(EScaling scaling, bool takeX, bool takeY)
{
    std::int32_t x = m_x, y = m_y;
    switch (m_positionForm) {
    case kIntegers:
        if (takeX && m_intX)
            x = m_intX->GetValue();
        if (takeY && m_intY)
            y = m_intY->GetValue();
        break;
    case kFractions:
        if (takeX && m_doubleX)
            x = ColumnOf(m_doubleX->GetValue(), scaling, false);
        if (takeY && m_doubleY)
            y = RowOf(m_doubleY->GetValue(), scaling, false);
        break;
    case kIntegerPoint:
        if (m_intPoint) {
            x = m_intPoint->GetX();
            y = m_intPoint->GetY();
        }
        break;
    default:
        if (m_doublePoint) {
            x = ColumnOf(m_doublePoint->GetX(), scaling, true);
            y = RowOf(m_doublePoint->GetY(), scaling, true);
        }
        break;
    }
    SetPixel(x, y);
}

bool CGetPixel::OnChangingParameter(const std::string& id, IDatatype* value)
{
    const bool separated = id == "paramPositionX" || id == "paramPositionY";
    if (separated) {
        const char* axis = id == "paramPositionX" ? "X" : "Y";
        const std::int32_t limit = id == "paramPositionX" ? m_width : m_height;
        if (m_positionForm == kIntegers) {
            const std::int32_t v = interface_cast<IInt>(value)->GetValue();
            if (v >= 0 && (limit == -1 || v < limit))
                return true;
            NotifyWarning(id == "paramPositionX" ? kWidthRange : kHeightRange, axis);
            return false;
        }
        if (m_positionForm == kFractions) {
            const double v = interface_cast<IDouble>(value)->GetValue();
            if (v >= 0.0 && v <= 1.0)
                return true;
            NotifyWarning(kFractionRange, axis);
            return false;
        }
        return false;
    }
    if (id != "paramPosition")
        return true;
    bool accepted = true;
    if (m_positionForm == kIntegerPoint) {
        const auto* point = interface_cast<IPoint2DInt>(value);
        if (point->GetX() < 0 || (m_width != -1 && point->GetX() > m_width - 1)) {
            NotifyWarning(kWidthRange, "X");
            accepted = false;
        }
        if (point->GetY() < 0 || (m_height != -1 && point->GetY() > m_height - 1)) {
            NotifyWarning(kHeightRange, "Y");
            accepted = false;
        }
        return accepted;
    }
    if (m_positionForm == kFractionPoint) {
        const auto* point = interface_cast<IPoint2DDouble>(value);
        if (!(point->GetX() >= 0.0 && point->GetX() <= 1.0)) {
            NotifyWarning(kFractionRange, "X");
            accepted = false;
        }
        if (!(point->GetY() >= 0.0 && point->GetY() <= 1.0)) {
            NotifyWarning(kFractionRange, "Y");
            accepted = false;
        }
        return accepted;
    }
    return false;
}

void CGetPixel::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "paramOutputMode" || id == "paramPositionMode") {
            if (!m_outputModeParameter || !m_positionModeParameter)
                return;
            RemoveVariablePins();
            m_outputForm = m_outputModeParameter->GetValue();
            m_positionForm = m_positionModeParameter->GetValue();
            DeclareVariablePins();
            FireSignatureChanged();
        } else if (id == "paramPositionX" || id == "paramPositionY" || id == "paramPosition") {
            TakePosition(EScaling::kChange, id != "paramPositionY", id != "paramPositionX");
            if (IsRunning())
                RequestActivation();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CGetPixel::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>("InputImage");
        const auto* info = interface_cast<IBaseImageInitInfo>(m_input->GetInitInfo());
        m_width = info->GetWidth();
        m_height = info->GetHeight();
        m_pixelModel = info->GetPixelModel();
        m_colorModel = m_input->GetColorModel();
        m_samplesPerPixel = SamplesPerPixel(m_colorModel);
        m_sampleBytes = std::max(m_input->GetBitsPerChannel(), 0) / 8;
        m_step = m_input->GetStep();
        m_bufferBytes = static_cast<std::ptrdiff_t>(m_input->GetImageSize());
        m_normaliser = NormaliserOf(m_pixelModel);
        m_outputForm = m_outputModeParameter->GetValue();
        m_positionForm = m_positionModeParameter->GetValue();
        TakePosition(EScaling::kInit, true, true);

        m_outputRGB = nullptr;
        m_outputAlpha = nullptr;
        for (int k = 0; k < 4; ++k) {
            m_doubleChannels[k] = nullptr;
            m_intChannels[k] = nullptr;
        }
        if (m_outputForm == kOutputRgbAlpha) {
            m_outputRGB = GetOutputDatatype<IRGBColor>("OutputRGB");
            m_outputAlpha = GetOutputDatatype<IDouble>("OutputAlpha");
        } else {
            for (int k = 0; k < 4; ++k) {
                if (m_outputForm == kOutputIntegers)
                    m_intChannels[k] = GetOutputDatatype<IInt>(kChannelIDs[k]);
                else
                    m_doubleChannels[k] = GetOutputDatatype<IDouble>(kChannelIDs[k]);
            }
        }
        const bool planar = m_colorModel == COLOR_MODEL_I420 || m_colorModel == COLOR_MODEL_YV12;
        if (planar || (m_outputForm == kOutputRgbAlpha && m_colorModel == COLOR_MODEL_HSV))
            NotifyError(kUnsupported, ColorModelName(m_colorModel).c_str());
        // No RGB form of these: their channels go out as they are.
        const bool rgbDefined = m_colorModel <= COLOR_MODEL_UYVY;
        if (planar || (m_outputForm == kOutputRgbAlpha && !rgbDefined))
            NotifyDebug(kAsRead, ColorModelName(m_colorModel).c_str());
    } catch (const IException& e) {
        NotifyWarning("%s", e.GetDescription());
        return false;
    }
    return true;
}

double CGetPixel::SampleAt(const std::uint8_t* buffer, std::ptrdiff_t offset) const
{
    // Nothing past the buffer's end, whatever the layout names.
    if (offset < 0 || offset + m_sampleBytes > m_bufferBytes)
        return 0.0;
    const std::uint8_t* address = buffer + offset;
    switch (m_pixelModel) {
    case PIXEL_MODEL_8U: return *address / m_normaliser;
    case PIXEL_MODEL_16U: {
        std::uint16_t v;
        std::memcpy(&v, address, sizeof v);
        return v / m_normaliser;
    }
    case PIXEL_MODEL_16S: {
        std::int16_t v;
        std::memcpy(&v, address, sizeof v);
        return v / m_normaliser;
    }
    default: {
        float v;
        std::memcpy(&v, address, sizeof v);
        return v / m_normaliser;
    }
    }
}

void CGetPixel::ReadPixel(std::int32_t x, std::int32_t y, double samples[4]) const
{
    samples[0] = samples[1] = samples[2] = samples[3] = 0.0;
    const auto* buffer = static_cast<const std::uint8_t*>(m_input->GetBuffer());
    if (!buffer || m_width < 1 || m_height < 1 || m_sampleBytes < 1)
        return;
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(m_step) * y;
    const std::ptrdiff_t sample = m_sampleBytes;
    switch (m_colorModel) {
    case COLOR_MODEL_YUYV:
    case COLOR_MODEL_UYVY: {
        // Y0 U Y1 V or U Y0 V Y1: the pixel's own luma, the pair's chroma.
        const std::ptrdiff_t group = row + static_cast<std::ptrdiff_t>(x / 2) * 4 * sample;
        const bool yuyv = m_colorModel == COLOR_MODEL_YUYV;
        const std::ptrdiff_t luma = (yuyv ? 0 : 1) + (x % 2) * 2;
        samples[0] = SampleAt(buffer, group + luma * sample);
        samples[1] = SampleAt(buffer, group + (yuyv ? 1 : 0) * sample);
        samples[2] = SampleAt(buffer, group + (yuyv ? 3 : 2) * sample);
        return;
    }
    case COLOR_MODEL_I420:
    case COLOR_MODEL_YV12: {
        // The planes one after the other: luma, then I420's U and V (YV12's
        // V and U) at half the size each way.
        const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(m_width) * m_height;
        const std::ptrdiff_t chroma = static_cast<std::ptrdiff_t>(y / 2) * (m_width / 2) + x / 2;
        const std::ptrdiff_t u = plane + chroma, v = plane + plane / 4 + chroma;
        const bool i420 = m_colorModel == COLOR_MODEL_I420;
        samples[0] = SampleAt(buffer, (static_cast<std::ptrdiff_t>(y) * m_width + x) * sample);
        samples[1] = SampleAt(buffer, (i420 ? u : v) * sample);
        samples[2] = SampleAt(buffer, (i420 ? v : u) * sample);
        return;
    }
    default: break;
    }
    const std::ptrdiff_t pixel = row + static_cast<std::ptrdiff_t>(x) * m_samplesPerPixel * sample;
    for (std::int32_t c = 0; c < std::min(m_samplesPerPixel, 3); ++c)
        samples[c] = SampleAt(buffer, pixel + c * sample);
    if (IsColorModelAlphaLast(m_colorModel))
        samples[3] = SampleAt(buffer, pixel + 3 * sample);
}

bool CGetPixel::OnExecute()
{
    try {
        double c[4];
        ReadPixel(m_x, m_y, c);
        const TIME now = Now();
        if (m_outputForm == kOutputRgbAlpha) {
            RGB_COLOR_VALUE colour{c[0], c[1], c[2]};
            switch (m_colorModel) {
            case COLOR_MODEL_BW: colour = {c[0], c[0], c[0]}; break;
            case COLOR_MODEL_BGR: colour = {c[2], c[1], c[0]}; break;
            case COLOR_MODEL_YUV:
            case COLOR_MODEL_YUYV:
            case COLOR_MODEL_UYVY:
                colour = {c[0] + 1.14 * c[2], c[0] - 0.395 * c[1] - 0.581 * c[2], c[0] + 2.032 * c[1]};
                break;
            default: break;
            }
            m_outputRGB->SetValue(&colour);
            m_outputAlpha->SetValue(c[3]);
            m_outputRGB->SetCreationTime(now);
            m_outputAlpha->SetCreationTime(now);
        } else {
            for (int k = 0; k < 4; ++k) {
                if (m_outputForm == kOutputIntegers) {
                    m_intChannels[k]->SetValue(Truncated(c[k] * m_normaliser));
                    m_intChannels[k]->SetCreationTime(now);
                } else {
                    const double value = m_pixelModel == PIXEL_MODEL_32F ? std::clamp(c[k], 0.0, 1.0) : c[k];
                    m_doubleChannels[k]->SetValue(value);
                    m_doubleChannels[k]->SetCreationTime(now);
                }
            }
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CGetPixel::OnDone()
{
    m_input = nullptr;
    m_outputRGB = nullptr;
    m_outputAlpha = nullptr;
    for (int k = 0; k < 4; ++k) {
        m_doubleChannels[k] = nullptr;
        m_intChannels[k] = nullptr;
    }
    m_samplesPerPixel = m_sampleBytes = m_step = 0;
    m_bufferBytes = 0;
    m_colorModel = COLOR_MODEL_NONE;
    m_pixelModel = PIXEL_MODEL_NONE;
    m_normaliser = 0.0;
}

}  // namespace Qev
