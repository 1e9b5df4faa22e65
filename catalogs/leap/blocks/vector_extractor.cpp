#include "catalogs/leap/blocks/vector_extractor.h"

#include <exception>

namespace Qev::leap {

namespace {

constexpr const char* kInput = "InputVector3D";

struct OutputText {
    const char* id;
    const char* description;
};
constexpr OutputText kOutputs[] = {
    {"XComponent", "X component of the Vector"},
    {"YComponent", "Y component of the Vector"},
    {"ZComponent", "Z component of the Vector"},
    {"Module", "Module of the Vector"},
};

}  // namespace

CVectorExtractor::CVectorExtractor(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({kInput}); }

void CVectorExtractor::InitSignature()
{
    RegisterInput(pin_info(kInput).name(kInput).description("Vector3DDouble input").type_catalog_id("base")
                      .type_class_id("vector_3d_double"));
    for (const OutputText& output : kOutputs)
        RegisterKernelOutput(pin_info(output.id).name(output.id).description(output.description), "double");
}

void CVectorExtractor::CheckSignature()
{
    GetInputSignature(kInput);
    for (const OutputText& output : kOutputs)
        GetOutputSignature(output.id);
}

bool CVectorExtractor::OnInit()
{
    try {
        m_input = GetInputDatatype<IVector3DDouble>(kInput);
        for (std::size_t i = 0; i < std::size(kOutputs); ++i)
            m_outputs[i] = GetOutputDatatype<IDouble>(kOutputs[i].id);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
    }
    return false;
}

bool CVectorExtractor::OnExecute()
{
    try {
        for (std::int32_t i = 0; i < 3; ++i)
            m_outputs[i]->SetValue(m_input->GetComponent(i));
        m_outputs[3]->SetValue(m_input->GetLength());
        for (IDouble* output : m_outputs)
            Stamp(output);
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return true;
}

void CVectorExtractor::OnDone()
{
    m_input = nullptr;
    for (IDouble*& output : m_outputs)
        output = nullptr;
}

}  // namespace Qev::leap
