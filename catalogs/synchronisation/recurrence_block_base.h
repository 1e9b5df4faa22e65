#pragma once
// What the recurrence plot and the cross-recurrence plot blocks share: the
// engine they own and the four parameters that set it.
//
// Parameters: Order (double, p of the p-norm, 2; 0 or below: maximum norm),
//             Epsilon (double >= 0, 0.5; disabled while multiple thresholds
//             are used), UseMultipleEpsilons (bool, false; design time only),
//             MultipleEpsilons (double-matrix, a 1 x 100 vector of 0.5, one
//             threshold per row; disabled at first, design time only, its
//             size changeable at design time: it must stay a vector, new
//             entries are 0.5). Negative thresholds are refused.
//
// The engine follows every change; it is sized n x n for a vector of n
// thresholds until Init sizes it for the inputs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "catalogs/synchronisation/KRLibs/recurrence_plot.h"
#include "catalogs/synchronisation/synchronisation_messages.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IInitInfos.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IMatrix.h"
#include "qev/ITimeSeries.h"
#include "sdk/catalog_block.h"

namespace Qev::synchronisation {

inline constexpr const char* kOrder = "Order";
inline constexpr const char* kEpsilon = "Epsilon";
inline constexpr const char* kUseMultiple = "UseMultipleEpsilons";
inline constexpr const char* kThresholds = "MultipleEpsilons";
inline constexpr const char* kOutPlot = "OutPlot";
inline constexpr const char* kSizeChanged =
    "The input time series has changed its size since the block was initialised.\n";

inline IMatrix<double>& Cells(IDatatype* matrix) { return *interface_cast<IMatrix<double>>(matrix); }

// The text of a lab-library exception.
inline std::string TextOf(const KRLibs::IKRException& e)
{
    const std::unique_ptr<char, decltype(&std::free)> text(e.GetDescription(), &std::free);
    return text ? text.get() : "";
}

// A time-series input of the recurrence blocks (static time series).
inline pin_info TimeSeriesInput(const char* id)
{
    pin_info input(id);
    input.name(IDS_TIME_SERIES).description(IDS_TIME_SERIES_DESCRIPTION);
    input.required_interfaces(false).add("kernel", "static_time_series");
    return input;
}

template <class Engine>
class CRecurrenceBlock_T : public CCatalogBlock {
public:
    using CCatalogBlock::CCatalogBlock;

    static constexpr double kDefaultOrder = 2.0;
    static constexpr double kDefaultEpsilon = 0.5;
    static constexpr bool kDefaultUseMultiple = false;
    static constexpr std::int32_t kDefaultThresholdCount = 100;
    static constexpr double kDefaultThreshold = 0.5;

protected:
    // Sizes the engine for n thresholds (n rows).
    virtual void SizeEngine(std::int32_t n) = 0;

    // The four parameters with their defaults, given to the engine.
    void RegisterThresholdParameters()
    {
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

    // A restored block: the stored parameters given to the engine; a value
    // the engine refuses fails the restore.
    void CheckThresholdParameters()
    {
        TakeParameters();
        try {
            SyncEngine();
        } catch (const KRLibs::IKRException& e) {
            throw CLogicExceptionImpl("%s", TextOf(e).c_str());
        }
    }

    void DoneSignature() override
    {
        m_order = nullptr;
        m_epsilon = nullptr;
        m_useMultiple = nullptr;
        m_thresholds = nullptr;
    }

    bool OnChangingParameter(const std::string& id, IDatatype* value) override
    {
        try {
            if (id == kThresholds) {
                const auto* shape = interface_cast<IMatrixInitInfo>(value->GetInitInfo());
                if (shape->rows != 1 && shape->columns != 1) {
                    NotifyError("Multiple thresholds must be provided as a vector, not as a matrix.\n");
                    return false;
                }
                const IMatrix<double>& proposed = Cells(value);
                if (KRLibs::recurrence_detail::FirstNegative(proposed.GetData(),
                                                             proposed.GetRows() * proposed.GetCols()) >= 0) {
                    NotifyError("%s", Engine::kNegativeMultipleEpsilon);
                    return false;
                }
            } else if (id == kEpsilon && interface_cast<IDouble>(value)->GetValue() < 0) {
                NotifyError("%s", Engine::kNegativeEpsilon);
                return false;
            }
            return true;
        } catch (const IException& e) {
            NotifyWarning("%s", e.GetDescription());
            return false;
        }
    }

    void OnChangedParameter(const std::string& id) override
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

    // At Init, with the engine sized for the inputs: false (after the
    // message) when multiple thresholds are used and their count is not
    // `rows`; the engine then takes the thresholds again, since it may have
    // kept another size since they were last given to it.
    bool ThresholdsFit(std::int32_t rows, const char* message)
    {
        if (!m_useMultiple->GetValue())
            return true;
        if (m_thresholdCount != rows) {
            NotifyError("%s", message);
            return false;
        }
        m_engine.SetMultipleEpsilon(Cells(m_thresholds).GetData());
        return true;
    }

    // f's answer; an exception of the lab library or of the kernel is
    // reported at level Debug and gives `failed`.
    template <class F>
    bool Reporting(F f, bool failed)
    {
        try {
            return f();
        } catch (const KRLibs::IKRException& e) {
            NotifyDebug("%s", TextOf(e).c_str());
        } catch (const IException& e) {
            NotifyDebug("%s", e.GetDescription());
        }
        return failed;
    }

    // Initialises the output as a rows x columns double matrix.
    IDoubleMatrix* InitPlot(std::int32_t rows, std::int32_t columns)
    {
        counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
        shape->rows = rows;
        shape->columns = columns;
        IDoubleMatrix* output = GetOutputDatatype<IDoubleMatrix>(kOutPlot);
        output->Done();
        output->Init(shape.get());
        return output;
    }

    Engine m_engine;

private:
    void TakeParameters()
    {
        m_order = GetParameterDatatype<IDouble>(kOrder);
        m_epsilon = GetParameterDatatype<IDouble>(kEpsilon);
        m_useMultiple = GetParameterDatatype<IBool>(kUseMultiple);
        m_thresholds = GetParameterDatatype<IDoubleMatrix>(kThresholds);
    }

    void SyncEngine()
    {
        const IMatrix<double>& thresholds = Cells(m_thresholds);
        const std::int32_t n = thresholds.GetRows() * thresholds.GetCols();
        m_engine.SetOrder(m_order->GetValue());
        m_engine.SetEpsilon(m_epsilon->GetValue());
        m_engine.SetUseMultipleEpsilons(m_useMultiple->GetValue());
        SizeEngine(n);
        m_engine.SetMultipleEpsilon(thresholds.GetData());
        m_thresholdCount = n;
    }

    // A new thresholds vector of n values: entries beyond the old count
    // become 0.5 (and the editors are told), the engine is sized for n.
    void ThresholdsChanged()
    {
        IMatrix<double>& thresholds = Cells(m_thresholds);
        const std::int32_t n = thresholds.GetRows() * thresholds.GetCols();
        if (n > m_thresholdCount) {
            std::fill(thresholds.GetData() + m_thresholdCount, thresholds.GetData() + n, kDefaultThreshold);
            NotifyParameterValueChanged(kThresholds, m_thresholds);
        }
        if (n != m_thresholdCount) {
            SizeEngine(n);
            m_thresholdCount = n;
        }
        m_engine.SetMultipleEpsilon(thresholds.GetData());
    }

    IDouble* m_order = nullptr;
    IDouble* m_epsilon = nullptr;
    IBool* m_useMultiple = nullptr;
    IDoubleMatrix* m_thresholds = nullptr;
    std::int32_t m_thresholdCount = kDefaultThresholdCount;
};

// Copies the samples of a series channel after channel into `samples`.
inline void CopyChannels(const ITimeSeries& series, std::int32_t count, std::int32_t channels, double* samples)
{
    for (std::int32_t c = 0; c < channels; ++c)
        std::copy_n(series.GetChannelData(c), count, samples + static_cast<std::ptrdiff_t>(c) * count);
}

}  // namespace Qev::synchronisation
