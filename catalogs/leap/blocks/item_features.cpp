#include "catalogs/leap/blocks/item_features.h"

#include <exception>

#include "qev/IInitInfos.h"

namespace Qev::leap {

CItemFeatures::CItemFeatures(const OBJECT_CREATIONCTX* context, const ItemPins& pins)
    : CCatalogBlock(context), m_pins(pins), m_values(pins.outputs.size())
{
    ActivateOn({pins.inputID});
}

bool CItemFeatures::Active(const ItemOutput& output) const
{
    return output.parameter < 0 || m_activations[static_cast<std::size_t>(output.parameter)]->GetValue();
}

pin_info CItemFeatures::OutputInfo(const ItemOutput& output, const char* description) const
{
    const DatatypeClass type = ClassOfFeature(output.kind);
    return std::move(pin_info(output.id).name(output.name).description(description)
                         .type_catalog_id(type.catalogID).type_class_id(type.classID));
}

// ---- Signature -----------------------------------------------------------------------------

void CItemFeatures::InitSignature()
{
    m_activations.clear();
    for (const ItemParameter& parameter : m_pins.parameters)
        m_activations.push_back(RegisterBoolParameter(
            pin_info(parameter.id).name(parameter.name).description(parameter.description).run_time(false),
            parameter.value));
    RegisterInput(pin_info(m_pins.inputID).name(m_pins.inputName).description(m_pins.inputDescription)
                      .type_catalog_id(kCatalogID).type_class_id(m_pins.inputClassID));
    for (const ItemOutput& output : m_pins.outputs)
        if (Active(output))
            RegisterOutput(OutputInfo(output, output.description));
}

void CItemFeatures::CheckSignature()
{
    // A stored signature without a parameter, the input, the id or an output
    // of an active feature raises here, and the block declares its own
    // signature afresh.
    m_activations.clear();
    for (const ItemParameter& parameter : m_pins.parameters)
        m_activations.push_back(GetParameterDatatype<IBool>(parameter.id));
    GetInputSignature(m_pins.inputID);
    for (const ItemOutput& output : m_pins.outputs)
        if (Active(output))
            GetOutputSignature(output.id);
}

void CItemFeatures::DoneSignature() { m_activations.clear(); }

void CItemFeatures::OnChangedParameter(const std::string& id)
{
    for (std::size_t p = 0; p < m_pins.parameters.size() && p < m_activations.size(); ++p) {
        if (id != m_pins.parameters[p].id)
            continue;
        const bool active = m_activations[p]->GetValue();
        for (const ItemOutput& output : m_pins.outputs) {
            if (output.parameter != static_cast<std::int32_t>(p))
                continue;
            if (active)
                RegisterOutput(OutputInfo(output, output.readdedDescription));
            else
                Signature().RemoveOutput(output.id);
        }
        FireSignatureChanged();
        return;
    }
}

// ---- Life ----------------------------------------------------------------------------------

bool CItemFeatures::OnInit()
{
    m_outputs.assign(m_pins.outputs.size(), Output{});
    try {
        TakeItem(GetInputSignature(m_pins.inputID)->GetDatatype());
        counted<IListInitInfo> listInfo;
        for (std::size_t i = 0; i < m_pins.outputs.size(); ++i) {
            const ItemOutput& table = m_pins.outputs[i];
            if (!Active(table))
                continue;
            Output& output = m_outputs[i];
            output.kind = table.kind;
            const char* id = table.id;
            switch (table.kind) {
            case FeatureKind::Point:
                output.point = GetOutputDatatype<IGeometricPoint3DDouble>(id);
                output.datatype = output.point;
                break;
            case FeatureKind::Vector:
                output.vector = GetOutputDatatype<IVector3DDouble>(id);
                output.datatype = output.vector;
                break;
            case FeatureKind::Double:
                output.number = GetOutputDatatype<IDouble>(id);
                output.datatype = output.number;
                break;
            case FeatureKind::Int:
                output.integer = GetOutputDatatype<IInt>(id);
                output.datatype = output.integer;
                break;
            case FeatureKind::String:
                output.text = GetOutputDatatype<IString>(id);
                output.datatype = output.text;
                break;
            case FeatureKind::List:
                if (!m_entry)
                    m_entry = NewDatatype<IString>("kernel", "string");
                if (!listInfo) {
                    listInfo = NewInitInfo<IListInitInfo>("kernel", "list");
                    listInfo->SetCatalogID("kernel");
                    listInfo->SetClassID("string");
                }
                output.list = GetOutputDatatype<IList>(id);
                output.list->Init(listInfo.get());
                output.datatype = output.list;
                break;
            }
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
    DropItem();
    m_outputs.assign(m_pins.outputs.size(), Output{});
    return false;
}

void CItemFeatures::Write(Output& output, const FeatureValue& value)
{
    switch (output.kind) {
    case FeatureKind::Point:
        output.point->SetPoint(value.xyz[0], value.xyz[1], value.xyz[2]);
        break;
    case FeatureKind::Vector:
        output.vector->Set(value.xyz[0], value.xyz[1], value.xyz[2]);
        break;
    case FeatureKind::Double:
        output.number->SetValue(value.number);
        break;
    case FeatureKind::Int:
        output.integer->SetValue(value.integer);
        break;
    case FeatureKind::String:
        output.text->SetValue(value.text.c_str());
        break;
    case FeatureKind::List:
        output.list->Clear();
        for (const std::string& id : value.ids) {
            m_entry->SetValue(id.c_str());
            output.list->PushBack(m_entry.get());
        }
        break;
    }
    Stamp(output.datatype);
}

bool CItemFeatures::OnExecute()
{
    try {
        const std::string id = std::to_string(ReadItem(m_values));
        Output& idOutput = m_outputs.front();
        idOutput.text->SetValue(id.c_str());
        if (!m_pins.stampIDLast)
            Stamp(idOutput.datatype);
        for (std::size_t i = 1; i < m_outputs.size(); ++i)
            if (m_outputs[i].datatype)
                Write(m_outputs[i], m_values[i]);
        if (m_pins.stampIDLast)
            Stamp(idOutput.datatype);
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return true;
}

void CItemFeatures::OnDone()
{
    DropItem();
    m_outputs.assign(m_pins.outputs.size(), Output{});
}

}  // namespace Qev::leap
