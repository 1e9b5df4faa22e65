#include "catalogs/base/audio/energy_counter.h"

#include "kernel/objects/datatype_helpers.h"

namespace Qev {

using namespace base;

namespace {
constexpr const char* kInput = "input sound buffer";
constexpr const char* kOutput = "output value";

// The smallest k >= 1 whose leading squares reach threshold times the energy
// of the samples, at most their count; 0 when that target is not above 0.
std::int32_t CountToEnergy(const double* samples, std::int32_t count, double threshold)
{
    double energy = 0.0;
    for (std::int32_t i = 0; i < count; ++i)
        energy += samples[i] * samples[i];
    const double target = threshold * energy;
    if (!(target > 0.0))
        return 0;
    double sum = 0.0;
    std::int32_t k = 0;
    // A target above the whole energy (a threshold above 1) ends at the
    // buffer's end.
    while (k < count && sum < target) {
        sum += samples[k] * samples[k];
        ++k;
    }
    return k;
}

}  // namespace

CCounterEn::CCounterEn(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({kInput}); }

void CCounterEn::InitSignature()
{
    pin_info input(kInput);
    input.name("Input Buffer").description("This is the input buffer that must be elaborated");
    input.required_interfaces(false).static_time_series_type();
    RegisterKernelInput(input, "generic_datatype");
    RegisterKernelOutput(pin_info(kOutput).name("Output").description("Value"), "int");
    m_threshold = RegisterDoubleParameter(
        pin_info("threshold").name("THR").description("Threshold").design_time(true).run_time(true),
        kDefaultThreshold);
}

void CCounterEn::CheckSignature()
{
    const auto* interfaces = GetInputSignature(kInput)->GetRequiredInterfaces();
    if (!interfaces || interfaces->GetCount() < 1)
        throw CLogicExceptionImpl("The input sound buffer must require the time-series interface.\n");
    GetOutputSignature(kOutput);
    m_threshold = GetParameterDatatype<IDouble>("threshold");
}

bool CCounterEn::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IStaticTimeSeries>(kInput);
            if (m_input->GetNumChannels() > 1)
                NotifyWarning("%s",
                              "SampleCounterByEnergyPerc works only on the first channel of a multi-channel stream\n");
            m_output = GetOutputDatatype<IInt>(kOutput);
            m_output->Init(nullptr);
            m_threshold = GetParameterDatatype<IDouble>("threshold");
            return true;
        },
        false);
}

bool CCounterEn::OnExecute()
{
    return Guarded(
        [&] {
            // The length of this buffer, which may differ from the first one's.
            const std::int32_t count = m_input->GetNumChannels() > 0 ? m_input->GetNumSamples() : 0;
            const double threshold = m_threshold->GetValue();
            m_output->SetValue(count > 0 ? CountToEnergy(m_input->GetChannelData(0), count, threshold) : 0);
            Stamp(m_output);
            return true;
        },
        false);
}

void CCounterEn::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
