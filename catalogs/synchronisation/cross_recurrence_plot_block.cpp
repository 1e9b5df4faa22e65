#include "catalogs/synchronisation/cross_recurrence_plot_block.h"

namespace Qev {

using namespace synchronisation;

namespace {

constexpr const char* kTimeSeries1 = "TimeSeries1";
constexpr const char* kTimeSeries2 = "TimeSeries2";
constexpr const char* kChannelsDiffer = "The input time series must have the same number of channels.\n";
constexpr const char* kLengthIsNotN1 =
    "The threshold vector must have the same size than the number of samples of the first input time series.\n";

}  // namespace

CCrossRecurrencePlotImpl::CCrossRecurrencePlotImpl(const OBJECT_CREATIONCTX* context) : CRecurrenceBlock_T(context)
{
    ActivateOn({kTimeSeries1});
}

void CCrossRecurrencePlotImpl::InitSignature()
{
    RegisterKernelInput(TimeSeriesInput(kTimeSeries1), "generic_datatype");
    RegisterKernelInput(TimeSeriesInput(kTimeSeries2), "generic_datatype");
    RegisterKernelOutput(pin_info(kOutPlot).name(IDS_OUTPUT_PLOT).description(IDS_OUTPUT_PLOT_DESCRIPTION),
                         "double-matrix");
    RegisterThresholdParameters();
}

void CCrossRecurrencePlotImpl::CheckSignature()
{
    GetInputSignature(kTimeSeries1);
    GetInputSignature(kTimeSeries2);
    GetOutputSignature(kOutPlot);
    CheckThresholdParameters();
}

bool CCrossRecurrencePlotImpl::OnInit()
{
    return Reporting(
        [&] {
            m_firstInput = GetInputSignature(kTimeSeries1)->GetDatatype();
            m_secondInput = GetInputSignature(kTimeSeries2)->GetDatatype();
            m_first = interface_cast<ITimeSeries>(m_firstInput);
            m_second = interface_cast<ITimeSeries>(m_secondInput);
            const std::int32_t rows = m_first->GetNumSamples();
            const std::int32_t columns = m_second->GetNumSamples();
            const std::int32_t channels = m_first->GetNumChannels();
            m_engine.SetSize(rows, columns);
            if (m_second->GetNumChannels() != channels) {
                NotifyError("%s", kChannelsDiffer);
                return false;
            }
            m_engine.SetNumChannels(channels);
            if (!ThresholdsFit(rows, kLengthIsNotN1))
                return false;
            m_output = InitPlot(rows, columns);
            m_firstSamples.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(channels), 0.0);
            m_secondSamples.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(channels), 0.0);
            return true;
        },
        false);
}

bool CCrossRecurrencePlotImpl::OnExecute()
{
    return Reporting(
        [&] {
            const std::int32_t rows = m_engine.GetNumRows();
            const std::int32_t columns = m_engine.GetNumColumns();
            const std::int32_t c = m_engine.GetNumChannels();
            if (m_first->GetNumSamples() != rows || m_second->GetNumSamples() != columns ||
                m_first->GetNumChannels() != c || m_second->GetNumChannels() != c) {
                NotifyError("%s", kSizeChanged);
                return true;
            }
            CopyChannels(*m_first, rows, c, m_firstSamples.data());
            CopyChannels(*m_second, columns, c, m_secondSamples.data());
            Cells(m_output).SetData(m_engine(m_firstSamples.data(), m_secondSamples.data()));
            Stamp(m_output);
            return true;
        },
        true);
}

void CCrossRecurrencePlotImpl::OnDone()
{
    m_first = nullptr;
    m_second = nullptr;
    m_firstInput = nullptr;
    m_secondInput = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
