#include "catalogs/imaging/drawing/draw_filled_shapes.h"

namespace Qev {

namespace {

constexpr const char* kOperationTypeID = "operation_type";
constexpr const char* kThicknessID = "tickness";

constexpr const char* kOperationDescription =
    "Specifies the type of operation performed:\n FilledRect: draws a filled rectangle\n FrameRect: draws a frame "
    "around the given (non-filled) rectangle\n";
constexpr const char* kThicknessDescription =
    "The tickness of the line, in pixels, in the case of drawing operations involving a pen, e.g., FrameRect";

RGBCOLOR ColorOf(const IRGBColor& color)
{
    const RGB_COLOR_VALUE* value = color.GetValue();
    return {value->red, value->green, value->blue};
}

}  // namespace

void CDrawFilledShapes::InitSignature()
{
    DeclareInputAndOutput(image_interface_ids::kDrawFilledShapes);
    DeclareCoordinatesType();
    pin_info operation(kOperationTypeID);
    operation.name("Operation Type").description(kOperationDescription);
    operation.combo({"Filled Rectangle", "Frame Rectangle"}, true, true);
    m_operation = RegisterIntParameter(operation, kFilledRect);
    DeclareColor();
    DeclareAlpha();
    pin_info thickness(kThicknessID);
    thickness.name("Tickness").description(kThicknessDescription);
    thickness.int_domain(true).lower_bound(0, true);
    m_thickness = RegisterIntParameter(thickness, kDefaultThickness);
    DeclareRect();
}

void CDrawFilledShapes::DoneSignature()
{
    DropRectDrawingParameters();
    m_operation = nullptr;
    m_thickness = nullptr;
}

void CDrawFilledShapes::CheckSignature()
{
    TakeRectDrawingParameters();
    m_operation = GetParameterDatatype<IInt>(kOperationTypeID);
    m_thickness = GetParameterDatatype<IInt>(kThicknessID);
}

void CDrawFilledShapes::OnChangedParameter(const std::string& id)
{
    try {
        OnCoordinatesTypeChanged(id);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CDrawFilledShapes::OnInit()
{
    try {
        m_input.reset(GetInputDatatype<IDatatype>("input"));
        m_shapes = interface_cast<IDrawFilledShapes>(m_input.get());
        m_coordinates = m_coordinatesType->GetValue();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CDrawFilledShapes::OnExecute()
{
    try {
        const std::int32_t operation = m_operation->GetValue();
        if (operation != kFilledRect && operation != kFrameRect)
            return true;
        const RGBCOLOR color = ColorOf(*m_color);
        const double alpha = m_alpha->GetValue();
        const std::int32_t thickness = m_thickness->GetValue();
        if (m_coordinates == kInt && m_rectInt && !m_rectInt->IsNull()) {
            const ROI_2D_INT rect = m_rectInt->GetRoi();
            if (operation == kFilledRect)
                m_shapes->FillRectanglePixels(rect, color, alpha);
            else
                m_shapes->DrawFramePixels(rect, color, alpha, thickness);
        } else if (m_coordinates == kDouble && m_rectDouble && !m_rectDouble->IsNull()) {
            const double* value = m_rectDouble->GetValue();
            const ROI_2D_DOUBLE rect{value[0], value[1], value[2], value[3]};
            if (operation == kFilledRect)
                m_shapes->FillRectangle(rect, color, alpha);
            else
                m_shapes->DrawFrame(rect, color, alpha, thickness);
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CDrawFilledShapes::OnDone()
{
    m_shapes = nullptr;
    m_input.reset();
}

}  // namespace Qev
