#include "catalogs/base_audio/processing/extract_channel.h"

#include <algorithm>
#include <cstdio>

#include "common/primitives/copy.h"
#include "kernel/objects/pin_info.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kInput = "input_audio_stream";
constexpr const char* kMulti = "channels";
constexpr const char* kSelect = "channel_select";
constexpr const char* kSelectText = "Channel selected for output";

const IMatrix<std::int32_t>& Selection(IDatatype* datatype)
{
    return *interface_cast<IMatrix<std::int32_t>>(datatype);
}
}  // namespace

std::string CExtractChannel::OutputID(std::int32_t index)
{
    char id[32];
    std::snprintf(id, sizeof id, "output_audio_stream_%02d", index);
    return id;
}

CExtractChannel::CExtractChannel(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CExtractChannel::InitSignature()
{
    pin_info input(kInput);
    input.name("Input stream").description("Input stream").required(true).read_write(true);
    input.required_interfaces(true).static_time_series_type();
    RegisterInput(input);
    RegisterKernelOutput(
        pin_info(OutputID(0)).name("Output channel").description("Output channel").inherited_id(kInput),
        "generic_datatype");
    m_multi = RegisterBoolParameter(
        pin_info(kMulti).name("Num output").description("Multi output channel extract").run_time(false), false);
    pin_info select(kSelect);
    select.name(kSelectText).description(kSelectText);
    select.int_domain(true).lower_bound(0, true);
    RegisterIntParameter(select, 0);
    m_outputs = 1;
}

bool CExtractChannel::MultiOutput() const
{
    return m_multi->GetValue();
}

void CExtractChannel::DeclareSelection()
{
    RemoveParameter(kSelect);
    if (MultiOutput()) {
        counted<IMatrixInitInfo> size = NewInitInfo<IMatrixInitInfo>("kernel", "int-matrix");
        size->rows = 1;
        size->columns = 1;
        RegisterParameter(pin_info(kSelect)
                              .name(kSelectText)
                              .description(kSelectText)
                              .type_catalog_id("kernel")
                              .type_class_id("int-matrix")
                              .init_info(size.get()));
        interface_cast<IMatrix<std::int32_t>>(GetParameterDatatype<IIntMatrix>(kSelect))->SetValue(0, 0, 0);
    } else {
        pin_info select(kSelect);
        select.name("Channel stream").description("Channel stream");
        select.int_domain(true).lower_bound(0, true);
        RegisterIntParameter(select, 0);
    }
}

void CExtractChannel::DeclareOutput(std::int32_t index)
{
    const std::string id = OutputID(index);
    if (Signature().GetOutputs()->Contains(id.c_str()))
        return;
    char name[32];
    std::snprintf(name, sizeof name, "Output %02d", index);
    RegisterKernelOutput(pin_info(id).name(name).description("Output stream").inherited_id(kInput),
                         "generic_datatype");
}

void CExtractChannel::CheckSignature()
{
    m_multi = GetParameterDatatype<IBool>(kMulti);
    IInputPinSignature* input = GetInputSignature(kInput);
    if (!input->GetRequiredInterfaces() || input->GetRequiredInterfaces()->GetCount() < 1)
        throw CLogicExceptionImpl("ILogicException");
    if (MultiOutput()) {
        m_outputs = Selection(GetParameterDatatype<IIntMatrix>(kSelect)).GetCols();
        for (std::int32_t i = 0; i < m_outputs; ++i)
            GetOutputSignature(OutputID(i).c_str());
    } else {
        GetParameterDatatype<IInt>(kSelect);
        m_outputs = 1;
        GetOutputSignature(OutputID(0).c_str());
    }
}

bool CExtractChannel::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id != kSelect || !MultiOutput())
        return true;
    try {
        return Selection(value).GetRows() == 1;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CExtractChannel::OnChangedParameter(const std::string& id)
{
    if (m_initialised || IsRunning())
        return;
    if (id == kMulti) {
        DeclareSelection();
        m_outputs = 1;
        FireSignatureChanged();
    } else if (id == kSelect && MultiOutput()) {
        const std::int32_t count = Selection(GetParameterDatatype<IIntMatrix>(kSelect)).GetCols();
        if (count == m_outputs)
            return;
        for (std::int32_t i = 0; i < count; ++i)
            DeclareOutput(i);
        for (std::int32_t i = count; i < m_outputs; ++i)
            Signature().RemoveOutput(OutputID(i).c_str());
        m_outputs = count;
        FireSignatureChanged();
    }
}

bool CExtractChannel::OnInit()
{
    OnDone();
    return base_audio::PostingErrors(
        *this,
        [&] {
            m_input = GetInputSignature(kInput)->GetDatatype();
            m_series = interface_cast<IStaticTimeSeries>(m_input);
            m_channels = m_series->GetNumChannels();
            m_samples = m_series->GetNumSamples();
            m_counters.assign(static_cast<std::size_t>(m_channels), 0);
            m_outputs = MultiOutput() ? Selection(GetParameterDatatype<IIntMatrix>(kSelect)).GetCols() : 1;
            counted<IDatatypeInitInfo> info = base_audio::CopyOfInitInfo(GetKernelServices(), m_input);
            interface_cast<IStaticTimeSeriesInitInfo>(info.get())->SetChannels(1);
            for (std::int32_t o = 0; o < m_outputs; ++o) {
                IDatatype* output = GetOutputDatatype<IDatatype>(OutputID(o).c_str());
                IStaticTimeSeries* series = interface_cast<IStaticTimeSeries>(output);
                output->Done();
                output->Init(info.get());
                m_outputDatatypes.push_back(output);
                m_outputSeries.push_back(series);
            }
            m_initialised = true;
            return true;
        },
        false);
}

std::int32_t CExtractChannel::Selected(std::int32_t output) const
{
    IDatatype* select = GetParameterSignature(kSelect)->GetDatatype();
    if (MultiOutput())
        return Selection(select).GetValue(0, output);
    return interface_cast<IInt>(select)->GetValue();
}

void CExtractChannel::Write(std::int32_t output, std::int32_t channel, bool copy)
{
    IStaticTimeSeries* series = m_outputSeries[static_cast<std::size_t>(output)];
    if (copy)
        CheckIppStatus(prim::vcopy<prim::f64>(m_series->GetChannelData(channel), series->GetChannelData(0), m_samples));
    else
        m_series->SwapChannel(series, 0, channel);
    base_audio::StampFromInput(m_outputDatatypes[static_cast<std::size_t>(output)], m_input, Now());
}

bool CExtractChannel::OnExecute()
{
    return base_audio::PostingErrors(
        *this,
        [&] {
            if (m_series->GetNumChannels() != m_channels || m_series->GetNumSamples() != m_samples) {
                base_audio::KeepsFormat(*this, *m_series, {m_channels, m_samples});
                return true;
            }
            if (!MultiOutput()) {
                const std::int32_t c = Selected(0);
                if (c < m_channels)
                    Write(0, c, false);
                return true;
            }
            std::fill(m_counters.begin(), m_counters.end(), 0);
            for (std::int32_t i = 0; i < m_outputs; ++i)
                if (const std::int32_t c = Selected(i); c >= 0 && c < m_channels)
                    ++m_counters[static_cast<std::size_t>(c)];
            for (std::int32_t i = 0; i < m_outputs; ++i) {
                const std::int32_t c = Selected(i);
                if (c < 0 || c >= m_channels)
                    continue;
                const bool later = --m_counters[static_cast<std::size_t>(c)] > 0;
                Write(i, c, later);
            }
            return true;
        },
        false);
}

void CExtractChannel::OnDone()
{
    m_initialised = false;
    m_input = nullptr;
    m_series = nullptr;
    m_counters.clear();
    m_outputDatatypes.clear();
    m_outputSeries.clear();
}

}  // namespace Qev
