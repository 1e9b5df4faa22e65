#include "catalogs/imaging/geometry/move_image_roi.h"

#include "common/graphics/rects.h"
#include "common/graphics/truncation.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "InputImage";
constexpr const char* kOutputID = "OutputImage";
constexpr const char* kModeID = "Mode";
constexpr const char* kPositionTypeID = "ReferencePositionType";
constexpr const char* kBgColorID = "BgColor";
constexpr const char* kSetOutputRoiID = "SetOutputROI";
constexpr const char* kPositionXID = "PositionX";
constexpr const char* kPositionYID = "PositionY";
constexpr const char* kPositionID = "Position";

constexpr const char* kModeNames[] = {"Center", "Top left", "Bottom left", "Top right", "Bottom right"};
constexpr const char* kPositionTypeNames[] = {"Separated integer X and Y ", "Separated floating point X and Y ",
                                              "(x,y) integer coordinate", "(x,y) Floating point"};

constexpr const char* kPositionTypeDescription =
    "Specifies whether to use integer or floating-point coordinatetes and wheter to use two separated values (one "
    "for X and other for Y coordinates) or bidimensional point datatype.Integer coordinates must be contained inside "
    "the boundaries of the first input image. Floating-point coordinates are normalized in the range [0.0, 1.0] with "
    "respect to the size of the input image.";

pin_info Combo(const char* id, const char* name, const char* description, const char* const* items, int count)
{
    pin_info info(id);
    info.name(name).description(description);
    combo_layout& combo = info.combo(count, true, true);
    for (int i = 0; i < count; ++i)
        combo.item(i, items[i]);
    return info;
}

}  // namespace

CMoveBoundingRect::CMoveBoundingRect(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

CMoveBoundingRect::Position CMoveBoundingRect::ReferencePoint(std::int32_t type, double x, double y,
                                                              std::int32_t width, std::int32_t height)
{
    using detail::TruncateToInt32;
    switch (type) {
    case eptSeparatedInt:
    case eptPointInt: return {TruncateToInt32(x), TruncateToInt32(y)};
    case eptSeparatedDouble: return {TruncateToInt32(x * width + 0.5), TruncateToInt32(y * height + 0.5)};
    case eptPointDouble: return {TruncateToInt32(x * width), TruncateToInt32(y * height)};
    default: return {0, 0};
    }
}

ROI_2D_INT CMoveBoundingRect::MovedRect(std::int32_t mode, Position at, std::int32_t w, std::int32_t h)
{
    // In 64 bits: a position near the range's end moves without overflow.
    std::int64_t x = at.x, y = at.y;
    switch (mode) {
    case emCenter: x -= w / 2; y -= h / 2; break;
    case emBottomLeft: y -= h; break;
    case emTopRight: x -= w; break;
    case emBottomRight: x -= w; y -= h; break;
    default: break;
    }
    return {detail::TruncateToInt32(double(x)), detail::TruncateToInt32(double(y)), w, h};
}

void CMoveBoundingRect::DeclarePosition()
{
    for (const char* id : {kPositionXID, kPositionYID, kPositionID})
        RemoveParameter(id);
    m_intX = m_intY = nullptr;
    m_doubleX = m_doubleY = nullptr;
    m_intPosition = nullptr;
    m_doublePosition = nullptr;
    const pin_info x = pin_info(kPositionXID).name("Reference point X");
    const pin_info y = pin_info(kPositionYID).name("Reference point Y");
    const pin_info point = pin_info(kPositionID).name("Reference point (X,Y)");
    switch (m_positionType->GetValue()) {
    case eptSeparatedInt:
        m_intX = RegisterIntParameter(
            pin_info(x).description("Horizontal position of the insertion point, specified in pixel units."), 0);
        m_intY = RegisterIntParameter(
            pin_info(y).description("Vertical position of the insertion point, specified in pixel units."), 0);
        break;
    case eptSeparatedDouble:
        m_doubleX = RegisterDoubleParameter(
            pin_info(x).description("Horizontal position of the insertion point, normalized in the range [0.0, 1.0] "
                                    "with respect to the width of the input image."),
            0.0);
        m_doubleY = RegisterDoubleParameter(
            pin_info(y).description("Vertical position of the insertion point, normalized in the range [0.0, 1.0] "
                                    "with respect to the height of the input image."),
            0.0);
        break;
    case eptPointInt:
        RegisterParameter(pin_info(point)
                              .description("Horizontal and vertical position of the insertion point, specified with "
                                           "pixel units.")
                              .point_2d_int_type());
        m_intPosition = GetParameterDatatype<IPoint2DInt>(kPositionID);
        m_intPosition->SetPoint(0, 0);
        break;
    case eptPointDouble:
        RegisterParameter(pin_info(point)
                              .description("Horizontal and vertical position of the insertion point, normalized in "
                                           "the range [0.0, 1.0] with respect to the width and height of the input "
                                           "image.")
                              .point_2d_double_type());
        m_doublePosition = GetParameterDatatype<IPoint2DDouble>(kPositionID);
        m_doublePosition->SetPoint(0.0, 0.0);
        break;
    default: break;
    }
}

void CMoveBoundingRect::FetchPosition()
{
    m_intX = m_intY = nullptr;
    m_doubleX = m_doubleY = nullptr;
    m_intPosition = nullptr;
    m_doublePosition = nullptr;
    switch (m_positionType->GetValue()) {
    case eptSeparatedInt:
        m_intX = GetParameterDatatype<IInt>(kPositionXID);
        m_intY = GetParameterDatatype<IInt>(kPositionYID);
        break;
    case eptSeparatedDouble:
        m_doubleX = GetParameterDatatype<IDouble>(kPositionXID);
        m_doubleY = GetParameterDatatype<IDouble>(kPositionYID);
        break;
    case eptPointInt: m_intPosition = GetParameterDatatype<IPoint2DInt>(kPositionID); break;
    case eptPointDouble: m_doublePosition = GetParameterDatatype<IPoint2DDouble>(kPositionID); break;
    default: break;
    }
}

void CMoveBoundingRect::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("Image")
                      .description("Input image\r\nThe ROI of the input image is the source rectangle")
                      .image_type());
    m_mode = RegisterIntParameter(
        Combo(kModeID, "Reference point",
              "This parameter select what point of the rectangle is set to the coordinate provided by the user",
              kModeNames, 5),
        kDefaultMode);
    m_positionType = RegisterIntParameter(
        Combo(kPositionTypeID, "Reference point type", kPositionTypeDescription, kPositionTypeNames, 4)
            .run_time(false),
        kDefaultPositionType);
    RegisterParameter(pin_info(kBgColorID)
                          .name("background color")
                          .description("This color, specified in the RGB model, is used to fill the background of "
                                       "the output image.")
                          .rgbcolor_type());
    m_bgColor = GetParameterDatatype<IRGBColor>(kBgColorID);
    const RGB_COLOR_VALUE black{0.0, 0.0, 0.0};
    m_bgColor->SetValue(&black);
    m_setOutputRoi = RegisterBoolParameter(
        pin_info(kSetOutputRoiID)
            .name("Set ROI")
            .description("If this parameter is enabled the ROI of the output image surround the boundaries of the "
                         "moved image ROI otherwise the ROI is not set."),
        kDefaultSetOutputRoi);
    RegisterOutput(pin_info(kOutputID)
                       .name("OutputImage")
                       .description("This image contain a copy of the image ROI placed at specified position")
                       .image_type());
    DeclarePosition();
}

void CMoveBoundingRect::DoneSignature()
{
    m_input = nullptr;
    m_mode = m_positionType = nullptr;
    m_bgColor = nullptr;
    m_setOutputRoi = nullptr;
    m_intX = m_intY = nullptr;
    m_doubleX = m_doubleY = nullptr;
    m_intPosition = nullptr;
    m_doublePosition = nullptr;
}

void CMoveBoundingRect::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_mode = GetParameterDatatype<IInt>(kModeID);
    m_positionType = GetParameterDatatype<IInt>(kPositionTypeID);
    m_bgColor = GetParameterDatatype<IRGBColor>(kBgColorID);
    m_setOutputRoi = GetParameterDatatype<IBool>(kSetOutputRoiID);
    FetchPosition();
}

void CMoveBoundingRect::OnChangedParameter(const std::string& id)
{
    if (IsRunning() || id != kPositionTypeID)
        return;
    DeclarePosition();
    FireSignatureChanged();
}

bool CMoveBoundingRect::OnInit()
{
    FetchPosition();
    m_input = GetInputDatatype<IImage>(kInputID);
    IDatatypeInitInfo* info = m_input->GetInitInfo();
    const auto* format = dynamic_cast<const IBaseImageInitInfo*>(info);
    if (!format || format->GetWidth() < 1 || format->GetHeight() < 1) {
        NotifyError("%s", "The input image has no format: it was never initialised.\n");
        return false;
    }
    m_width = format->GetWidth();
    m_height = format->GetHeight();
    m_output = GetOutputDatatype<IImage>(kOutputID);
    m_output->Done();
    m_output->Init(info);
    return true;
}

CMoveBoundingRect::Position CMoveBoundingRect::CurrentPosition() const
{
    const std::int32_t type = m_positionType->GetValue();
    double x = 0.0, y = 0.0;
    if (m_intX && m_intY) {
        x = m_intX->GetValue();
        y = m_intY->GetValue();
    } else if (m_doubleX && m_doubleY) {
        x = m_doubleX->GetValue();
        y = m_doubleY->GetValue();
    } else if (m_intPosition) {
        x = m_intPosition->GetX();
        y = m_intPosition->GetY();
    } else if (m_doublePosition) {
        x = m_doublePosition->GetX();
        y = m_doublePosition->GetY();
    }
    return ReferencePoint(type, x, y, m_width, m_height);
}

bool CMoveBoundingRect::OnExecute()
{
    ROI_2D_INT source{};
    m_input->GetRoi(&source);
    const ROI_2D_INT moved = MovedRect(m_mode->GetValue(), CurrentPosition(), source.width, source.height);
    const bool setRoi = m_setOutputRoi->GetValue();
    if (!setRoi) {
        const RGB_COLOR_VALUE* color = m_bgColor->GetValue();
        m_output->Fill(color->red, color->green, color->blue, 0.0);
    }
    // The rectangle within the image: a part outside is never handed on.
    const IntRect inside =
        IntersectRect({moved.x, moved.y, moved.width, moved.height}, {0, 0, m_output->GetWidth(), m_output->GetHeight()});
    if (IsEmptyRect(inside) || source.width < 1 || source.height < 1)
        m_output->SetRoi({inside.x, inside.y, 0, 0});
    else
        m_output->ResizeRegionFrom(m_input, source, {inside.x, inside.y, inside.width, inside.height},
                                   INTERPOLATION_LINEAR);
    if (!setRoi)
        m_output->ResetRoi();
    Stamp(m_output);
    return true;
}

void CMoveBoundingRect::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
