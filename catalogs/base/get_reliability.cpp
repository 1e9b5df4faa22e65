#include "catalogs/base/get_reliability.h"

namespace Qev {

CGetReliability::CGetReliability(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({"input"}); }

void CGetReliability::InitSignature()
{
    RegisterKernelInput(pin_info("input").name("Input").description("Input datatype"), "generic_datatype");
    RegisterOutput(pin_info("output_reliability")
                       .name("Reliability")
                       .description("A double value expressing the reliability of the input datatype")
                       .double_type());
}

void CGetReliability::CheckSignature()
{
    GetInputSignature("input");
    GetOutputSignature("output_reliability");
}

bool CGetReliability::OnInit()
{
    m_input = GetInputDatatype<IDatatype>("input");
    m_output = GetOutputDatatype<IDouble>("output_reliability");
    return true;
}

bool CGetReliability::OnExecute()
{
    m_output->SetValue(m_input->GetReliability());
    Stamp(m_output);
    return true;
}

void CGetReliability::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
