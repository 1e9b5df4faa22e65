#include "catalogs/gesture/body_movement/convex_hull.h"

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kInput = "ConvexHullInContour";
constexpr const char* kType = "input type";
constexpr const char* kRunTimeChange =
    "ConvexHull: the input type can be changed only while the patch is stopped.\n";

struct TypeRow {
    const char* inputName;
    const char* contourClass;
    const char* outputID;
    const char* polygonClass;
};
constexpr TypeRow kTypes[] = {
    {"Graphic Integer 2D", "IntGraphicContour", "IntGraphicPolygon2D", "graphic_polygon_2d_int"},
    {"Graphic Real 2D", "DoubleGraphicContour", "DoubleGraphicPolygon2D", "graphic_polygon_2d_double"},
    {"Geometric Integer 2D", "IntGeometricContour", "IntGeometricPolygon2D", "polygon_2d_int"},
    {"Geometric Real 2D", "DoubleGeometricContour", "DoubleGeometricPolygon2D", "polygon_2d_double"},
};
constexpr std::int32_t kTypeCount = 4;

bool IsType(std::int32_t type) { return type >= 0 && type < kTypeCount; }

// The hull of the contour into the polygon, both of the type.
void Hull(std::int32_t type, IDatatype* contour, IDatatype* polygon)
{
    switch (type) {
    case 0:
        interface_cast<IIntGraphicContour2D>(contour)->GetConvexHull(interface_cast<IGraphicPolygon2DInt>(polygon));
        break;
    case 1:
        interface_cast<IDoubleGraphicContour2D>(contour)->GetConvexHull(
            interface_cast<IGraphicPolygon2DDouble>(polygon));
        break;
    case 2:
        interface_cast<IIntGeometricContour2D>(contour)->GetConvexHull(interface_cast<IPolygon2DInt>(polygon));
        break;
    default:
        interface_cast<IDoubleGeometricContour2D>(contour)->GetConvexHull(interface_cast<IPolygon2DDouble>(polygon));
        break;
    }
}

}  // namespace

CConvexHullImpl::CConvexHullImpl(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
}

void CConvexHullImpl::DeclarePins(std::int32_t type, bool initial)
{
    const TypeRow& row = kTypes[type];
    RegisterInput(pin_info(kInput).name(initial ? "Graphic_Integer_2D" : row.inputName)
                      .description("The input image to be processed.").required(true)
                      .type_catalog_id("QevGP").type_class_id(row.contourClass));
    RegisterOutput(pin_info(row.outputID).name(initial ? "Computed_Convex_Hull" : "Computed Convex Hull.")
                       .description("The Computed Convex Hull.").type_catalog_id("base")
                       .type_class_id(row.polygonClass));
    m_declared = type;
}

void CConvexHullImpl::InitSignature()
{
    pin_info type(kType);
    type.name("Input Type").description("Specifies the input type");
    type.combo({kTypes[0].inputName, kTypes[1].inputName, kTypes[2].inputName, kTypes[3].inputName}, true, true);
    m_type = RegisterIntParameter(type, kDefaultType);
    DeclarePins(m_type->GetValue(), true);
}

void CConvexHullImpl::CheckSignature()
{
    m_type = GetParameterDatatype<IInt>(kType);
    m_declared = m_type->GetValue();
}

bool CConvexHullImpl::OnChangingParameter(const std::string& id, IDatatype*)
{
    if (id == kType && m_initialised) {
        NotifyError("%s", kRunTimeChange);
        return false;
    }
    return true;
}

void CConvexHullImpl::OnChangedParameter(const std::string& id)
{
    if (id != kType)
        return;
    try {
        const std::int32_t type = m_type->GetValue();
        if (!IsType(type))
            return;
        if (Signature().GetInputs()->Contains(kInput))
            RemoveInput(kInput);
        if (IsType(m_declared) && Signature().GetOutputs()->Contains(kTypes[m_declared].outputID))
            Signature().RemoveOutput(kTypes[m_declared].outputID);
        DeclarePins(type, false);
        SetActivatingInput(kInput, true);
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CConvexHullImpl::OnInit()
{
    m_bound = -1;
    m_declared = m_type->GetValue();
    m_initialised = !IsType(m_declared);
    if (m_initialised)
        return true;
    m_contour = GetInputDatatype<IDatatype>(kInput);
    m_polygon = GetOutputDatatype<IDatatype>(kTypes[m_declared].outputID);
    // Both of the type's interfaces, or the cast exception now.
    switch (m_declared) {
    case 0:
        interface_cast<IIntGraphicContour2D>(m_contour);
        interface_cast<IGraphicPolygon2DInt>(m_polygon);
        break;
    case 1:
        interface_cast<IDoubleGraphicContour2D>(m_contour);
        interface_cast<IGraphicPolygon2DDouble>(m_polygon);
        break;
    case 2:
        interface_cast<IIntGeometricContour2D>(m_contour);
        interface_cast<IPolygon2DInt>(m_polygon);
        break;
    default:
        interface_cast<IDoubleGeometricContour2D>(m_contour);
        interface_cast<IPolygon2DDouble>(m_polygon);
        break;
    }
    m_polygon->Init(nullptr);
    m_bound = m_declared;
    m_initialised = true;
    return true;
}

bool CConvexHullImpl::OnExecute()
{
    if (!IsType(m_bound))
        return true;
    Hull(m_bound, m_contour, m_polygon);
    Stamp(m_polygon);
    return true;
}

void CConvexHullImpl::OnDone()
{
    m_initialised = false;
    m_bound = -1;
    m_contour = m_polygon = nullptr;
}

}  // namespace Qev
