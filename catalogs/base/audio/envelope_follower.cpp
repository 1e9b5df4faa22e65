#include "catalogs/base/audio/envelope_follower.h"

#include <cmath>

#include "kernel/objects/datatype_helpers.h"

namespace Qev {

using namespace base;

namespace {
constexpr const char* kInput = "input buffer";
constexpr const char* kOutput = "output buffer";
}  // namespace

CInviluppo::CInviluppo(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({kInput}); }

void CInviluppo::InitSignature()
{
    pin_info input(kInput);
    input.name("Input Buffer").description("This is the signal buffer that must be elaborated");
    input.required_interfaces(false).static_time_series_type();
    RegisterKernelInput(input, "generic_datatype");
    RegisterKernelOutput(pin_info(kOutput)
                             .name("Output Buffer")
                             .description("This is the signal buffer that has been elaborated")
                             .inherited_id(kInput),
                         "generic_datatype");
    m_r = RegisterDoubleParameter(pin_info("R").name("R").description("R in ohm").design_time(true).run_time(true),
                                  kDefaultR);
    m_c = RegisterDoubleParameter(
        pin_info("C").name("C").description("C in Farad").design_time(true).run_time(true), kDefaultC);
}

void CInviluppo::CheckSignature()
{
    try {
        m_r = GetParameterDatatype<IDouble>("R");
        m_c = GetParameterDatatype<IDouble>("C");
        GetInputSignature(kInput);
        GetOutputSignature(kOutput);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        throw;
    }
}

void CInviluppo::FollowInputFormat()
{
    if (m_output->GetNumChannels() == m_input->GetNumChannels() &&
        m_output->GetNumSamples() == m_input->GetNumSamples() &&
        m_output->GetSamplingRate() == m_input->GetSamplingRate())
        return;
    m_outputDatatype->Done();
    m_outputDatatype->Init(m_inputDatatype->GetInitInfo());
}

bool CInviluppo::OnInit()
{
    return Guarded(
        [&] {
            m_inputDatatype = GetInputDatatype<IDatatype>(kInput);
            m_input = GetInputDatatype<IStaticTimeSeries>(kInput);
            m_outputDatatype = GetOutputDatatype<IDatatype>(kOutput);
            m_output = GetOutputDatatype<IStaticTimeSeries>(kOutput);
            m_r = GetParameterDatatype<IDouble>("R");
            m_c = GetParameterDatatype<IDouble>("C");
            m_outputDatatype->Done();
            m_outputDatatype->Init(m_inputDatatype->GetInitInfo());
            m_envelope = 0.0;
            m_k = Coefficient(m_r->GetValue(), m_c->GetValue(), m_input->GetSamplingRate());
            return true;
        },
        false);
}

bool CInviluppo::OnExecute()
{
    return Guarded(
        [&] {
            // The sizes of this buffer, which may differ from the first one's.
            FollowInputFormat();
            const std::int32_t channels = m_input->GetNumChannels();
            const std::int32_t samples = m_input->GetNumSamples();
            const double k = m_k;
            const double rest = static_cast<double>(1.0F - m_k);
            const bool followFalls = m_r->GetValue() > 0.0;
            double envelope = m_envelope;
            for (std::int32_t c = 0; c < channels; ++c) {
                const double* in = m_input->GetChannelData(c);
                double* out = m_output->GetChannelData(c);
                for (std::int32_t j = 0; j < samples; ++j) {
                    const double x = in[j];
                    if (x > envelope || followFalls)
                        envelope = rest * x + k * envelope;
                    out[j] = envelope;
                }
            }
            m_envelope = envelope;
            Stamp(m_outputDatatype);
            return true;
        },
        false);
}

void CInviluppo::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "R")
            m_r = GetParameterDatatype<IDouble>("R");
        else if (id == "C")
            m_c = GetParameterDatatype<IDouble>("C");
        if (m_input)
            m_k = Coefficient(m_r->GetValue(), m_c->GetValue(), m_input->GetSamplingRate());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void CInviluppo::OnDone()
{
    m_inputDatatype = nullptr;
    m_input = nullptr;
    m_outputDatatype = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
