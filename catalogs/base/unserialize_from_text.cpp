#include "catalogs/base/unserialize_from_text.h"

namespace Qev {

CUnserializeFromTextImpl::CUnserializeFromTextImpl(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    ActivateOn({"Input"});
}

void CUnserializeFromTextImpl::InitSignature()
{
    RegisterInput(pin_info("Input")
                      .name("Input string")
                      .description("A string whose characters are the text encoding of a datatype")
                      .string_type());
    RegisterKernelInput(pin_info("InputInitInfo")
                            .name("Datatype init info")
                            .description("A datatype having the same init info of the encoded datatype"),
                        "generic_datatype");
    RegisterKernelOutput(pin_info("Output").name("Output datatype").description("The decoded datatype."),
                         "generic_datatype");
}

bool CUnserializeFromTextImpl::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IString>("Input");
            IDatatype* prototype = GetInputSignature("InputInitInfo")->GetDatatype();
            if (!prototype)
                throw CCastExceptionImpl();
            m_output = TakeClassOf("Output", prototype);
            return true;
        },
        false);
}

bool CUnserializeFromTextImpl::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_input || !m_output)
                throw CLogicExceptionImpl();
            const char* text = m_input->GetValue();
            if (!m_output->UnserializeFromText(text))
                NotifyDebug("%s", "The text does not encode a datatype of the output's class.");
            Stamp(m_output);
            return true;
        },
        true);
}

void CUnserializeFromTextImpl::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
