#include "catalogs/base_audio/processing/compose_channel.h"

#include <algorithm>
#include <cstdio>

#include "common/primitives/copy.h"
#include "qev/IPinSignatures.h"
#include "qev/IPins.h"
#include "sdk/ipp_exception.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {
constexpr const char* kOutput = "output_audio_stream";
constexpr const char* kCount = "channels";

bool Linked(IBlockPin* pin)
{
    return pin && pin->GetIncomingLinks()->GetCount() > 0;
}
}  // namespace

std::string CComposeChannel::InputID(std::int32_t index)
{
    char id[32];
    std::snprintf(id, sizeof id, "input_audio_stream_%02d", index);
    return id;
}

CComposeChannel::CComposeChannel(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({});
}

void CComposeChannel::DeclareInput(std::int32_t index)
{
    const std::string id = InputID(index);
    if (Signature().GetInputs()->Contains(id.c_str()))
        return;
    char name[32];
    std::snprintf(name, sizeof name, "Input Stream %02d", index);
    pin_info input(id);
    input.name(name).description("Input Stream").required(true).read_write(true);
    input.required_interfaces(true).static_time_series_type();
    RegisterInput(input);
    SetActivatingInput(id.c_str(), true);
}

void CComposeChannel::InitSignature()
{
    m_inputs = kDefaultInputs;
    for (std::int32_t i = 0; i < m_inputs; ++i)
        DeclareInput(i);
    RegisterKernelOutput(pin_info(kOutput)
                             .name("Output stream")
                             .description("Output audio buffer with multiple streams")
                             .inherited_id(InputID(0)),
                         "generic_datatype");
    pin_info count(kCount);
    count.name("Number of streams").description("Number of input streams").run_time(false);
    count.int_domain(true).lower_bound(2, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_count = RegisterIntParameter(count, kDefaultInputs);
}

void CComposeChannel::CheckSignature()
{
    m_count = GetParameterDatatype<IInt>(kCount);
    m_inputs = m_count->GetValue();
    limits::CheckStoredCount("The number of channels", m_inputs, 2, limits::kMaxDeclaredPins);
    for (std::int32_t i = 0; i < m_inputs; ++i)
        GetInputSignature(InputID(i).c_str());
    GetOutputSignature(kOutput);
    // The synchronisation parameter of an older version is no longer offered.
    if (Signature().GetParameters()->Contains("sync"))
        throw CLogicExceptionImpl("ILogicException");
}

void CComposeChannel::OnChangedParameter(const std::string& id)
{
    if (id != kCount || m_initialised || IsRunning())
        return;
    const std::int32_t count = m_count->GetValue();
    for (std::int32_t i = 0; i < count; ++i)
        DeclareInput(i);
    for (std::int32_t i = count; i < m_inputs; ++i) {
        const std::string removed = InputID(i);
        SetActivatingInput(removed.c_str(), false);
        RemoveInput(removed.c_str());
    }
    FireSignatureChanged();
    m_inputs = count;
}

bool CComposeChannel::OnInit()
{
    OnDone();
    std::int32_t total = 0;
    IDatatype* last = nullptr;
    for (std::int32_t i = 0; i < m_inputs; ++i) {
        IInputPinSignature* signature = GetInputSignature(InputID(i).c_str());
        IDatatype* datatype = GetInputDatatype<IDatatype>(InputID(i).c_str());
        auto* series = interface_cast<IStaticTimeSeries>(datatype);
        m_views.push_back({signature->GetPin(), series});
        total += series->GetNumChannels();
        last = datatype;
    }
    const IStaticTimeSeries& first = *m_views[0].series;
    const double rate = first.GetSamplingRate();
    const std::int32_t samples = first.GetNumSamples();
    double minimum = 0;
    double maximum = 0;
    first.GetRange(&minimum, &maximum);
    for (std::int32_t i = 1; i < m_inputs; ++i) {
        const IStaticTimeSeries& series = *m_views[static_cast<std::size_t>(i)].series;
        double low = 0;
        double high = 0;
        series.GetRange(&low, &high);
        minimum = std::min(minimum, low);
        maximum = std::max(maximum, high);
        if (series.GetSamplingRate() != rate) {
            NotifyError("The sampling rates of the incoming timeseries must be the same:\n  Sampling rate of input %d "
                        "is %d, whereas sampling rate of input 0 is %d\n",
                        i, static_cast<int>(series.GetSamplingRate()), static_cast<int>(rate));
            return false;
        }
        if (series.GetNumSamples() != samples) {
            NotifyError("The number of samples per buffer of the incoming timeseries must be the same:\nThe number of "
                        "samples per buffer of input %d is %d, whereas the number of samples per buffer of input 0 is "
                        "%d\n",
                        i, series.GetNumSamples(), samples);
            return false;
        }
    }
    // The output's shape: the last input's, with all the channels.
    counted<IDatatypeInitInfo> info = base_audio::CopyOfInitInfo(GetKernelServices(), last);
    auto* shape = interface_cast<IStaticTimeSeriesInitInfo>(info.get());
    shape->SetChannels(total);
    shape->SetRange(minimum, maximum);
    m_output = GetOutputDatatype<IDatatype>(kOutput);
    m_outputSeries = interface_cast<IStaticTimeSeries>(m_output);
    m_output->Done();
    m_output->Init(info.get());
    // A block none of whose inputs a link reaches is driven directly: all
    // its inputs take part.
    m_driven = std::none_of(m_views.begin(), m_views.end(), [](const Input& input) { return Linked(input.pin); });
    for (std::int32_t i = 0; i < m_inputs; ++i)
        SetActivatingInput(InputID(i).c_str(), true);
    m_initialised = true;
    return true;
}

bool CComposeChannel::OnExecute()
{
    std::int32_t k = 0;
    const std::int32_t samples = m_outputSeries->GetNumSamples();
    const std::int32_t channels = m_outputSeries->GetNumChannels();
    for (const Input& input : m_views) {
        const std::int32_t count = input.series->GetNumChannels();
        const bool linked = (m_driven || Linked(input.pin)) && input.series->GetNumSamples() == samples;
        for (std::int32_t j = 0; j < count && k < channels; ++j, ++k) {
            if (linked)
                input.series->SwapChannel(m_outputSeries, k, j);
            else
                CheckIppStatus(prim::vzero<prim::f64>(m_outputSeries->GetChannelData(k), samples));
        }
    }
    m_output->SetCreationTime(Now());
    return true;
}

void CComposeChannel::OnDone()
{
    m_initialised = false;
    m_views.clear();
    m_output = nullptr;
    m_outputSeries = nullptr;
}

}  // namespace Qev
