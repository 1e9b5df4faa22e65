#include "catalogs/3d/blocks/add_lights.h"

namespace Qev {

namespace {

void CopyInto(IObj3D& output, IObj3D& input) { C3DCompositionBlock::CopyObject(output, input); }
void CopyInto(ISpace3D& output, ISpace3D& input) { CopyDatatype(&output, &input); }

}  // namespace

template <class Target>
CAddLightsBlock<Target>::CAddLightsBlock(const OBJECT_CREATIONCTX* context, const SAddLightsTexts& texts)
    : C3DCompositionBlock(context), m_texts(texts)
{
    ActivateOn({texts.input}, true);
    for (std::int32_t i = 0; i < kLightInputs; ++i)
        SetActivatingInput(IndexedID(kLightPrefix, i).c_str(), true);
}

template <class Target>
void CAddLightsBlock<Target>::InitSignature()
{
    RegisterInput(pin_info(m_texts.input).name(m_texts.inputName).description(m_texts.inputDescription)
                      .type_catalog_id(catalog_3d::kCatalogID).type_class_id(m_texts.classID).required(true));
    for (std::int32_t i = 0; i < kLightInputs; ++i)
        RegisterInput(pin_info(IndexedID(kLightPrefix, i)).name("light" + std::to_string(i))
                          .description("tridimensional light").type_catalog_id(catalog_3d::kCatalogID)
                          .type_class_id(catalog_3d::kLightClassID).required(false));
    RegisterBoolParameter(pin_info(kEnable).name("add light").description(m_texts.enableDescription), true);
    RegisterOutput(pin_info(m_texts.output).name(m_texts.outputName).description(m_texts.outputDescription)
                       .type_catalog_id(catalog_3d::kCatalogID).type_class_id(m_texts.classID));
}

template <class Target>
void CAddLightsBlock<Target>::CheckSignature()
{
    Signature().GetInputs()->GetItem(m_texts.input);
    for (std::int32_t i = 0; i < kLightInputs; ++i)
        Signature().GetInputs()->GetItem(IndexedID(kLightPrefix, i).c_str());
    Signature().GetOutputs()->GetItem(m_texts.output);
    GetParameterDatatype<IBool>(kEnable);
}

template <class Target>
void CAddLightsBlock<Target>::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kEnable && (m_texts.activateWhenDisabled || GetParameterDatatype<IBool>(kEnable)->GetValue()))
            RequestActivation();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

template <class Target>
bool CAddLightsBlock<Target>::OnInit()
{
    try {
        m_input = GetInputDatatype<Target>(m_texts.input);
        for (std::int32_t i = 0; i < kLightInputs; ++i)
            m_lights[std::size_t(i)] = LinkedInput<ILight3D>(IndexedID(kLightPrefix, i).c_str());
        m_output = GetOutputDatatype<Target>(m_texts.output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

template <class Target>
bool CAddLightsBlock<Target>::OnExecute()
{
    try {
        CopyInto(*m_output, *m_input);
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

template <class Target>
void CAddLightsBlock<Target>::OnDone()
{
    m_input = nullptr;
    m_lights.fill(nullptr);
    m_output = nullptr;
}

template class CAddLightsBlock<IObj3D>;
template class CAddLightsBlock<ISpace3D>;

}  // namespace Qev
