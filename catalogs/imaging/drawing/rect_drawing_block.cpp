#include "catalogs/imaging/drawing/rect_drawing_block.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";
constexpr const char* kCoordinatesTypeID = "coordinates_type";
constexpr const char* kColorID = "color";
constexpr const char* kAlphaID = "alpha";
constexpr const char* kRectID = "rect";

constexpr const char* kCoordinatesTypeDescription =
    "Specifies whether coordinates are expressed with integer values (absolute coordinates) or in floating-point "
    "number normalized in the range [0.0-1.0] with respect to the image size";
constexpr const char* kAlphaDescription =
    "Specifies the level of opacity of the draw operations:\n 0.0: the drawing is transparent\n 1.0: the drawing is "
    "opaque\n";

}  // namespace

CRectDrawingBlock::CRectDrawingBlock(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CRectDrawingBlock::DeclareInputAndOutput(const char* interfaceID)
{
    pin_info input(kInputID);
    input.name("Input");
    input.required_interfaces(true).add("base", interfaceID);
    RegisterInput(input);
    RegisterKernelOutput(pin_info(kOutputID).name("Output").inplace_id(kInputID), "generic_datatype");
}

void CRectDrawingBlock::DeclareCoordinatesType()
{
    pin_info type(kCoordinatesTypeID);
    type.name("Coordinates Type").description(kCoordinatesTypeDescription).run_time(false);
    type.combo({"Double", "Int"}, true, true);
    m_coordinatesType = RegisterIntParameter(type, kDouble);
}

void CRectDrawingBlock::DeclareColor()
{
    RegisterParameter(
        pin_info(kColorID).name("Color").description("Specifies the color of the drawn filled shape").rgbcolor_type());
    m_color = GetParameterDatatype<IRGBColor>(kColorID);
    m_color->SetValue(&kDefaultColor);
}

void CRectDrawingBlock::DeclareAlpha()
{
    pin_info alpha(kAlphaID);
    alpha.name("Alpha").description(kAlphaDescription);
    alpha.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    m_alpha = RegisterDoubleParameter(alpha, kDefaultAlpha);
}

void CRectDrawingBlock::DeclareRect()
{
    pin_info rect(kRectID);
    rect.name("Rect").description(RectParameterDescription());
    if (m_coordinatesType->GetValue() == kInt) {
        m_rectDouble = nullptr;
        RegisterParameter(rect.roi2d_int_type());
        m_rectInt = GetParameterDatatype<IRoi2DInt>(kRectID);
        m_rectInt->SetNull(false);
    } else {
        m_rectInt = nullptr;
        RegisterParameter(rect.roi2d_double_type());
        m_rectDouble = GetParameterDatatype<IRoi2DDouble>(kRectID);
        m_rectDouble->SetNull(false);
    }
}

void CRectDrawingBlock::TakeRectDrawingParameters()
{
    GetInputSignature(kInputID);
    GetInPlaceOutputSignature(kOutputID, kInputID);
    m_coordinatesType = GetParameterDatatype<IInt>(kCoordinatesTypeID);
    m_color = GetParameterDatatype<IRGBColor>(kColorID);
    m_alpha = GetParameterDatatype<IDouble>(kAlphaID);
    m_rectInt = nullptr;
    m_rectDouble = nullptr;
    if (m_coordinatesType->GetValue() == kInt)
        m_rectInt = GetParameterDatatype<IRoi2DInt>(kRectID);
    else
        m_rectDouble = GetParameterDatatype<IRoi2DDouble>(kRectID);
}

void CRectDrawingBlock::DropRectDrawingParameters()
{
    m_coordinatesType = nullptr;
    m_color = nullptr;
    m_alpha = nullptr;
    m_rectInt = nullptr;
    m_rectDouble = nullptr;
}

bool CRectDrawingBlock::OnCoordinatesTypeChanged(const std::string& id)
{
    if (id != kCoordinatesTypeID || !m_coordinatesType)
        return false;
    DeclareRect();
    FireSignatureChanged();
    return true;
}

}  // namespace Qev
