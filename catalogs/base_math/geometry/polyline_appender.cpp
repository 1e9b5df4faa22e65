#include "catalogs/base_math/geometry/polyline_appender.h"

#include <array>

namespace Qev {

using namespace math;

namespace {

struct ModePins {
    const char* pointClass;
    const char* polylineClass;
    const char* pointDescription;
    const char* polylineDescription;
};
constexpr std::array<ModePins, 4> kModes = {{
    {"point_2d_int", "polyline_2d_int", "Integer point", "Integer Polyline"},
    {"point_2d_double", "polyline_2d_double", "Double Point", "Double Polyline"},
    {"graphic_point_2d_int", "graphic_polyline_2d_int", "Int Graphic Point", "Int Graphic Polyline"},
    {"graphic_point_2d_double", "graphic_polyline_2d_double", "Double Graphic Point", "Double Graphic Polyline"},
}};

void CopyStroke(IDatatype* from, IDatatype* to)
{
    auto* source = interface_cast<IStrokeProperties>(from);
    auto* target = interface_cast<IStrokeProperties>(to);
    target->SetRed(source->GetRed());
    target->SetGreen(source->GetGreen());
    target->SetBlue(source->GetBlue());
    target->SetAlpha(source->GetAlpha());
    target->SetThickness(source->GetThickness());
}

}  // namespace

CAddPointInPolyline::CAddPointInPolyline(const OBJECT_CREATIONCTX* context) : CGeometryBlock(context)
{
    ActivateOn({});
}

void CAddPointInPolyline::DeclarePins(std::int32_t mode, bool modeDescriptions)
{
    const ModePins& pins = kModes[static_cast<std::size_t>(mode)];
    RegisterBaseInput(pin_info("Input").name("Point").description(
                          modeDescriptions ? pins.pointDescription : "Point to be added in the polyline"),
                      pins.pointClass);
    RegisterOutput(pin_info("Output")
                       .name("Polyline")
                       .description(modeDescriptions ? pins.polylineDescription : "Polyline made of points added by user.")
                       .type_catalog_id(kBase)
                       .type_class_id(pins.polylineClass));
}

void CAddPointInPolyline::InitSignature()
{
    DeclarePins(kGeometricInt, false);
    pin_info type("Type");
    type.name("Type")
        .description("Specified the type of polyline. It's possible choose double or int type. Moreover it's possible "
                     "to create just a geometric point datatype or a graphic polyline that can be drawn")
        .run_time(false)
        .combo({"Geometric Int", "Geometric Double", "Graphic Int", "Graphic Double"}, true, true);
    m_type = RegisterIntParameter(type, kDefaultMode);
    m_mode = kDefaultMode;
    RegisterParameter(pin_info("Reset").name("Reset").description("Reset the polyline.").trigger_type());
}

void CAddPointInPolyline::CheckSignature()
{
    m_type = GetParameterDatatype<IInt>("Type");
    m_mode = m_type->GetValue();
    GetParameterSignature("Reset");
    GetInputSignature("Input");
    GetOutputSignature("Output");
    SetActivatingInput("Input", true);
}

void CAddPointInPolyline::OnChangedParameter(const std::string& id)
{
    if (id == "Type") {
        if (IsRunning())
            return;
        const std::int32_t mode = m_type->GetValue();
        m_mode = mode;
        if (mode >= 0 && mode < static_cast<std::int32_t>(kModes.size()))
            DeclarePins(mode, true);
        FireSignatureChanged();
    } else if (id == "Reset") {
        EmptyPolyline();
    }
}

void CAddPointInPolyline::EmptyPolyline()
{
    const std::lock_guard lock(m_mutex);
    switch (m_mode) {
    case kGeometricInt:
        if (m_polylineInt)
            m_polylineInt->RemoveAllVertices();
        break;
    case kGeometricDouble:
        if (m_polylineDouble)
            m_polylineDouble->RemoveAllVertices();
        break;
    case kGraphicInt:
        if (m_graphicPolylineInt)
            m_graphicPolylineInt->RemoveAllVertices();
        break;
    case kGraphicDouble:
        if (m_graphicPolylineDouble)
            m_graphicPolylineDouble->RemoveAllVertices();
        break;
    default: break;
    }
}

bool CAddPointInPolyline::OnInit()
{
    try {
        switch (m_mode) {
        case kGeometricInt:
            m_pointInt.bind(GetInputDatatype<IPoint2DInt>("Input"));
            m_polylineInt.bind(GetOutputDatatype<IPolyline2DInt>("Output"));
            break;
        case kGeometricDouble:
            m_pointDouble.bind(GetInputDatatype<IPoint2DDouble>("Input"));
            m_polylineDouble.bind(GetOutputDatatype<IPolyline2DDouble>("Output"));
            break;
        case kGraphicInt:
            m_graphicPointInt.bind(GetInputDatatype<IGraphicPoint2DInt>("Input"));
            m_graphicPolylineInt.bind(GetOutputDatatype<IGraphicPolyline2DInt>("Output"));
            break;
        case kGraphicDouble:
            m_graphicPointDouble.bind(GetInputDatatype<IGraphicPoint2DDouble>("Input"));
            m_graphicPolylineDouble.bind(GetOutputDatatype<IGraphicPolyline2DDouble>("Output"));
            break;
        default: return true;
        }
        EmptyPolyline();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

template <class Point, class Polyline>
void CAddPointInPolyline::Append(const held<Point>& point, const held<Polyline>& polyline)
{
    if (!point || !polyline)
        return;
    const std::lock_guard lock(m_mutex);
    decltype(point->GetX()) xy[2];
    point->GetXY(xy);
    polyline->AddVertex(xy[0], xy[1]);
    if (m_mode == kGraphicInt || m_mode == kGraphicDouble)
        CopyStroke(point.get(), polyline.get());
    Stamp(polyline.get());
}

bool CAddPointInPolyline::OnExecute()
{
    try {
        switch (m_mode) {
        case kGeometricInt: Append(m_pointInt, m_polylineInt); break;
        case kGeometricDouble: Append(m_pointDouble, m_polylineDouble); break;
        case kGraphicInt: Append(m_graphicPointInt, m_graphicPolylineInt); break;
        case kGraphicDouble: Append(m_graphicPointDouble, m_graphicPolylineDouble); break;
        default: break;
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CAddPointInPolyline::OnDone()
{
    const std::lock_guard lock(m_mutex);
    m_pointInt.reset();
    m_pointDouble.reset();
    m_graphicPointInt.reset();
    m_graphicPointDouble.reset();
    m_polylineInt.reset();
    m_polylineDouble.reset();
    m_graphicPolylineInt.reset();
    m_graphicPolylineDouble.reset();
}

}  // namespace Qev
