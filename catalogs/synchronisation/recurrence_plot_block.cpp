#include "catalogs/synchronisation/recurrence_plot_block.h"

namespace Qev {

using namespace synchronisation;

namespace {

constexpr const char* kTimeSeries = "TimeSeries";
constexpr const char* kLengthIsNotN =
    "The theshold vector must have the same size than the number of samples of the input time series.\n";

}  // namespace

CRecurrencePlotImpl::CRecurrencePlotImpl(const OBJECT_CREATIONCTX* context) : CRecurrenceBlock_T(context)
{
    ActivateOn({kTimeSeries});
}

void CRecurrencePlotImpl::InitSignature()
{
    RegisterKernelInput(TimeSeriesInput(kTimeSeries), "generic_datatype");
    RegisterKernelOutput(pin_info(kOutPlot).name(IDS_OUTPUT_PLOT).description(IDS_OUTPUT_PLOT_DESCRIPTION),
                         "double-matrix");
    RegisterThresholdParameters();
}

void CRecurrencePlotImpl::CheckSignature()
{
    GetInputSignature(kTimeSeries);
    GetOutputSignature(kOutPlot);
    CheckThresholdParameters();
}

bool CRecurrencePlotImpl::OnInit()
{
    return Reporting(
        [&] {
            m_input = GetInputSignature(kTimeSeries)->GetDatatype();
            m_series = interface_cast<ITimeSeries>(m_input);
            const std::int32_t n = m_series->GetNumSamples();
            const std::int32_t c = m_series->GetNumChannels();
            m_engine.SetSize(n);
            m_engine.SetNumChannels(c);
            if (!ThresholdsFit(n, kLengthIsNotN))
                return false;
            m_output = InitPlot(n, n);
            m_samples.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(c), 0.0);
            return true;
        },
        false);
}

bool CRecurrencePlotImpl::OnExecute()
{
    return Reporting(
        [&] {
            const std::int32_t n = m_engine.GetSize();
            const std::int32_t c = m_engine.GetNumChannels();
            if (m_series->GetNumSamples() != n || m_series->GetNumChannels() != c) {
                NotifyError("%s", kSizeChanged);
                return true;
            }
            CopyChannels(*m_series, n, c, m_samples.data());
            Cells(m_output).SetData(m_engine(m_samples.data()));
            Stamp(m_output);
            return true;
        },
        true);
}

void CRecurrencePlotImpl::OnDone()
{
    m_series = nullptr;
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
