#include "catalogs/base/re_presentation.h"

#include "kernel/objects/datatype_helpers.h"

namespace Qev {

CRePresentation::CRePresentation(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({"input"}); }

void CRePresentation::InitSignature()
{
    m_frequencyParameter =
        RegisterIntParameter(pin_info("frequency").name("Frequency").description("Frequency").run_time(false),
                             kDefaultFrequency);
    m_time = RegisterKernelParameter<ITime>(pin_info("time").name("Time").description("Time"), "time", kDefaultTime);
    RegisterKernelInput(pin_info("input").name("Input").description("Input").read_write(true), "generic_datatype");
    RegisterKernelOutput(pin_info("output").name("Output").description("Output").inherited_id("input"),
                         "generic_datatype");
}

void CRePresentation::CheckSignature()
{
    m_frequencyParameter = GetParameterDatatype<IInt>("frequency");
    m_time = GetParameterDatatype<ITime>("time");
}

void CRePresentation::DoneSignature()
{
    m_frequencyParameter = nullptr;
    m_time = nullptr;
}

bool CRePresentation::OnInit()
{
    try {
        m_input = GetInputSignature("input")->GetDatatype();
        m_output = GetOutputSignature("output")->GetDatatype();
        if (!m_input || !m_output)
            throw CLogicExceptionImpl("The input or the output has no datatype.\n");
        m_output->Init(m_input->GetInitInfo());
        m_frequency = m_frequencyParameter->GetValue();
        if (m_frequency != 0) {
            m_first = true;
            m_base = 0;
            m_count = 0;
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

bool CRePresentation::OnExecute()
{
    try {
        SwapDatatype(m_output, m_input);
        if (m_frequency == 0) {
            m_output->SetPresentationTime(m_time->GetValue());
        } else if (m_first) {
            m_base = GetActualPresentationTime(m_output);
            m_output->SetPresentationTime(m_base);
            m_count = 1;
            m_first = false;
        } else {
            if (m_count == m_frequency) {
                m_base += kSecond;
                m_count = 0;
            }
            const auto offset = static_cast<TIME>(static_cast<double>(m_count) * static_cast<double>(kSecond) /
                                                  static_cast<double>(m_frequency));
            m_output->SetPresentationTime(m_base + offset);
            ++m_count;
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CRePresentation::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
