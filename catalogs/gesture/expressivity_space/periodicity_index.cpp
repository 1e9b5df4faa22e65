#include "catalogs/gesture/expressivity_space/periodicity_index.h"

#include <algorithm>
#include <cstdint>

#include "common/primitives/stats.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IInitInfos.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kInput = "PeriodicityIndexInput";
constexpr const char* kMethod = "PeriodicityIndexAlgorithmType";
constexpr const char* kSort = "PeriodicityIndexSortByPower";
constexpr const char* kOutput = "PeriodicityIndexOutput";
constexpr const char* kThreshold = "PeriodicityIndexThreshold";
constexpr const char* kM = "PeriodicityIndexM";

constexpr const char* kNegativeM = "Periodicity index: the m parameter cannot be negative.\n";

}  // namespace

PeriodicityIndex::PeriodicityIndex(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void PeriodicityIndex::InitSignature()
{
    pin_info input(kInput);
    input.name("Time Series").description("The time series containing the input data.").required(true);
    input.required_interfaces(false).add("kernel", "static_time_series");
    RegisterKernelInput(input, "generic_datatype");
    pin_info method(kMethod);
    method.name("Algorithm")
        .description("Algorithm to be used to compute the Periodicity Index.")
        .design_time(true)
        .run_time(false)
        .combo({"small2large", "mbest"}, true, true);
    m_method = RegisterIntParameter(method, kDefaultMethod);
    AddMethodParameter(kDefaultMethod);
    m_sort = RegisterBoolParameter(pin_info(kSort)
                                       .name("Sort by power")
                                       .description("Sort (descending) the output periods by their relative power.")
                                       .design_time(true)
                                       .run_time(true),
                                   kDefaultSortByPower);
    RegisterOutput(pin_info(kOutput)
                       .name("Periodicity_Index")
                       .description("The output is a matrix where every couple of lines corresponds to one of the "
                                    "input timeseries channel. The first line reports the period value of the "
                                    "periodic components found and the second line reports the energy associated "
                                    "to each component.")
                       .double_matrix_type());
}

void PeriodicityIndex::AddMethodParameter(std::int32_t method)
{
    if (method == kSmallToLarge) {
        m_threshold = RegisterDoubleParameter(pin_info(kThreshold)
                                                  .name("Energy threshold")
                                                  .description("Signal periodic components with energy higher than "
                                                               "the threshold are reported as output.")
                                                  .design_time(true)
                                                  .run_time(true),
                                              kDefaultThreshold);
    } else if (method == kMBest) {
        pin_info m(kM);
        m.name("m").description("The number of best periods to be extracted.").design_time(true).run_time(false);
        m.int_domain(true).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
        m_m = RegisterIntParameter(m, kDefaultM);
    }
}

void PeriodicityIndex::CheckSignature()
{
    GetInputSignature(kInput);
    m_method = GetParameterDatatype<IInt>(kMethod);
    const std::int32_t method = m_method->GetValue();
    if (method == kSmallToLarge)
        m_threshold = GetParameterDatatype<IDouble>(kThreshold);
    else if (method == kMBest)
        m_m = GetParameterDatatype<IInt>(kM);
    else
        throw CLogicExceptionImpl();
    m_sort = GetParameterDatatype<IBool>(kSort);
    GetOutputSignature(kOutput);
}

void PeriodicityIndex::DoneSignature()
{
    m_method = nullptr;
    m_threshold = nullptr;
    m_m = nullptr;
    m_sort = nullptr;
}

void PeriodicityIndex::OnChangedParameter(const std::string& id)
{
    if (id != kMethod)
        return;
    try {
        auto& parameters = *Signature().GetParameters();
        if (parameters.Contains(kThreshold))
            RemoveParameter(kThreshold);
        if (parameters.Contains(kM))
            RemoveParameter(kM);
        m_threshold = nullptr;
        m_m = nullptr;
        AddMethodParameter(m_method->GetValue());
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool PeriodicityIndex::OnInit()
{
    try {
        m_input = GetInputSignature(kInput)->GetDatatype();
        m_series = interface_cast<IStaticTimeSeries>(m_input);
        m_channels = m_series->GetNumChannels();
        m_samples = m_series->GetNumSamples();
        m_running = m_method->GetValue();
        if (m_running == kMBest) {
            m_columns = m_m->GetValue();
            if (m_columns < 0) {
                NotifyError("%s", kNegativeM);
                return false;
            }
            // Each of the m periods keeps a component of the series' length.
            if (m_columns > limits::kMaxWindowLength ||
                !limits::FitsBuffer(static_cast<std::uint64_t>(m_columns),
                                    static_cast<std::uint64_t>(std::max(m_samples, 1)) * sizeof(double))) {
                NotifyError("m is %d: the %d periods of %d samples each would pass the limits of %d periods and "
                            "%llu bytes.",
                            m_columns, m_columns, m_samples, limits::kMaxWindowLength,
                            static_cast<unsigned long long>(limits::kMaxBufferBytes));
                return false;
            }
        } else {
            m_columns = gesture::PeriodicityTransforms::SmallToLargeCount(m_samples);
        }
        m_outputDatatype = GetOutputDatatype<IDatatype>(kOutput);
        m_output = interface_cast<IMatrix<double>>(m_outputDatatype);
        counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
        shape->rows = 2 * m_channels;
        shape->columns = m_columns;
        m_outputDatatype->Done();
        m_outputDatatype->Init(shape.get());
        m_pairs.assign(static_cast<std::size_t>(m_columns), gesture::PeriodValue{0.0, 0.0});
        m_work.assign(static_cast<std::size_t>(std::max(m_samples, 0)), 0.0);
        m_transforms = std::make_unique<gesture::PeriodicityTransforms>(m_samples);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

bool PeriodicityIndex::OnExecute()
{
    try {
        // The shape is the one of Init: a series that has changed since is not read past its end.
        if (m_series->GetNumChannels() != m_channels || m_series->GetNumSamples() != m_samples) {
            NotifyError("The input time series has changed its size since the block was initialised.\n");
            return true;
        }
        if (m_channels <= 0)
            return true;
        const bool reverse = m_sort->GetValue();
        for (std::int32_t c = 0; c < m_channels; ++c) {
            std::copy_n(m_series->GetChannelData(c), m_samples, m_work.data());
            double mean = 0.0;
            prim::vmean<double>(m_work.data(), m_samples, &mean);
            for (double& v : m_work)
                v -= mean;
            if (m_running == kMBest)
                m_transforms->MBest(m_work.data(), m_columns, m_pairs.data());
            else
                m_transforms->SmallToLarge(m_work.data(), m_threshold->GetValue(), m_pairs.data());
            for (std::int32_t k = 0; k < m_columns; ++k) {
                const std::int32_t column = reverse ? m_columns - 1 - k : k;
                const gesture::PeriodValue& pair = m_pairs[static_cast<std::size_t>(k)];
                m_output->SetValue(2 * c, column, pair.period);
                m_output->SetValue(2 * c + 1, column, pair.value);
            }
        }
        Stamp(m_outputDatatype);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void PeriodicityIndex::OnDone()
{
    m_pairs.clear();
    m_work.clear();
    m_transforms.reset();
    m_input = nullptr;
    m_series = nullptr;
    m_outputDatatype = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
