#include "catalogs/base_strings/format_generic_as_string.h"

#include "catalogs/base_strings/strings_messages.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

using namespace strings;

CFormatGenericAsStringImpl::CFormatGenericAsStringImpl(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"input"});
}

void CFormatGenericAsStringImpl::InitSignature()
{
    RegisterParameter(pin_info("init_info")
                          .name(IDS_INIT_INFO)
                          .description(IDS_INIT_INFO_DESCRIPTION)
                          .type_catalog_id(kKernel)
                          .type_class_id("bool"));
    m_addInitInfo = GetParameterDatatype<IBool>("init_info");
    RegisterKernelInput(pin_info("input").name(IDS_GENERIC_INPUT).description(IDS_GENERIC_INPUT_DESCRIPTION),
                        "generic_datatype");
    RegisterKernelOutput(pin_info("output").name(IDS_GENERIC_OUTPUT).description(IDS_GENERIC_OUTPUT_DESCRIPTION),
                         "string");
}

void CFormatGenericAsStringImpl::DoneSignature() { m_addInitInfo = nullptr; }

void CFormatGenericAsStringImpl::CheckSignature()
{
    m_addInitInfo = GetParameterDatatype<IBool>("init_info");
    GetInputSignature("input");
    GetOutputSignature("output");
}

bool CFormatGenericAsStringImpl::OnInit()
{
    return GuardPlain<ILogicException>(
        [&] {
            m_input = interface_cast<IDatatype>(GetInputSignature("input")->GetDatatype());
            m_output = GetOutputDatatype<IString>("output");
            m_initInfoText.clear();
            if (IDatatypeInitInfo* info = m_input->GetInitInfo())
                m_initInfoText = SerializeToString(info, false);
            return true;
        },
        false);
}

bool CFormatGenericAsStringImpl::OnExecute()
{
    return GuardPlain<IException>(
        [&] {
            std::string text = SerializeToString(m_input, false);
            if (m_addInitInfo->GetValue())
                text = m_initInfoText + "\n" + text;
            m_output->SetValue(text.c_str());
            Stamp(m_output);
            return true;
        },
        true);
}

}  // namespace Qev
