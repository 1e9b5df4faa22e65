#include "catalogs/synchronisation/generalised_auto_correlation.h"

#include "catalogs/synchronisation/recurrence_rates.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IInitInfos.h"

namespace Qev {

using namespace synchronisation;

namespace {

constexpr const char* kInput = "input";
constexpr const char* kEpsilon = "epsilon";
constexpr const char* kOutputType = "parameter_output_type";
constexpr const char* kFunction = "output_function_of_tau";
constexpr const char* kTauMin = "parameter_tau_min";
constexpr const char* kTauSpread = "parameter_tau_spread";
constexpr const char* kScalarOutput = "output_scalar";
constexpr const char* kTau = "parameter_tau";

constexpr const char* kTooLong = "Tau Min + Tau Spread should not be bigger than the buffer size.\n";
constexpr const char* kSpreadCapped =
    "Value of tau exceedes 2/3 of the buffer size. It will be bounded to such limi.t\n";

pin_info LagParameter(const char* id, const char* name, const char* description, bool runTime)
{
    pin_info info(id);
    info.name(name).description(description).run_time(runTime);
    info.int_domain(true).lower_bound(1, true);
    return info;
}

}  // namespace

CGeneralisedAutoCorrelation::CGeneralisedAutoCorrelation(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CGeneralisedAutoCorrelation::InitSignature()
{
    pin_info input(kInput);
    input.name("Input signal")
        .description("Input signal on which to compute the generalised auto-correlation; the input signal should "
                     "implement the IStaticTimeSeries interface.");
    input.required_interfaces(false).add("kernel", "static_time_series");
    RegisterKernelInput(input, "generic_datatype");
    pin_info epsilon(kEpsilon);
    epsilon.name("Epsilon").description(
        "Specifies the upper bound of the distance of two near points. I.e., two point are considered to be one near "
        "the other one if their distance is belowe this threashold. The value of R in the sum is 1 for near points.");
    epsilon.double_domain(true).lower_bound(0.0, true);
    m_epsilon = RegisterDoubleParameter(epsilon, kDefaultEpsilon);
    pin_info type(kOutputType);
    type.name("Output type")
        .description("Specifies whether the output is a Scalar value, which represents the value of "
                     "RR(epsilon,tau) for for given values of epsilon and tau, or a Function, which represent the "
                     "value of RR(epsilon,*) for a given value of epsilon and all possible values of tau")
        .run_time(false)
        .combo({"Scalar", "Function Of Tau"}, true, true);
    m_outputType = RegisterIntParameter(type, kDefaultOutputType);
    RebuildModePins(kFunctionOfTau);
}

void CGeneralisedAutoCorrelation::RebuildModePins(std::int32_t type)
{
    auto& signature = Signature();
    const auto removeOutput = [&](const char* id) {
        if (signature.GetOutputs()->Contains(id))
            signature.RemoveOutput(id);
    };
    const auto removeParameter = [&](const char* id) {
        if (signature.GetParameters()->Contains(id))
            RemoveParameter(id);
    };
    // The pins of the mode already there (the type set again) stay as they are.
    if ((type == kFunctionOfTau && signature.GetOutputs()->Contains(kFunction)) ||
        (type == kScalar && signature.GetOutputs()->Contains(kScalarOutput)))
        return;
    if (type == kFunctionOfTau) {
        removeOutput(kScalarOutput);
        removeParameter(kTau);
        m_tau = nullptr;
        RegisterKernelOutput(pin_info(kFunction)
                                 .name("RR function of Tau")
                                 .description("This output represents the value of the function RR for each "
                                              "possible Tau in the user-specified domain"),
                             "double-matrix");
        m_tauMin = RegisterIntParameter(
            LagParameter(kTauMin, "Tau Min",
                         "This parameter represents the minimum value of tau for which the output function RR(tau) "
                         "is computed",
                         true),
            kDefaultTauMin);
        m_tauSpread = RegisterIntParameter(
            LagParameter(kTauSpread, "Tau Spread",
                         "This parameter represents the spread of tau, i.e., tau is asusmed to be in the range [Tau "
                         "Min, Tau Min + Tau Spread]. This determines the size of the output function of tau.",
                         false),
            kDefaultTauSpread);
    } else if (type == kScalar) {
        removeOutput(kFunction);
        removeParameter(kTauMin);
        removeParameter(kTauSpread);
        m_tauMin = nullptr;
        m_tauSpread = nullptr;
        RegisterKernelOutput(pin_info(kScalarOutput)
                                 .name("RR value")
                                 .description("This output represents the value of the function RR for given values "
                                              "of Tau and Epsilon"),
                             "double");
        m_tau = RegisterIntParameter(
            LagParameter(kTau, "Tau",
                         "This parameter represents the value of tau for which the output function RR(tau) is "
                         "computed. If it exceeds the length of the input time series, it will be ignored and the "
                         "time series length will be used instead.",
                         true),
            kDefaultTau);
    }
}

void CGeneralisedAutoCorrelation::CheckSignature()
{
    GetInputSignature(kInput);
    m_outputType = GetParameterDatatype<IInt>(kOutputType);
    m_epsilon = GetParameterDatatype<IDouble>(kEpsilon);
    auto& signature = Signature();
    const std::int32_t type = m_outputType->GetValue();
    if (type == kFunctionOfTau) {
        GetOutputSignature(kFunction);
        if (signature.GetOutputs()->Contains(kScalarOutput))
            throw CLogicExceptionImpl();
        m_tauMin = GetParameterDatatype<IInt>(kTauMin);
        m_tauSpread = GetParameterDatatype<IInt>(kTauSpread);
    } else if (type == kScalar) {
        GetOutputSignature(kScalarOutput);
        if (signature.GetOutputs()->Contains(kFunction) || signature.GetParameters()->Contains(kTauMin) ||
            signature.GetParameters()->Contains(kTauSpread))
            throw CLogicExceptionImpl();
        m_tau = GetParameterDatatype<IInt>(kTau);
    }
}

void CGeneralisedAutoCorrelation::DoneSignature()
{
    m_outputType = nullptr;
    m_epsilon = nullptr;
    m_tau = nullptr;
    m_tauMin = nullptr;
    m_tauSpread = nullptr;
}

void CGeneralisedAutoCorrelation::OnChangedParameter(const std::string& id)
{
    if (id != kOutputType)
        return;
    try {
        RebuildModePins(m_outputType->GetValue());
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CGeneralisedAutoCorrelation::OnInit()
{
    try {
        m_input = GetInputSignature(kInput)->GetDatatype();
        m_series = interface_cast<IStaticTimeSeries>(m_input);
        m_channels = m_series->GetNumChannels();
        m_samples = m_series->GetNumSamples();
        m_channelData.assign(static_cast<std::size_t>(m_channels), nullptr);
        const std::int32_t type = m_outputType->GetValue();
        if (type == kScalar)
            return true;
        if (type != kFunctionOfTau)
            return false;
        m_spread = m_tauSpread->GetValue();
        const std::int32_t cap = 2 * m_samples / 3;
        if (m_spread > cap) {
            NotifyWarning("%s", kSpreadCapped);
            m_spread = cap;
        }
        if (m_samples - m_tauMin->GetValue() - m_spread < 1) {
            NotifyError("%s", kTooLong);
            return false;
        }
        counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
        shape->rows = m_spread;
        shape->columns = 1;
        m_output = GetOutputDatatype<IDoubleMatrix>(kFunction);
        m_output->Done();
        m_output->Init(shape.get());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

bool CGeneralisedAutoCorrelation::OnExecute()
{
    try {
        const double epsilon = m_epsilon->GetValue();
        if (m_outputType->GetValue() != kFunctionOfTau || !m_output)
            return true;
        if (m_series->GetNumChannels() != m_channels || m_series->GetNumSamples() != m_samples) {
            NotifyError("The input time series has changed its size since the block was initialised.\n");
            return true;
        }
        for (std::int32_t c = 0; c < m_channels; ++c)
            m_channelData[static_cast<std::size_t>(c)] = m_series->GetChannelData(c);
        const std::int32_t tauMin = m_tauMin->GetValue();
        if (m_samples - tauMin - m_spread < 1) {
            NotifyError("%s", kTooLong);
            return true;
        }
        double* rows = interface_cast<IMatrix<double>>(m_output)->GetData();
        for (std::int32_t i = 0; i < m_spread; ++i)
            rows[i] = RecurrenceRate(m_channelData.data(), m_channels, m_samples, tauMin + i, epsilon);
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CGeneralisedAutoCorrelation::OnDone()
{
    m_series = nullptr;
    m_input = nullptr;
    m_output = nullptr;
    m_channelData.clear();
}

}  // namespace Qev
