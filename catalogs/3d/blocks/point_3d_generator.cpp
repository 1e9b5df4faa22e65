#include "catalogs/3d/blocks/point_3d_generator.h"

namespace Qev {

namespace {

constexpr const char* kCoordinates[3] = {"X", "Y", "Z"};
constexpr const char* kDescriptions[3] = {"X coordinate", "Y coordinate", "Z coordinate"};
constexpr const char* kOutput = "Point3D";

}  // namespace

void CPoint3DGenerator::InitSignature()
{
    for (int i = 0; i < 3; ++i)
        RegisterDoubleParameter(pin_info(kCoordinates[i]).name(kCoordinates[i]).description(kDescriptions[i]), 0);
    RegisterOutput(pin_info(kOutput).name("Point").description("Tridimensional coordinates").type_catalog_id("base")
                       .type_class_id("point_3d_double"));
}

void CPoint3DGenerator::CheckSignature()
{
    for (const char* id : kCoordinates)
        GetParameterDatatype<IDouble>(id);
}

void CPoint3DGenerator::OnChangedParameter(const std::string& id)
{
    if (id == kCoordinates[0] || id == kCoordinates[1] || id == kCoordinates[2])
        RequestActivation();
}

bool CPoint3DGenerator::OnInit()
{
    try {
        m_output = GetOutputDatatype<IPoint3DDouble>(kOutput);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CPoint3DGenerator::OnExecute()
{
    m_output->SetValue(GetParameterDatatype<IDouble>(kCoordinates[0])->GetValue(),
                       GetParameterDatatype<IDouble>(kCoordinates[1])->GetValue(),
                       GetParameterDatatype<IDouble>(kCoordinates[2])->GetValue());
    Stamp(m_output);
    return true;
}

void CPoint3DGenerator::OnDone() { m_output = nullptr; }

}  // namespace Qev
