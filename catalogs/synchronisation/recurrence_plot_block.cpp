#include "catalogs/synchronisation/recurrence_plot_block.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "catalogs/synchronisation/synchronisation_messages.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IInitInfos.h"
#include "qev/IKernelEventDispatcher.h"

namespace Qev {

using namespace synchronisation;

namespace {

constexpr const char* kTimeSeries = "TimeSeries";
constexpr const char* kOutPlot = "OutPlot";
constexpr const char* kOrder = "Order";
constexpr const char* kEpsilon = "Epsilon";
constexpr const char* kUseMultiple = "UseMultipleEpsilons";
constexpr const char* kThresholds = "MultipleEpsilons";

constexpr const char* kNotAVector = "Multiple thresholds must be provided as a vector, not as a matrix.\n";
constexpr const char* kLengthIsNotN =
    "The theshold vector must have the same size than the number of samples of the input time series.\n";

IMatrix<double>& Cells(IDatatype* matrix) { return *interface_cast<IMatrix<double>>(matrix); }

// The text of a lab-library exception.
std::string TextOf(const KRLibs::IKRException& e)
{
    const std::unique_ptr<char, decltype(&std::free)> text(e.GetDescription(), &std::free);
    return text ? text.get() : "";
}

}  // namespace

CRecurrencePlotImpl::CRecurrencePlotImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kTimeSeries});
}

void CRecurrencePlotImpl::InitSignature()
{
    pin_info input(kTimeSeries);
    input.name(IDS_TIME_SERIES).description(IDS_TIME_SERIES_DESCRIPTION);
    input.required_interfaces(false).add("kernel", datatype_interface_ids::kStaticTimeSeries);
    RegisterKernelInput(input, "generic_datatype");
    RegisterKernelOutput(pin_info(kOutPlot).name(IDS_OUTPUT_PLOT).description(IDS_OUTPUT_PLOT_DESCRIPTION),
                         "double-matrix");
    RegisterDoubleParameter(pin_info(kOrder).name(IDS_ORDER).description(IDS_ORDER_DESCRIPTION), kDefaultOrder);
    RegisterDoubleParameter(pin_info(kEpsilon).name(IDS_THRESHOLD).description(IDS_THRESHOLD_DESCRIPTION),
                            kDefaultEpsilon);
    RegisterBoolParameter(pin_info(kUseMultiple)
                              .name(IDS_USE_MULTIPLE_THRESHOLDS)
                              .description(IDS_USE_MULTIPLE_THRESHOLDS_DESCRIPTION)
                              .run_time(false),
                          kDefaultUseMultiple);
    counted<IMatrixInitInfo> vector = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
    vector->rows = 1;
    vector->columns = kDefaultThresholdCount;
    RegisterParameter(pin_info(kThresholds)
                          .name(IDS_THRESHOLDS_VECTOR)
                          .description(IDS_THRESHOLDS_VECTOR_DESCRIPTION)
                          .type_catalog_id("kernel")
                          .type_class_id("double-matrix")
                          .init_info(vector.get())
                          .enabled(false)
                          .run_time(false)
                          .design_time_init_info(true)
                          .run_time_init_info(false));
    TakeParameters();
    std::fill_n(Cells(m_thresholds).GetData(), kDefaultThresholdCount, kDefaultThreshold);
    SyncEngine();
}

void CRecurrencePlotImpl::TakeParameters()
{
    m_order = GetParameterDatatype<IDouble>(kOrder);
    m_epsilon = GetParameterDatatype<IDouble>(kEpsilon);
    m_useMultiple = GetParameterDatatype<IBool>(kUseMultiple);
    m_thresholds = GetParameterDatatype<IDoubleMatrix>(kThresholds);
}

void CRecurrencePlotImpl::SyncEngine()
{
    const IMatrix<double>& thresholds = Cells(m_thresholds);
    m_engine.SetOrder(m_order->GetValue());
    m_engine.SetEpsilon(m_epsilon->GetValue());
    m_engine.SetUseMultipleEpsilons(m_useMultiple->GetValue());
    m_engine.SetSize(thresholds.GetRows() * thresholds.GetCols());
    m_engine.SetMultipleEpsilon(thresholds.GetData());
    m_thresholdCount = thresholds.GetRows() * thresholds.GetCols();
}

void CRecurrencePlotImpl::CheckSignature()
{
    GetInputSignature(kTimeSeries);
    GetOutputSignature(kOutPlot);
    TakeParameters();
    try {
        SyncEngine();
    } catch (const KRLibs::IKRException& e) {
        // A stored value the engine refuses: the block is declared afresh.
        throw CLogicExceptionImpl("%s", TextOf(e).c_str());
    }
}

void CRecurrencePlotImpl::DoneSignature()
{
    m_order = nullptr;
    m_epsilon = nullptr;
    m_useMultiple = nullptr;
    m_thresholds = nullptr;
}

bool CRecurrencePlotImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    try {
        if (id == kThresholds) {
            const auto* shape = interface_cast<IMatrixInitInfo>(value->GetInitInfo());
            if (shape->rows != 1 && shape->columns != 1) {
                NotifyError("%s", kNotAVector);
                return false;
            }
            const IMatrix<double>& proposed = Cells(value);
            if (KRLibs::recurrence_detail::FirstNegative(proposed.GetData(), proposed.GetRows() * proposed.GetCols()) >=
                0) {
                NotifyError("CKRRecurrencePlot::SetMultipleEpsilon -- Epsilon should not be a negative number.\n");
                return false;
            }
        } else if (id == kEpsilon && interface_cast<IDouble>(value)->GetValue() < 0) {
            NotifyError("CKRRecurrencePlot::SetEpsilon -- Epsilon should not be a negative number.\n");
            return false;
        }
        return true;
    } catch (const IException& e) {
        NotifyWarning("%s", e.GetDescription());
        return false;
    }
}

void CRecurrencePlotImpl::EnableParameter(const char* id, bool enabled)
{
    GetParameterSignature(id)->SetEnabled(enabled);
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireParameterEnabled(this, id, enabled);
}

void CRecurrencePlotImpl::ThresholdsChanged()
{
    IMatrix<double>& thresholds = Cells(m_thresholds);
    const std::int32_t n = thresholds.GetRows() * thresholds.GetCols();
    if (n > m_thresholdCount) {
        std::fill(thresholds.GetData() + m_thresholdCount, thresholds.GetData() + n, kDefaultThreshold);
        NotifyParameterValueChanged(kThresholds, m_thresholds);
    }
    if (n != m_thresholdCount) {
        m_engine.SetSize(n);
        m_thresholdCount = n;
    }
    m_engine.SetMultipleEpsilon(thresholds.GetData());
}

void CRecurrencePlotImpl::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kOrder) {
            m_engine.SetOrder(m_order->GetValue());
        } else if (id == kEpsilon) {
            m_engine.SetEpsilon(m_epsilon->GetValue());
        } else if (id == kUseMultiple) {
            const bool use = m_useMultiple->GetValue();
            EnableParameter(kThresholds, use);
            EnableParameter(kEpsilon, !use);
            m_engine.SetUseMultipleEpsilons(use);
        } else if (id == kThresholds) {
            ThresholdsChanged();
        }
    } catch (const KRLibs::IKRException& e) {
        NotifyError("%s", TextOf(e).c_str());
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CRecurrencePlotImpl::OnInit()
{
    try {
        m_input = GetInputSignature(kTimeSeries)->GetDatatype();
        m_series = interface_cast<ITimeSeries>(m_input);
        const std::int32_t n = m_series->GetNumSamples();
        const std::int32_t c = m_series->GetNumChannels();
        m_engine.SetSize(n);
        m_engine.SetNumChannels(c);
        if (m_useMultiple->GetValue()) {
            if (m_thresholdCount != n) {
                NotifyError("%s", kLengthIsNotN);
                return false;
            }
            // The engine may have kept another size since the thresholds
            // were last given to it.
            m_engine.SetMultipleEpsilon(Cells(m_thresholds).GetData());
        }
        counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
        shape->rows = n;
        shape->columns = n;
        m_output = GetOutputDatatype<IDoubleMatrix>(kOutPlot);
        m_output->Done();
        m_output->Init(shape.get());
        m_samples.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(c), 0.0);
        return true;
    } catch (const KRLibs::IKRException& e) {
        NotifyDebug("%s", TextOf(e).c_str());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

bool CRecurrencePlotImpl::OnExecute()
{
    try {
        const std::int32_t n = m_engine.GetSize();
        const std::int32_t c = m_engine.GetNumChannels();
        if (m_series->GetNumSamples() != n || m_series->GetNumChannels() != c) {
            NotifyError("The input time series has changed its size since the block was initialised.\n");
            return true;
        }
        for (std::int32_t channel = 0; channel < c; ++channel)
            std::copy_n(m_series->GetChannelData(channel), n,
                        m_samples.begin() + static_cast<std::ptrdiff_t>(channel) * n);
        Cells(m_output).SetData(m_engine(m_samples.data()));
        Stamp(m_output);
    } catch (const KRLibs::IKRException& e) {
        NotifyDebug("%s", TextOf(e).c_str());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CRecurrencePlotImpl::OnDone()
{
    m_series = nullptr;
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
