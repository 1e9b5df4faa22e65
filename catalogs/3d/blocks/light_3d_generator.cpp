#include "catalogs/3d/blocks/light_3d_generator.h"

#include "sdk/combo_parameters.h"

namespace Qev {

namespace {

constexpr const char* kEnable = "Enable";
constexpr const char* kAmbient = "Ambient";
constexpr const char* kDiffuse = "Diffuse";
constexpr const char* kSpecular = "Specular";
constexpr const char* kType = "Type";
constexpr const char* kPosition = "Pos";
constexpr const char* kSpotDirection = "SpotDir";
constexpr const char* kSpotExponent = "SpotExp";
constexpr const char* kSpotCutoff = "SpotCut";
constexpr const char* kAttenuation[3] = {"Attenuation1", "Attenuation2", "Attenuation3"};
constexpr const char* kAttenuationNames[3] = {"Linear Attenuation", "Square attenuation", "Qubic attenuation"};
constexpr const char* kOutput = "OutputLight";

}  // namespace

std::int32_t CLight3DGenerator::Type() const
{
    const auto* type = FindParameterDatatype<IInt>(kType);
    return type ? type->GetValue() : kDirectionalLight;
}

void CLight3DGenerator::InitSignature()
{
    RegisterBoolParameter(pin_info(kEnable).name("enabled").description("Enable or disable this light"), true);
    RegisterColorParameter(kAmbient, "Ambient color", "Ambient color", 0, 0, 0);
    RegisterColorParameter(kDiffuse, "color", "Diffuse color", 1, 1, 1);
    RegisterColorParameter(kSpecular, "Specular color", "Specular color", 1, 1, 1);
    RegisterIntParameter(ComboParameterInfo(kType, "Light type",
                                            "Select the light type (Directional,Positional,Spotlight)",
                                            {"Direction", "Positional", "Spotlight"})
                             .run_time(false),
                         kDirectionalLight);
    RegisterPointParameter(kPosition, "Light position", "light position", 1, 1, 1);
    DeclareTypeParameters();
    RegisterOutput(pin_info(kOutput).name("light").description("light").type_catalog_id(catalog_3d::kCatalogID)
                       .type_class_id(catalog_3d::kLightClassID));
}

void CLight3DGenerator::CheckSignature()
{
    GetParameterDatatype<IBool>(kEnable);
    for (const char* id : {kAmbient, kDiffuse, kSpecular})
        GetParameterDatatype<IRGBColor>(id);
    GetParameterDatatype<IInt>(kType);
    GetParameterDatatype<IPoint3DDouble>(kPosition);
    const std::int32_t type = Type();
    if (type == kSpotLight) {
        GetParameterDatatype<IPoint3DDouble>(kSpotDirection);
        GetParameterDatatype<IDouble>(kSpotExponent);
        GetParameterDatatype<IDouble>(kSpotCutoff);
    }
    if (type == kPositionalLight || type == kSpotLight)
        for (const char* id : kAttenuation)
            GetParameterDatatype<IDouble>(id);
    RememberTypeValues();
}

void CLight3DGenerator::RememberTypeValues()
{
    if (const auto* d = FindParameterDatatype<IPoint3DDouble>(kSpotDirection)) {
        m_spotDirection[0] = d->GetX();
        m_spotDirection[1] = d->GetY();
        m_spotDirection[2] = d->GetZ();
    }
    if (const auto* e = FindParameterDatatype<IDouble>(kSpotExponent))
        m_spotExponent = e->GetValue();
    if (const auto* c = FindParameterDatatype<IDouble>(kSpotCutoff))
        m_spotCutoff = c->GetValue();
    for (int i = 0; i < 3; ++i)
        if (const auto* a = FindParameterDatatype<IDouble>(kAttenuation[i]))
            m_attenuation[i] = a->GetValue();
}

void CLight3DGenerator::RemoveTypeParameters()
{
    RememberTypeValues();
    for (const char* id : {kSpotDirection, kSpotExponent, kSpotCutoff, kAttenuation[0], kAttenuation[1],
                           kAttenuation[2]})
        RemoveParameter(id);
}

void CLight3DGenerator::DeclareTypeParameters()
{
    const std::int32_t type = Type();
    if (type == kSpotLight) {
        RegisterPointParameter(kSpotDirection, "Spot direction", "Spot direction", m_spotDirection[0],
                               m_spotDirection[1], m_spotDirection[2]);
        RegisterDoubleParameter(pin_info(kSpotExponent).name("Spot Exponential")
                                    .description("Spot Exponential attenuation"),
                                m_spotExponent);
        RegisterDoubleParameter(pin_info(kSpotCutoff).name("Spot Cutoff").description("Spot Cutoff"), m_spotCutoff);
    }
    if (type == kPositionalLight || type == kSpotLight)
        for (int i = 0; i < 3; ++i)
            RegisterDoubleParameter(pin_info(kAttenuation[i]).name(kAttenuationNames[i])
                                        .description(kAttenuationNames[i]),
                                    m_attenuation[i]);
}

void CLight3DGenerator::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kType) {
            RemoveTypeParameters();
            DeclareTypeParameters();
            FireSignatureChanged();
            RequestActivation();
            return;
        }
        for (const char* watched : {kEnable, kAmbient, kDiffuse, kSpecular, kPosition, kSpotDirection, kSpotExponent,
                                    kSpotCutoff, kAttenuation[0], kAttenuation[1], kAttenuation[2]})
            if (id == watched) {
                RequestActivation();
                return;
            }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CLight3DGenerator::OnInit()
{
    try {
        m_output = GetOutputDatatype<ILight3D>(kOutput);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CLight3DGenerator::OnExecute()
{
    try {
        ILight3D& light = *m_output;
        light.SetEnabled(GetParameterDatatype<IBool>(kEnable)->GetValue());
        const std::int32_t type = GetParameterDatatype<IInt>(kType)->GetValue();
        light.SetType(type);
        light.SetAmbient(ColorOf(GetParameterDatatype<IRGBColor>(kAmbient)));
        light.SetDiffuse(ColorOf(GetParameterDatatype<IRGBColor>(kDiffuse)));
        light.SetSpecular(ColorOf(GetParameterDatatype<IRGBColor>(kSpecular)));
        const auto* position = GetParameterDatatype<IPoint3DDouble>(kPosition);
        light.SetPosition(float(position->GetX()), float(position->GetY()), float(position->GetZ()));
        if (type == kSpotLight) {
            const auto* direction = GetParameterDatatype<IPoint3DDouble>(kSpotDirection);
            light.SetSpot(float(direction->GetX()), float(direction->GetY()), float(direction->GetZ()),
                          float(GetParameterDatatype<IDouble>(kSpotExponent)->GetValue()),
                          float(GetParameterDatatype<IDouble>(kSpotCutoff)->GetValue()));
        }
        if (type == kPositionalLight || type == kSpotLight)
            light.SetAttenuation(float(GetParameterDatatype<IDouble>(kAttenuation[0])->GetValue()),
                                 float(GetParameterDatatype<IDouble>(kAttenuation[1])->GetValue()),
                                 float(GetParameterDatatype<IDouble>(kAttenuation[2])->GetValue()));
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CLight3DGenerator::OnDone() { m_output = nullptr; }

}  // namespace Qev
