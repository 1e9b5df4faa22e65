#include "catalogs/imaging/geometry/resize_image.h"

#include <algorithm>

#include "common/graphics/rects.h"
#include "common/graphics/truncation.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_image";
constexpr const char* kOutputID = "output_image";
constexpr const char* kKeepAspectRatioID = "param_keep_aspect_ratio";
constexpr const char* kCenterID = "param_center";
constexpr const char* kScaleFactorID = "param_scale_factor";
constexpr const char* kHorizontalScaleFactorID = "param_horizontal_scale_factor";
constexpr const char* kVerticalScaleFactorID = "param_vertical_scale_factor";
// The matte strips around the shown part: left, right, top, bottom.
constexpr std::int32_t kMatteCount = 8;

IntRect ToIntRect(const ROI_2D_INT& r) { return {r.x, r.y, r.width, r.height}; }
ROI_2D_INT ToRoi(const IntRect& r) { return {r.x, r.y, r.width, r.height}; }

pin_info ScaleFactor(const char* id, const char* text)
{
    pin_info info(id);
    info.name(text).description(text);
    info.double_domain(true).greater_than(0.0);
    return info;
}

}  // namespace

CResizeImage::CResizeImage(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({kInputID}); }

CResizeImage::Zoom CResizeImage::ComputeZoom(std::int32_t width, std::int32_t height, double centerX,
                                             double centerY, double sx, double sy, const ROI_2D_INT& requested)
{
    using detail::TruncateToInt32;
    const IntPoint c = ScalePoint({centerX, centerY}, width, height);
    // The smallest rectangle about the centre that holds the whole image, and
    // where it goes scaled about the same centre.
    const std::int32_t dx = std::max(c.x, width - c.x), dy = std::max(c.y, height - c.y);
    const IntRect a{c.x - dx, c.y - dy, 2 * dx, 2 * dy};
    const std::int32_t g = TruncateToInt32(2.0 * dx * sx), h = TruncateToInt32(2.0 * dy * sy);
    const IntRect b{c.x - g / 2, c.y - h / 2, g, h};
    const IntRect s = ToIntRect(requested);
    if (IsEmptyRect(a) || IsEmptyRect(b) || IsEmptyRect(s))
        return {};
    const IntRect whole{0, 0, width, height};
    IntRect shown, placed;
    ComputeLetterboxedRects(a, s, b, whole, LETTERBOX_NONE, shown, placed);
    // Both cut to the image.
    IntRect source, destination;
    ComputeLetterboxedRects(shown, whole, placed, whole, LETTERBOX_NONE, source, destination);
    if (IsEmptyRect(source) || IsEmptyRect(destination))
        return {};
    return {ToRoi(source), ToRoi(destination)};
}

void CResizeImage::DeclareScaleFactors()
{
    for (const char* id : {kScaleFactorID, kHorizontalScaleFactorID, kVerticalScaleFactorID})
        RemoveParameter(id);
    m_scaleFactor = m_horizontalScaleFactor = m_verticalScaleFactor = nullptr;
    if (m_keepAspectRatio->GetValue()) {
        m_scaleFactor = RegisterDoubleParameter(ScaleFactor(kScaleFactorID, "Scale factor"), kDefaultScaleFactor);
    } else {
        m_horizontalScaleFactor = RegisterDoubleParameter(
            ScaleFactor(kHorizontalScaleFactorID, "Horizontal Scale factor"), kDefaultScaleFactor);
        m_verticalScaleFactor = RegisterDoubleParameter(ScaleFactor(kVerticalScaleFactorID, "Vertical Scale factor"),
                                                        kDefaultScaleFactor);
    }
}

void CResizeImage::FetchScaleFactors()
{
    m_scaleFactor = m_horizontalScaleFactor = m_verticalScaleFactor = nullptr;
    if (m_keepAspectRatio->GetValue()) {
        m_scaleFactor = GetParameterDatatype<IDouble>(kScaleFactorID);
    } else {
        m_horizontalScaleFactor = GetParameterDatatype<IDouble>(kHorizontalScaleFactorID);
        m_verticalScaleFactor = GetParameterDatatype<IDouble>(kVerticalScaleFactorID);
    }
}

void CResizeImage::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Image").description("Input image to be resized").image_type());
    RegisterOutput(pin_info(kOutputID).name("Resized image").description("Resized image").image_type());
    m_keepAspectRatio = RegisterBoolParameter(
        pin_info(kKeepAspectRatioID)
            .name("Keep aspect ratio")
            .description("Specify whether to preserve the aspect ratio of the blob")
            .run_time(false),
        kDefaultKeepAspectRatio);
    RegisterParameter(pin_info(kCenterID)
                          .name("Center")
                          .description("Specifies the center of the resize operation")
                          .point_2d_double_type());
    m_center = GetParameterDatatype<IPoint2DDouble>(kCenterID);
    m_center->SetPoint(kDefaultCenter, kDefaultCenter);
    DeclareScaleFactors();
}

void CResizeImage::DoneSignature()
{
    m_keepAspectRatio = nullptr;
    m_center = nullptr;
    m_scaleFactor = m_horizontalScaleFactor = m_verticalScaleFactor = nullptr;
}

void CResizeImage::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_keepAspectRatio = GetParameterDatatype<IBool>(kKeepAspectRatioID);
    m_center = GetParameterDatatype<IPoint2DDouble>(kCenterID);
    FetchScaleFactors();
}

void CResizeImage::OnChangedParameter(const std::string& id)
{
    if (IsRunning() || id != kKeepAspectRatioID)
        return;
    DeclareScaleFactors();
    FireSignatureChanged();
}

bool CResizeImage::OnInit()
{
    FetchScaleFactors();
    m_input = GetInputDatatype<IImage>(kInputID);
    m_output = GetOutputDatatype<IImage>(kOutputID);
    IDatatypeInitInfo* info = m_input->GetInitInfo();
    const IBaseImageInitInfo* format = interface_cast<IBaseImageInitInfo>(info);
    m_output->Done();
    m_output->Init(info);
    m_width = format->GetWidth();
    m_height = format->GetHeight();
    return true;
}

bool CResizeImage::OnExecute()
{
    const double sx = m_scaleFactor ? m_scaleFactor->GetValue() : m_horizontalScaleFactor->GetValue();
    const double sy = m_scaleFactor ? m_scaleFactor->GetValue() : m_verticalScaleFactor->GetValue();
    ROI_2D_INT requested{};
    m_input->GetRequestedRoi(&requested);
    const Zoom zoom = ComputeZoom(m_width, m_height, m_center->GetX(), m_center->GetY(), sx, sy, requested);
    if (zoom.destination.width < 1 || zoom.destination.height < 1) {
        m_output->ResetRoi();
        m_output->SetInt(0);
    } else {
        m_output->ResizeRegionFrom(m_input, zoom.source, zoom.destination, kInterpolation);
        IntRect mattes[kMatteCount];
        const std::int32_t count =
            GetMatteRects(ToIntRect(zoom.destination), {0, 0, m_width, m_height}, mattes, kMatteCount);
        for (std::int32_t i = 0; i < std::min(count, kMatteCount); ++i)
            if (!IsEmptyRect(mattes[i])) {
                m_output->SetRoi(ToRoi(mattes[i]));
                m_output->SetInt(0);
            }
        m_output->ResetRoi();
    }
    Stamp(m_output);
    return true;
}

void CResizeImage::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
