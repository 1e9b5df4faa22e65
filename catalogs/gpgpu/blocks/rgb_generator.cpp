#include "catalogs/gpgpu/blocks/rgb_generator.h"

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kOutputID = "output_rgb";
constexpr const char* kRedID = "red";
constexpr const char* kGreenID = "green";
constexpr const char* kBlueID = "blue";

pin_info Component(const char* id, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description).double_type();
    info.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    return info;
}

}  // namespace

CRGBGenerator::CRGBGenerator(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CRGBGenerator::InitSignature()
{
    RegisterOutput(pin_info(kOutputID).name("RGB").description("RGB Datatype").rgbcolor_type());
    RegisterParameter(Component(kRedID, "Red", "Red component"));
    RegisterParameter(Component(kGreenID, "Green", "Green component"));
    RegisterParameter(Component(kBlueID, "Blue", "Blue component"));
    CheckSignature();
}

void CRGBGenerator::CheckSignature()
{
    GetOutputSignature(kOutputID);
    m_red = GetParameterDatatype<IDouble>(kRedID);
    m_green = GetParameterDatatype<IDouble>(kGreenID);
    m_blue = GetParameterDatatype<IDouble>(kBlueID);
}

void CRGBGenerator::DoneSignature()
{
    m_red = m_green = m_blue = nullptr;
}

bool CRGBGenerator::OnInit()
{
    try {
        m_output = GetOutputDatatype<IRGBColor>(kOutputID);
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
        return false;
    }
    return true;
}

bool CRGBGenerator::OnStart()
{
    RequestActivation();
    return true;
}

bool CRGBGenerator::OnExecute()
{
    const RGB_COLOR_VALUE value{m_red->GetValue(), m_green->GetValue(), m_blue->GetValue()};
    m_output->SetValue(&value);
    m_output->SetCreationTime(GetClock()->GetTime());
    return true;
}

void CRGBGenerator::OnDone() { m_output = nullptr; }

void CRGBGenerator::OnChangedParameter(const std::string&)
{
    if (GetSchedulingInfo()->GetRunState() != 0)
        RequestActivation();
}

}  // namespace Qev
