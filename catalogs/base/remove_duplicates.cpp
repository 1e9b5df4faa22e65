#include "catalogs/base/remove_duplicates.h"

#include "catalogs/base/base_messages.h"
#include "kernel/objects/datatype_helpers.h"

namespace Qev {

using namespace base;

CEraseRepeat::CEraseRepeat(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({"Input"}); }

void CEraseRepeat::InitSignature()
{
    RegisterKernelInput(
        pin_info("Input").name(IDS_REMOVE_DUPLICATES_INPUT).description(IDS_REMOVE_DUPLICATES_INPUT_DESCRIPTION),
        "generic_datatype");
    RegisterKernelOutput(pin_info("Output")
                             .name(IDS_REMOVE_DUPLICATES_OUTPUT)
                             .description(IDS_REMOVE_DUPLICATES_OUTPUT_DESCRIPTION)
                             .inherited_id("Input"),
                         "generic_datatype");
}

void CEraseRepeat::CheckSignature()
{
    Checked([&] {
        GetInputSignature("Input");
        GetOutputSignature("Output");
    });
}

bool CEraseRepeat::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputSignature("Input")->GetDatatype();
            m_output = TakeClassOf("Output", m_input);
            m_last = counted<IDatatype>(
                NewDatatypeOfClass(GetKernelServices(), m_input->GetClass(), m_input->GetInitInfo()));
            m_first = true;
            return true;
        },
        false);
}

bool CEraseRepeat::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_input || !m_output)
                throw CLogicExceptionImpl();
            if (!m_first && m_input->IsEqual(m_last.get()))
                return true;
            m_first = false;
            CopyDatatype(m_last.get(), m_input);
            CopyDatatype(m_output, m_input, PassTime());
            return true;
        },
        true);
}

void CEraseRepeat::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
