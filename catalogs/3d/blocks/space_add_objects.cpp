#include "catalogs/3d/blocks/space_add_objects.h"

#include <algorithm>

namespace Qev {

namespace {

constexpr const char* kInput = "InputSpace";
constexpr const char* kObjectPrefix = "InputObject";
constexpr const char* kEnable = "ParamEnable";
constexpr const char* kEntries = "ParamEntries";
constexpr const char* kOutput = "OutputSpace";

}  // namespace

CSpaceAddObj::CSpaceAddObj(const OBJECT_CREATIONCTX* context) : C3DCompositionBlock(context)
{
    ActivateOn({kInput, "InputObject0"}, true);
}

void CSpaceAddObj::InitSignature()
{
    m_count = kDefaultEntries;
    RegisterInput(pin_info(kInput).name("tridimensional space").description("tridimensional space")
                      .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kSpaceClassID)
                      .required(true));
    RegisterBoolParameter(pin_info(kEnable).name("add objects").description("Enable or disable adding of objects"),
                          true);
    pin_info entries(kEntries);
    entries.name("objects").description("Number of objects").run_time(false);
    entries.int_domain(true).lower_bound(1, true).upper_bound(kMaxEntries, true);
    entries.bounds(BOUNDED_COUNT, kMaxEntries);
    RegisterIntParameter(entries, kDefaultEntries);
    RegisterOutput(pin_info(kOutput).name("tridimensional space").description("tridimensional space")
                       .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kSpaceClassID));
    DeclareObjectInputs();
}

void CSpaceAddObj::DeclareObjectInputs()
{
    for (std::int32_t i = 0; i < m_count; ++i) {
        const std::string id = IndexedID(kObjectPrefix, i);
        RegisterInput(pin_info(id).name("object " + std::to_string(i)).description("tridimensional object")
                          .type_catalog_id(catalog_3d::kCatalogID).type_class_id(catalog_3d::kObjectClassID)
                          .required(false));
        SetActivatingInput(id.c_str(), true);
    }
}

void CSpaceAddObj::RemoveObjectInputs()
{
    for (std::int32_t i = 0; i < m_count; ++i) {
        const std::string id = IndexedID(kObjectPrefix, i);
        if (!Signature().GetInputs()->Contains(id.c_str()))
            continue;
        SetActivatingInput(id.c_str(), false);
        RemoveInput(id.c_str());
    }
}

void CSpaceAddObj::CheckSignature()
{
    Signature().GetInputs()->GetItem(kInput);
    Signature().GetOutputs()->GetItem(kOutput);
    GetParameterDatatype<IBool>(kEnable);
    m_count = std::clamp(GetParameterDatatype<IInt>(kEntries)->GetValue(), 1, kMaxEntries);
    for (std::int32_t i = 0; i < m_count; ++i) {
        const std::string id = IndexedID(kObjectPrefix, i);
        Signature().GetInputs()->GetItem(id.c_str());
        SetActivatingInput(id.c_str(), true);
    }
}

void CSpaceAddObj::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kEnable) {
            RequestActivation();
        } else if (id == kEntries) {
            RemoveObjectInputs();
            m_count = std::clamp(GetParameterDatatype<IInt>(kEntries)->GetValue(), 1, kMaxEntries);
            DeclareObjectInputs();
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CSpaceAddObj::OnInit()
{
    try {
        m_input = GetInputDatatype<ISpace3D>(kInput);
        m_objects.assign(std::size_t(m_count), nullptr);
        for (std::int32_t i = 0; i < m_count; ++i)
            m_objects[std::size_t(i)] = LinkedInput<IObj3D>(IndexedID(kObjectPrefix, i).c_str());
        m_output = GetOutputDatatype<ISpace3D>(kOutput);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CSpaceAddObj::OnExecute()
{
    try {
        CopyDatatype(m_output, m_input);
        if (GetParameterDatatype<IBool>(kEnable)->GetValue())
            for (IObj3D* object : m_objects)
                if (object)
                    m_output->AddObject(object);
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CSpaceAddObj::OnDone()
{
    m_input = nullptr;
    m_objects.clear();
    m_output = nullptr;
}

}  // namespace Qev
