#include "catalogs/gesture/body_movement/coarse_graining.h"

#include "catalogs/gesture/body_movement/coarse_graining_means.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kInput = "coarsegraininginput";
constexpr const char* kFactor = "coarsegrainingfactor";
constexpr const char* kOutput = "coarsegrainingoutput";

constexpr const char* kFactorBelowOne = "every output sample is the mean of one input sample at least";
constexpr const char* kFactorTooLarge = "Coarse graining: factor cannot exceed the input time series length.\n";

}  // namespace

CoarseGraining::CoarseGraining(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CoarseGraining::InitSignature()
{
    pin_info input(kInput);
    input.name("Input Time Series").description("The time series containing the input data.").required(true);
    input.required_interfaces(false).add("kernel", "static_time_series");
    RegisterKernelInput(input, "generic_datatype");
    pin_info factor(kFactor);
    factor.name("factor")
        .description("The number of the input samples that are used to compute each output sample.")
        .design_time(true)
        .run_time(true);
    // Every output sample is the mean of one input sample at least.
    factor.int_domain(true).lower_bound(1, true);
    m_factorParameter = RegisterIntParameter(factor, kDefaultFactor);
    RegisterOutput(pin_info(kOutput)
                       .name("Sample entropy")
                       .description("The sample entropy of the input time series.")
                       .temporal_data_type());
}

void CoarseGraining::CheckSignature()
{
    GetInputSignature(kInput);
    m_factorParameter = GetParameterDatatype<IInt>(kFactor);
    GetOutputSignature(kOutput);
}

// Refused as its domain has it, also where a stored signature brought
// another domain (or none).
bool CoarseGraining::OnChangingParameter(const std::string& id, IDatatype* value)
{
    const auto* factor = dynamic_cast<IInt*>(value);
    return id != kFactor || !factor || factor->GetValue() >= 1 || RefuseValue(kFactorBelowOne);
}

bool CoarseGraining::OnInit()
{
    try {
        m_input = GetInputSignature(kInput)->GetDatatype();
        m_series = interface_cast<IStaticTimeSeries>(m_input);
        m_channels = m_series->GetNumChannels();
        m_samples = m_series->GetNumSamples();
        m_factorParameter = GetParameterDatatype<IInt>(kFactor);
        m_factor = m_factorParameter->GetValue();
        if (m_samples < m_factor) {
            NotifyError("%s", kFactorTooLarge);
            throw CLogicExceptionImpl();
        }
        double low = 0.0;
        double high = 0.0;
        m_series->GetRange(&low, &high);
        counted<IStaticTimeSeriesInitInfo> info = NewInitInfo<IStaticTimeSeriesInitInfo>("base", "temporal_data");
        info->SetChannels(m_channels);
        info->SetSamplesPerChannel(gesture::CoarseGrainedLength(m_samples, m_factor));
        info->SetSamplingRate(m_series->GetSamplingRate());
        info->SetRange(low, high);
        m_outputDatatype = GetOutputDatatype<IDatatype>(kOutput);
        m_output = interface_cast<IStaticTimeSeries>(m_outputDatatype);
        m_outputDatatype->Done();
        m_outputDatatype->Init(info.get());
        m_activations = 0;
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

bool CoarseGraining::OnExecute()
{
    if (m_activations == 0) {
        // The shape is the one of Init: a series that has shrunk since is not read past its end.
        if (m_series->GetNumChannels() == m_channels && m_series->GetNumSamples() == m_samples) {
            for (std::int32_t c = 0; c < m_channels; ++c)
                gesture::CoarseGrain(m_series->GetChannelData(c), m_samples, m_factor, m_output->GetChannelData(c));
            Stamp(m_outputDatatype);
        } else {
            NotifyError("The input time series has changed its size since the block was initialised.\n");
        }
    }
    if (++m_activations == m_factor)
        m_activations = 0;
    return true;
}

void CoarseGraining::OnDone()
{
    m_input = nullptr;
    m_series = nullptr;
    m_outputDatatype = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
