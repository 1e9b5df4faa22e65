#include "catalogs/3d/blocks/space_add_light.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InputSpace";
constexpr const char* kLightPrefix = "InputLight";
constexpr const char* kEnable = "ParamEnable";
constexpr const char* kOutput = "OutputSpace";

}  // namespace

CSpaceAddLight::CSpaceAddLight(const OBJECT_CREATIONCTX* context) : C3DCompositionBlock(context)
{
    ActivateOn({kInput}, true);
    for (std::int32_t i = 0; i < kLightInputs; ++i)
        SetActivatingInput(IndexedID(kLightPrefix, i).c_str(), true);
}

void CSpaceAddLight::InitSignature()
{
    RegisterInput(pin_info(kInput).name("tridimensional space").description("tridimensional space")
                      .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kSpaceClassID)
                      .required(true));
    for (std::int32_t i = 0; i < kLightInputs; ++i)
        RegisterInput(pin_info(IndexedID(kLightPrefix, i)).name("light" + std::to_string(i))
                          .description("tridimensional light").type_catalog_id(catalog_3d::kCatalogID)
                          .type_class_id(catalog_3d::kLightClassID).required(false));
    RegisterBoolParameter(pin_info(kEnable).name("add light").description("Enable or disable the light adding"), true);
    RegisterOutput(pin_info(kOutput).name("tridimensional space").description("tridimensional space")
                       .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kSpaceClassID));
}

void CSpaceAddLight::CheckSignature()
{
    Signature().GetInputs()->GetItem(kInput);
    for (std::int32_t i = 0; i < kLightInputs; ++i)
        Signature().GetInputs()->GetItem(IndexedID(kLightPrefix, i).c_str());
    Signature().GetOutputs()->GetItem(kOutput);
    GetParameterDatatype<IBool>(kEnable);
}

void CSpaceAddLight::OnChangedParameter(const std::string& id)
{
    if (id == kEnable)
        RequestActivation();
}

bool CSpaceAddLight::OnInit()
{
    try {
        m_input = GetInputDatatype<ISpace3D>(kInput);
        for (std::int32_t i = 0; i < kLightInputs; ++i)
            m_lights[std::size_t(i)] = LinkedInput<ILight3D>(IndexedID(kLightPrefix, i).c_str());
        m_output = GetOutputDatatype<ISpace3D>(kOutput);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CSpaceAddLight::OnExecute()
{
    try {
        CopyDatatype(m_output, m_input);
        if (GetParameterDatatype<IBool>(kEnable)->GetValue())
            for (std::int32_t i = 0; i < kLightInputs; ++i)
                if (ILight3D* light = m_lights[std::size_t(i)])
                    m_output->SetLight(i, light);
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CSpaceAddLight::OnDone()
{
    m_input = nullptr;
    m_lights.fill(nullptr);
    m_output = nullptr;
}

}  // namespace Qev
