#include "catalogs/3d/blocks/material_3d_generator.h"

#include <iterator>
#include <vector>

#include "sdk/combo_parameters.h"

namespace Qev {

const SPresetMaterial kPresetMaterials[19] = {
    {"Jade", {0.14f, 0.22f, 0.16f}, {0.54f, 0.89f, 0.63f}, {0.32f, 0.32f, 0.32f}, 12.8f, {0, 0, 0}},
    {"Obsidian", {0.05f, 0.05f, 0.07f}, {0.18f, 0.17f, 0.23f}, {0.33f, 0.33f, 0.35f}, 38.4f, {0, 0, 0}},
    {"Pearl", {0.25f, 0.21f, 0.21f}, {0.99f, 0.83f, 0.83f}, {0.3f, 0.3f, 0.3f}, 11.3f, {0, 0, 0}},
    {"Ruby", {0.17f, 0.01f, 0.01f}, {0.61f, 0.04f, 0.04f}, {0.73f, 0.63f, 0.63f}, 76.8f, {0, 0, 0}},
    {"Emerald", {0.02f, 0.17f, 0.02f}, {0.08f, 0.61f, 0.08f}, {0.63f, 0.73f, 0.63f}, 76.8f, {0, 0, 0}},
    {"Turquoise", {0.1f, 0.19f, 0.17f}, {0.4f, 0.74f, 0.69f}, {0.3f, 0.31f, 0.31f}, 12.8f, {0, 0, 0}},
    {"Black Rubber", {0.02f, 0.02f, 0.02f}, {0.01f, 0.01f, 0.01f}, {0.4f, 0.4f, 0.4f}, 10, {0, 0, 0}},
    {"Black Plastic", {0, 0, 0}, {0.01f, 0.01f, 0.01f}, {0.5f, 0.5f, 0.5f}, 32, {0, 0, 0}},
    {"Bronze", {0.21f, 0.13f, 0.05f}, {0.71f, 0.43f, 0.18f}, {0.39f, 0.27f, 0.17f}, 25.6f, {0, 0, 0}},
    {"Polished Bronze", {0.25f, 0.15f, 0.06f}, {0.4f, 0.24f, 0.1f}, {0.77f, 0.46f, 0.2f}, 76.8f, {0, 0, 0}},
    {"Chrome", {0.25f, 0.25f, 0.25f}, {0.4f, 0.4f, 0.4f}, {0.77f, 0.77f, 0.77f}, 76.8f, {0, 0, 0}},
    {"Gold", {0.25f, 0.2f, 0.07f}, {0.75f, 0.61f, 0.23f}, {0.63f, 0.65f, 0.37f}, 51.2f, {0, 0, 0}},
    {"Polished Gold", {0.25f, 0.22f, 0.06f}, {0.35f, 0.31f, 0.09f}, {0.8f, 0.72f, 0.21f}, 83.2f, {0, 0, 0}},
    {"Copper", {0.19f, 0.07f, 0.02f}, {0.7f, 0.27f, 0.08f}, {0.26f, 0.14f, 0.09f}, 12.8f, {0, 0, 0}},
    {"Polished Copper", {0.23f, 0.09f, 0.03f}, {0.55f, 0.21f, 0.07f}, {0.58f, 0.22f, 0.07f}, 51.2f, {0, 0, 0}},
    {"Brass", {0.33f, 0.22f, 0.03f}, {0.78f, 0.57f, 0.11f}, {0.99f, 0.94f, 0.81f}, 27.9f, {0, 0, 0}},
    {"Silver", {0.19f, 0.19f, 0.19f}, {0.51f, 0.51f, 0.51f}, {0.51f, 0.51f, 0.51f}, 51.2f, {0, 0, 0}},
    {"Polished Silver", {0.23f, 0.23f, 0.23f}, {0.28f, 0.28f, 0.28f}, {0.77f, 0.77f, 0.77f}, 89.6f, {0, 0, 0}},
    {"Pewter", {0.11f, 0.06f, 0.11f}, {0.43f, 0.47f, 0.54f}, {0.33f, 0.33f, 0.52f}, 9.8f, {0, 0, 0}},
};

namespace {

constexpr const char* kPreset = "PreloadedMaterials";
constexpr const char* kAmbient = "Ambient";
constexpr const char* kDiffuse = "Diffuse";
constexpr const char* kSpecular = "Specular";
constexpr const char* kShininess = "Shininess";
constexpr const char* kEmissive = "Emissive";
constexpr const char* kOutput = "OutputMaterial";
constexpr std::int32_t kCustom = 0;

void SetColor(IRGBColor* color, const float* rgb)
{
    const RGB_COLOR_VALUE value{double(rgb[0]), double(rgb[1]), double(rgb[2])};
    color->SetValue(&value);
}

}  // namespace

void CMaterial3DGenerator::InitSignature()
{
    std::vector<std::string> items{"Custom"};
    for (const SPresetMaterial& preset : kPresetMaterials)
        items.emplace_back(preset.name);
    pin_info preset = ComboParameterInfo(kPreset, "Preloaded material", "A combo to select from preloaded material type",
                                         items);
    RegisterIntParameter(preset.run_time(true), kCustom);
    RegisterColorParameter(kAmbient, "Ambient color", "Ambient color", 0, 0, 0);
    RegisterColorParameter(kDiffuse, "color", "Diffuse color", 1, 1, 1);
    RegisterColorParameter(kSpecular, "Specular color", "Specular color", 1, 1, 1);
    pin_info shininess(kShininess);
    shininess.name("Shininess").description("The shininess of material");
    shininess.double_domain(true).lower_bound(0.0, true).upper_bound(kMaxShininess, true);
    RegisterDoubleParameter(shininess, kDefaultShininess);
    RegisterColorParameter(kEmissive, "Emissive color", "Emissive color", 0, 0, 0);
    RegisterOutput(pin_info(kOutput).name("material").description("material").type_catalog_id(catalog_3d::kCatalogID)
                       .type_class_id(catalog_3d::kMaterialClassID));
}

void CMaterial3DGenerator::CheckSignature()
{
    GetParameterDatatype<IInt>(kPreset);
    for (const char* id : {kAmbient, kDiffuse, kSpecular, kEmissive})
        GetParameterDatatype<IRGBColor>(id);
    GetParameterDatatype<IDouble>(kShininess);
}

void CMaterial3DGenerator::ApplyPreset(std::int32_t index)
{
    const SPresetMaterial& preset = kPresetMaterials[index - 1];
    SetColor(GetParameterDatatype<IRGBColor>(kAmbient), preset.ambient);
    SetColor(GetParameterDatatype<IRGBColor>(kDiffuse), preset.diffuse);
    SetColor(GetParameterDatatype<IRGBColor>(kSpecular), preset.specular);
    GetParameterDatatype<IDouble>(kShininess)->SetValue(double(preset.shininess));
    SetColor(GetParameterDatatype<IRGBColor>(kEmissive), preset.emission);
    for (const char* id : {kAmbient, kDiffuse, kSpecular, kShininess, kEmissive})
        NotifyParameterValueChanged(id, GetParameterSignature(id)->GetDatatype());
}

void CMaterial3DGenerator::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kPreset) {
            const std::int32_t index = GetParameterDatatype<IInt>(kPreset)->GetValue();
            if (index <= kCustom || index > std::int32_t(std::size(kPresetMaterials)))
                return;
            ApplyPreset(index);
            RequestActivation();
            return;
        }
        if (id == kAmbient || id == kDiffuse || id == kSpecular || id == kShininess || id == kEmissive) {
            IInt* preset = GetParameterDatatype<IInt>(kPreset);
            if (preset->GetValue() > kCustom) {
                preset->SetValue(kCustom);
                NotifyParameterValueChanged(kPreset, preset);
            }
            RequestActivation();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CMaterial3DGenerator::OnInit()
{
    try {
        m_output = GetOutputDatatype<IMaterial3D>(kOutput);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CMaterial3DGenerator::OnExecute()
{
    try {
        const auto set = [this](const char* id, auto setter) {
            const Color4f c = ColorOf(GetParameterDatatype<IRGBColor>(id));
            (m_output->*setter)(c.r, c.g, c.b, c.a);
        };
        set(kAmbient, &IMaterial3D::SetAmbient);
        set(kDiffuse, &IMaterial3D::SetDiffuse);
        set(kSpecular, &IMaterial3D::SetSpecular);
        m_output->SetShininess(float(GetParameterDatatype<IDouble>(kShininess)->GetValue()));
        set(kEmissive, &IMaterial3D::SetEmissive);
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CMaterial3DGenerator::OnDone() { m_output = nullptr; }

}  // namespace Qev
