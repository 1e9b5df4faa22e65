#include "catalogs/3d/blocks/obj_add_material.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InputObj";
constexpr const char* kMaterial = "InputMaterial";
constexpr const char* kEnable = "ParamEnable";
constexpr const char* kOutput = "OutputObj";

}  // namespace

CObjAddMaterial::CObjAddMaterial(const OBJECT_CREATIONCTX* context) : C3DCompositionBlock(context)
{
    ActivateOn({kInput, kMaterial}, true);
}

void CObjAddMaterial::InitSignature()
{
    RegisterInput(pin_info(kInput).name("tridimensional object").description("tridimensional object")
                      .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kObjectClassID)
                      .required(true));
    RegisterInput(pin_info(kMaterial).name("Object material").description("Object material")
                      .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kMaterialClassID)
                      .required(false));
    RegisterBoolParameter(pin_info(kEnable).name("add material").description("Enable or disable the material adding"),
                          true);
    RegisterOutput(pin_info(kOutput).name("tridimensional object").description("tridimensional space")
                       .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kObjectClassID));
}

void CObjAddMaterial::CheckSignature()
{
    Signature().GetInputs()->GetItem(kInput);
    Signature().GetInputs()->GetItem(kMaterial);
    Signature().GetOutputs()->GetItem(kOutput);
    GetParameterDatatype<IBool>(kEnable);
}

void CObjAddMaterial::OnChangedParameter(const std::string& id)
{
    if (id == kEnable)
        RequestActivation();
}

bool CObjAddMaterial::OnInit()
{
    try {
        m_input = GetInputDatatype<IObj3D>(kInput);
        m_material = LinkedInput<IMaterial3D>(kMaterial);
        if (!m_material) {
            m_initialMaterial = NewDatatype<IMaterial3D>(catalog_3d::kCatalogID, catalog_3d::kMaterialClassID);
            m_material = m_initialMaterial.get();
        }
        m_output = GetOutputDatatype<IObj3D>(kOutput);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CObjAddMaterial::OnExecute()
{
    try {
        CopyObject(*m_output, *m_input);
        if (GetParameterDatatype<IBool>(kEnable)->GetValue())
            m_output->SetMaterial(m_material);
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CObjAddMaterial::OnDone()
{
    m_input = nullptr;
    m_material = nullptr;
    m_initialMaterial = counted<IMaterial3D>();
    m_output = nullptr;
}

}  // namespace Qev
