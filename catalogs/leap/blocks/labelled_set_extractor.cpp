#include "catalogs/leap/blocks/labelled_set_extractor.h"

#include <cstring>
#include <exception>

#include "catalogs/leap/datatypes/leap_interfaces.h"
#include "qev/IGeometric3D.h"
#include "qev/IInitInfos.h"
#include "qev/IShapes3D.h"
#include "qev/IStringDatatypes.h"

namespace Qev::leap {

namespace {

constexpr const char* kKernel = "kernel";
constexpr const char* kBase = "base";
constexpr const char* kLabelledSetClass = "labeled_set";
constexpr const char* kPointSetClass = "base_geometric_labelled_set_3d_double";

// The output's own class.
DatatypeClass OutputClass(FeatureKind kind)
{
    return kind == FeatureKind::Point ? DatatypeClass{kBase, kPointSetClass} : DatatypeClass{kKernel, kLabelledSetClass};
}

pin_info OutputInfo(const Feature& feature, const char* name, const char* description)
{
    const DatatypeClass output = OutputClass(feature.kind);
    return std::move(pin_info(feature.outputID).name(name).description(description)
                         .type_catalog_id(output.catalogID).type_class_id(output.classID));
}

}  // namespace

CLabelledSetExtractor::CLabelledSetExtractor(const OBJECT_CREATIONCTX* context, const ExtractorPins& pins)
    : CCatalogBlock(context), m_pins(pins), m_values(pins.features.size())
{
    ActivateOn({pins.inputID});
}

// ---- Signature -----------------------------------------------------------------------------

void CLabelledSetExtractor::InitSignature()
{
    RegisterKernelInput(pin_info(m_pins.inputID).name(m_pins.inputName).description(m_pins.inputDescription),
                        kLabelledSetClass);
    m_activations.clear();
    for (const Feature& feature : m_pins.features)
        m_activations.push_back(RegisterBoolParameter(pin_info(feature.parameterID).name(feature.parameterName)
                                                          .description(feature.parameterDescription)
                                                          .run_time(false),
                                                      true));
    for (const Feature& feature : m_pins.features)
        RegisterOutput(OutputInfo(feature, feature.outputName, feature.outputDescription));
}

void CLabelledSetExtractor::CheckSignature()
{
    // A stored signature without one of the parameters, the input or the
    // output of an active feature raises here, and the block declares its
    // own signature afresh.
    m_activations.clear();
    for (const Feature& feature : m_pins.features)
        m_activations.push_back(GetParameterDatatype<IBool>(feature.parameterID));
    GetInputSignature(m_pins.inputID);
    for (std::size_t f = 0; f < m_pins.features.size(); ++f)
        if (m_activations[f]->GetValue())
            GetOutputSignature(m_pins.features[f].outputID);
}

void CLabelledSetExtractor::DoneSignature() { m_activations.clear(); }

void CLabelledSetExtractor::OnChangedParameter(const std::string& id)
{
    for (std::size_t f = 0; f < m_pins.features.size() && f < m_activations.size(); ++f) {
        const Feature& feature = m_pins.features[f];
        if (id != feature.parameterID)
            continue;
        if (m_activations[f]->GetValue())
            RegisterOutput(OutputInfo(feature, feature.readdedName, feature.readdedDescription));
        else
            Signature().RemoveOutput(feature.outputID);
    }
    FireSignatureChanged();
}

// ---- Life ----------------------------------------------------------------------------------

bool CLabelledSetExtractor::OnInit()
{
    m_outputs.assign(m_pins.features.size(), nullptr);
    try {
        m_input = GetInputDatatype<ILabelledSet>(m_pins.inputID);
        auto* inputInfo = dynamic_cast<ILabelledSetInitInfo*>(m_input->GetInitInfo());
        if (!inputInfo) {
            NotifyError("The input \"%s\" tells no class of its items: a labelled set of %s items of catalog "
                        "\"%s\" is needed.\n",
                        m_pins.inputID, m_pins.elementClassID, kCatalogID);
            return false;
        }
        if (std::strcmp(inputInfo->GetCatalogID(), kCatalogID) != 0 ||
            std::strcmp(inputInfo->GetClassID(), m_pins.elementClassID) != 0) {
            NotifyError("The input \"%s\" holds items of class \"%s\" of catalog \"%s\": a labelled set of %s "
                        "items of catalog \"%s\" is needed.\n",
                        m_pins.inputID, inputInfo->GetClassID(), inputInfo->GetCatalogID(), m_pins.elementClassID,
                        kCatalogID);
            return false;
        }
        for (std::size_t f = 0; f < m_pins.features.size(); ++f) {
            if (!m_activations[f]->GetValue())
                continue;
            const FeatureKind kind = m_pins.features[f].kind;
            ILabelledSet* output = GetOutputDatatype<ILabelledSet>(m_pins.features[f].outputID);
            if (kind != FeatureKind::Point) {
                // The 3D geometric sets keep their own element type.
                const DatatypeClass element = ClassOfFeature(kind);
                counted<ILabelledSetInitInfo> info = NewInitInfo<ILabelledSetInitInfo>(kKernel, kLabelledSetClass);
                info->SetCatalogID(element.catalogID);
                info->SetClassID(element.classID);
                output->Init(info.get());
            }
            m_outputs[f] = output;
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
    m_outputs.assign(m_pins.features.size(), nullptr);
    return false;
}

void CLabelledSetExtractor::Store(const Feature& feature, ILabelledSet& output, const FeatureValue& value,
                                  const char* label)
{
    const DatatypeClass element = ClassOfFeature(feature.kind);
    counted<IDatatype> made = NewDatatype<IDatatype>(element.catalogID, element.classID);
    switch (feature.kind) {
    case FeatureKind::Point:
        interface_cast<IGeometricPoint3DDouble>(made.get())->SetPoint(value.xyz[0], value.xyz[1], value.xyz[2]);
        break;
    case FeatureKind::Vector:
        interface_cast<IVector3DDouble>(made.get())->Set(value.xyz[0], value.xyz[1], value.xyz[2]);
        break;
    case FeatureKind::Double:
        interface_cast<IDouble>(made.get())->SetValue(value.number);
        break;
    case FeatureKind::Int:
        interface_cast<IInt>(made.get())->SetValue(value.integer);
        break;
    case FeatureKind::String:
    case FeatureKind::List:
        interface_cast<IString>(made.get())->SetValue(value.text.c_str());
        break;
    }
    output.SetItem(made.get(), label);
}

bool CLabelledSetExtractor::OnExecute()
{
    for (ILabelledSet* output : m_outputs)
        if (output)
            output->Clear();
    try {
        const counted<ILabelledSet::iterator_type> end(m_input->End());
        for (const counted<ILabelledSet::iterator_type> at(m_input->Begin()); !at->IsEqual(end.get()); at->Next()) {
            const std::string label = std::to_string(ReadItem(at->Get(), m_values));
            for (std::size_t f = 0; f < m_outputs.size(); ++f) {
                if (!m_outputs[f])
                    continue;
                Store(m_pins.features[f], *m_outputs[f], m_values[f], label.c_str());
                if (m_pins.stampEachEntry)
                    Stamp(m_outputs[f]);
            }
        }
    } catch (const IException&) {
        return true;
    } catch (const std::exception&) {
        return true;
    }
    for (ILabelledSet* output : m_outputs)
        if (output)
            Stamp(output);
    return true;
}

void CLabelledSetExtractor::OnDone()
{
    m_input = nullptr;
    m_outputs.clear();
}

}  // namespace Qev::leap
