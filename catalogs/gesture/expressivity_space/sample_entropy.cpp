#include "catalogs/gesture/expressivity_space/sample_entropy.h"

#include <algorithm>

#include "kernel/objects/exception_impl.h"
#include "qev/IInitInfos.h"

namespace Qev {

namespace {

constexpr const char* kInput = "sampleentropyinput";
constexpr const char* kM = "sampleentropym";
constexpr const char* kR = "sampleentropyr";
constexpr const char* kNormalize = "sampleentropynormalize";
constexpr const char* kEntropy = "sampleentropyoutput";
constexpr const char* kNormalized = "normalizedoutput";

constexpr const char* kMTooLarge = "Sample entropy: the m parameter is limited by the input time series length minus 1.\n";
constexpr const char* kMTooSmall = "Sample entropy: the m parameter must be at least 1.\n";

}  // namespace

SampleEntropy::SampleEntropy(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void SampleEntropy::InitSignature()
{
    pin_info input(kInput);
    input.name("TimeSeries")
        .description("The TimeSeries containing the input data on which the SampleEntropy is computed. Multiple "
                     "channels are allowed, in that case the SampleEntropy is computed seprately on each channel.")
        .required(true);
    input.required_interfaces(false).add("kernel", "static_time_series");
    RegisterKernelInput(input, "generic_datatype");
    m_m = RegisterIntParameter(pin_info(kM)
                                   .name("m")
                                   .description("The length of subvectors on which distance is computed: the larger "
                                                "m, the more SampleEntropy senses the input data variations.")
                                   .design_time(true)
                                   .run_time(false),
                               kDefaultM);
    m_r = RegisterDoubleParameter(pin_info(kR)
                                      .name("r")
                                      .description("Radius of tolerance: the larger r, the less SampleEntropy senses "
                                                   "the input data variations.")
                                      .design_time(true)
                                      .run_time(true),
                                  kDefaultR);
    RegisterBoolParameter(pin_info(kNormalize)
                              .name("Normalize")
                              .description("Normalize the input TimeSeries (zero mean, unitary variance). If set to "
                                           "yes, the normalized input TimeSeries is provided as output.")
                              .design_time(true)
                              .run_time(true),
                          kDefaultNormalize);
    RegisterOutput(pin_info(kEntropy)
                       .name("SampleEntropy")
                       .description("The SampleEntropy of the input time series.")
                       .double_matrix_type());
    RegisterOutput(pin_info(kNormalized)
                       .name("Normalized TimeSeries")
                       .description("This is the normalized version of the input TimeSeries (if the Normalize "
                                    "parameter is set to true).")
                       .temporal_data_type());
}

void SampleEntropy::CheckSignature()
{
    GetInputSignature(kInput);
    m_m = GetParameterDatatype<IInt>(kM);
    m_r = GetParameterDatatype<IDouble>(kR);
    GetParameterDatatype<IBool>(kNormalize);
    GetOutputSignature(kEntropy);
    GetOutputSignature(kNormalized);
}

bool SampleEntropy::OnInit()
{
    try {
        m_input = GetInputSignature(kInput)->GetDatatype();
        m_series = interface_cast<IStaticTimeSeries>(m_input);
        m_channels = m_series->GetNumChannels();
        m_samples = m_series->GetNumSamples();
        m_m = GetParameterDatatype<IInt>(kM);
        m_r = GetParameterDatatype<IDouble>(kR);
        m_entropyDatatype = GetOutputDatatype<IDatatype>(kEntropy);
        m_entropy = interface_cast<IMatrix<double>>(m_entropyDatatype);
        counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
        shape->rows = 1;
        shape->columns = m_channels;
        m_entropyDatatype->Done();
        m_entropyDatatype->Init(shape.get());
        const std::int32_t m = m_m->GetValue();
        // The value written is the entropy at length m - 1: m = 0 has none.
        if (m < 1) {
            NotifyError("%s", kMTooSmall);
            throw CLogicExceptionImpl();
        }
        if (m > m_samples - 1) {
            NotifyError("%s", kMTooLarge);
            throw CLogicExceptionImpl();
        }
        m_counter = std::make_unique<gesture::SampleEntropyCounter>(m_samples, m);
        m_copy.assign(static_cast<std::size_t>(m_samples), 0.0);
        double low = 0.0;
        double high = 0.0;
        m_series->GetRange(&low, &high);
        counted<IStaticTimeSeriesInitInfo> info = NewInitInfo<IStaticTimeSeriesInitInfo>("base", "temporal_data");
        info->SetChannels(m_channels);
        info->SetSamplesPerChannel(m_samples);
        info->SetSamplingRate(m_series->GetSamplingRate());
        info->SetRange(low, high);
        m_normalizedDatatype = GetOutputDatatype<IDatatype>(kNormalized);
        m_normalized = interface_cast<IStaticTimeSeries>(m_normalizedDatatype);
        m_normalizedDatatype->Done();
        m_normalizedDatatype->Init(info.get());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

bool SampleEntropy::OnExecute()
{
    try {
        // The shape is the one of Init: a series that has changed since is not read past its end.
        if (m_series->GetNumChannels() != m_channels || m_series->GetNumSamples() != m_samples) {
            NotifyError("The input time series has changed its size since the block was initialised.\n");
            return true;
        }
        const double r = m_r->GetValue();
        const bool normalize = GetParameterDatatype<IBool>(kNormalize)->GetValue();
        double* values = m_entropy->GetData();
        for (std::int32_t c = 0; c < m_channels; ++c) {
            std::copy_n(m_series->GetChannelData(c), m_samples, m_copy.data());
            if (normalize)
                gesture::NormaliseSeries(m_copy.data(), m_samples);
            const int silent = m_counter->Compute(m_copy.data(), r);
            for (int i = 0; i < silent; ++i)
                NotifyDebug("No matches! SampEn((%d,%g,%d) = Inf!\n", m_counter->NoMatchLength(i), r, m_samples);
            values[c] = m_counter->Value();
            std::copy_n(m_copy.data(), m_samples, m_normalized->GetChannelData(c));
        }
        Stamp(m_entropyDatatype);
        Stamp(m_normalizedDatatype);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void SampleEntropy::OnDone()
{
    m_counter.reset();
    m_copy.clear();
    m_input = nullptr;
    m_series = nullptr;
    m_entropyDatatype = nullptr;
    m_entropy = nullptr;
    m_normalizedDatatype = nullptr;
    m_normalized = nullptr;
}

}  // namespace Qev
