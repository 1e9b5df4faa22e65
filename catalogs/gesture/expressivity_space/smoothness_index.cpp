#include "catalogs/gesture/expressivity_space/smoothness_index.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "catalogs/gesture/library/vtk_messages.h"
#include "catalogs/gesture/module_log_lease.h"
#include "common/primitives/stats.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"
#include "qev/IObjectClassReference.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kInput = "input";
constexpr const char* kStdLength = "stdlength";
constexpr const char* kVelocityThreshold = "velocitythreshold";
constexpr const char* kStdThreshold = "standard deviation threshold";
constexpr const char* kUpperLimit = "upperlimit";
constexpr const char* kFilterOrder = "filterorder";
constexpr const char* kOutputType = "outputtype";
constexpr const char* kRadius = "3dcurvatureradius";
constexpr const char* kNaNFraction = "3dcurvaturenanfrac";
constexpr const char* kNaNValue = "3dcurvaturenanvalue";
constexpr const char* kShowVtkWindow = "3dshowvtkwindow";
constexpr const char* kOutput = "output";

constexpr const char* kNotATimeSeries = "SmoothnessIndex: the input must be a TimeSeries.\n";
constexpr const char* kReallocating = "SmoothnessIndex: reallocating structures";
constexpr const char* kWrongChannels = "Smoothness Index: the input TimeSeries must consist of 1, 2 or 3 channels.\n";
constexpr const char* kFilterRefused = "Smoothness Index: error initializing the internal filter.\n";
constexpr const char* kShortBuffer =
    "Smoothness Index: the standard deviation buffer length must be at least 2.\n";

// The filters' values live in the series of derivative orders 1 and 2.
constexpr std::int32_t kFilterFeature = gesture::kSmoothnessIndex;

double Deviation(const std::vector<double>& values)
{
    double deviation = 0.0;
    prim::vstddev(values.data(), static_cast<int>(values.size()), &deviation);
    return deviation;
}

}  // namespace

CSmoothnessIndex::CSmoothnessIndex(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
    gesture::KernelLogLease::Take(GetKernelServices());
}

CSmoothnessIndex::~CSmoothnessIndex() { gesture::KernelLogLease::Give(); }

void CSmoothnessIndex::InitSignature()
{
    pin_info input(kInput);
    input.name("TimeSeries")
        .description("It can be either a sliding window, or buffer, either static or dynamic TimeSeries, either a "
                     "limited or unlimited trajectory, containing the 1D, 2D or 3D coordinates of the sampled "
                     "movement.")
        .required(true);
    input.required_interfaces(false).add("kernel", "time_series");
    RegisterKernelInput(input, "generic_datatype");
    pin_info length(kStdLength);
    length.name("Standard deviation buffer length")
        .description("Length of the internal buffer to compute curvature and velocity standard deviation.")
        .design_time(true)
        .run_time(false);
    length.int_domain(true).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    RegisterIntParameter(length, kDefaultStdLength);
    RegisterDoubleParameter(pin_info(kVelocityThreshold)
                                .name("Velocity threshold")
                                .description("If the input velocity is less than this threshold the Smoothness Index "
                                             "is not computed and is set to zero.")
                                .design_time(true)
                                .run_time(true),
                            kDefaultVelocityThreshold);
    RegisterDoubleParameter(pin_info(kStdThreshold)
                                .name("Standard deviation threshold")
                                .description("If the standard deviation of velocity or curvature is less than this "
                                             "threshold then Smoothness Index is set to the Upper LImit parameter "
                                             "value.")
                                .design_time(true)
                                .run_time(true),
                            kDefaultStdThreshold);
    RegisterDoubleParameter(pin_info(kUpperLimit)
                                .name("Upper Limit")
                                .description("The value of the Smoothness Index value is clipped by this value.")
                                .design_time(true)
                                .run_time(true),
                            kDefaultUpperLimit);
    pin_info order(kFilterOrder);
    order.name("Filter Order")
        .description("The order of the Savitzky-Golay filter, can assume only positive odd vales.")
        .design_time(true)
        .run_time(false);
    order.int_domain(true).lower_bound(0, true).upper_bound(limits::kMaxFilterOrder, true).bounds(BOUNDED_COUNT, limits::kMaxFilterOrder);
    RegisterIntParameter(order, kDefaultFilterOrder);
    pin_info output(kOutputType);
    output.name("Output type")
        .description("The block can compute the trajectory smoothness, curvature and velocity.")
        .design_time(true)
        .run_time(true);
    output.combo({"Smoothness Index", "Curvature", "Velocity"}, true, true);
    RegisterIntParameter(output, kDefaultOutputType);
    pin_info radius(kRadius);
    radius.name("3D curvature radius")
        .description("(Used only if input is 3D!) The radius determining the area where points are looked for.")
        .design_time(true)
        .run_time(true);
    radius.double_domain(true).lower_bound(0.0, true);
    RegisterDoubleParameter(radius, kDefaultRadius);
    pin_info fraction(kNaNFraction);
    fraction.name("3D curvature NaN fraction")
        .description("(Used only if input is 3D!) The proportion of invalied values over which the computed "
                     "curvature is considered invalid.")
        .design_time(true)
        .run_time(true);
    fraction.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
    RegisterDoubleParameter(fraction, kDefaultNaNFraction);
    RegisterDoubleParameter(pin_info(kNaNValue)
                                .name("3D curvature NaN value")
                                .description("(Used only if input is 3D!) The value the block returns in case of "
                                             "invalid curvature.")
                                .design_time(true)
                                .run_time(true),
                            kDefaultNaNValue);
    RegisterBoolParameter(pin_info(kShowVtkWindow)
                              .name("Show the Vtk Debug Window")
                              .description("(Used only if input is 3D!) If set to yes it shows the Vtk Debug Window "
                                           "when Vtk warnings are generated.")
                              .design_time(true)
                              .run_time(false),
                          kDefaultShowVtkWindow);
    RegisterKernelOutput(pin_info(kOutput)
                             .name("Smoothness_Index")
                             .description("This is the smoothness index of the trajectory obtained by collecting the "
                                          "input points."),
                         "double");
    TakeParameters();
}

void CSmoothnessIndex::CheckSignature()
{
    // The signature this block declares, or the older stored form: a static
    // time series required, the output in place.
    const IObjectClassReferenceCollection* interfaces = GetInputSignature(kInput)->GetRequiredInterfaces();
    if (!interfaces || interfaces->GetCount() != 1 ||
        !(interfaces->Contains("kernel", "time_series") || interfaces->Contains("kernel", "static_time_series")))
        throw CLogicExceptionImpl();
    GetOutputSignature(kOutput);
    TakeParameters();
}

void CSmoothnessIndex::TakeParameters()
{
    m_stdLength = GetParameterDatatype<IInt>(kStdLength);
    m_velocityThreshold = GetParameterDatatype<IDouble>(kVelocityThreshold);
    m_stdThreshold = GetParameterDatatype<IDouble>(kStdThreshold);
    m_upperLimit = GetParameterDatatype<IDouble>(kUpperLimit);
    m_filterOrder = GetParameterDatatype<IInt>(kFilterOrder);
    m_outputType = GetParameterDatatype<IInt>(kOutputType);
    m_radius = GetParameterDatatype<IDouble>(kRadius);
    m_nanFraction = GetParameterDatatype<IDouble>(kNaNFraction);
    m_nanValue = GetParameterDatatype<IDouble>(kNaNValue);
    m_showVtkWindow = GetParameterDatatype<IBool>(kShowVtkWindow);
}

void CSmoothnessIndex::OnChangedParameter(const std::string& id)
{
    if (id != kFilterOrder || !m_filterOrder)
        return;
    const std::int32_t order = m_filterOrder->GetValue();
    if (order != limits::OddFilterOrder(order)) {
        m_filterOrder->SetValue(limits::OddFilterOrder(order));
        FireSignatureChanged();
    }
}

void CSmoothnessIndex::Build()
{
    const std::int32_t channels = m_input->GetNumChannels();
    const std::int32_t samples = m_input->GetNumSamples();
    if (channels == m_channels && samples == m_samples)
        return;
    NotifyDebug("%s", kReallocating);
    if (channels > kMaximumChannels) {
        NotifyError("%s", kWrongChannels);
        throw CLogicExceptionImpl();
    }
    m_channels = -1;
    m_samples = -1;
    if (channels < 1 || m_filters.Build(GetKernelServices(), channels, samples, 1.0, m_filterOrder->GetValue()) >= 0) {
        m_filters.Release();
        NotifyError("%s", kFilterRefused);
        throw CLogicExceptionImpl();
    }
    m_channels = channels;
    m_samples = samples;
}

bool CSmoothnessIndex::OnInit()
{
    try {
        m_channels = -1;
        m_samples = -1;
        m_planes = std::make_unique<KRLibs::CKRPlaneFitCurvature>();
        m_inputDatatype = GetInputSignature(kInput)->GetDatatype();
        m_input = dynamic_cast<IStaticTimeSeries*>(m_inputDatatype);
        m_dynamic = false;
        if (!m_input) {
            m_input = dynamic_cast<IDynamicTimeSeries*>(m_inputDatatype);
            m_dynamic = m_input != nullptr;
        }
        if (!m_input) {
            NotifyDebug("%s", kNotATimeSeries);
            return false;
        }
        TakeParameters();
        // Stored values past the limits (a patch file may hold a domain without them).
        if (m_stdLength->GetValue() > limits::kMaxWindowLength || m_filterOrder->GetValue() > limits::kMaxFilterOrder) {
            NotifyError("%s.", m_stdLength->GetValue() > limits::kMaxWindowLength
                                   ? limits::PastLimitText("The standard deviation buffer length",
                                                           m_stdLength->GetValue(), limits::kMaxWindowLength)
                                         .c_str()
                                   : limits::PastLimitText("The filter order", m_filterOrder->GetValue(),
                                                           limits::kMaxFilterOrder)
                                         .c_str());
            throw CLogicExceptionImpl();
        }
        for (IDouble* value : {m_velocityThreshold, m_stdThreshold, m_upperLimit})
            if (value->GetValue() < 0.0) {
                value->SetValue(0.0);
                NotifyParameterValueChanged(value == m_velocityThreshold ? kVelocityThreshold
                                            : value == m_stdThreshold   ? kStdThreshold
                                                                        : kUpperLimit,
                                            value);
            }
        Build();
        const std::int32_t length = m_stdLength->GetValue();
        if (length < kMinimumStdLength) {
            NotifyError("%s", kShortBuffer);
            throw CLogicExceptionImpl();
        }
        m_curvatures.assign(static_cast<std::size_t>(length), 0.0);
        m_velocities.assign(static_cast<std::size_t>(length), 0.0);
        m_output = GetOutputDatatype<IDouble>(kOutput);
        m_output->Init(nullptr);
        KRLibs::SetVtkWarningDisplay(m_showVtkWindow->GetValue());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    m_filters.Release();
    return false;
}

double CSmoothnessIndex::Curvature3D()
{
    const double* x = m_input->GetChannelData(0);
    const double* y = m_input->GetChannelData(1);
    const double* z = m_input->GetChannelData(2);
    m_planes->Reset(static_cast<std::size_t>(m_samples));
    for (std::int32_t i = 0; i < m_samples; ++i)
        m_planes->SetPoint(static_cast<std::size_t>(i), x[i], y[i], z[i]);
    return m_planes->Average(m_radius->GetValue(), m_nanFraction->GetValue(), m_nanValue->GetValue());
}

bool CSmoothnessIndex::OnExecute()
{
    if (!m_output)
        return true;
    if (m_dynamic)
        Build();
    for (std::int32_t c = 0; c < m_channels; ++c)
        m_filters.Load(kFilterFeature, c, m_input->GetChannelData(c));
    m_filters.Apply(kFilterFeature);

    double k = 0.0;
    double v = 0.0;
    if (m_channels == 1) {
        const double dy = m_filters.Last(1, 0);
        const double ddy = m_filters.Last(2, 0);
        k = std::fabs(ddy) / std::pow(1.0 + dy * dy, 1.5);
        v = dy;
    } else {
        const double dx = m_filters.Last(1, 0);
        const double dy = m_filters.Last(1, 1);
        const double dz = m_channels == 3 ? m_filters.Last(1, 2) : 0.0;
        v = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (m_channels == 3)
            k = Curvature3D();
        else if (v > 0.0)
            k = std::fabs(dx * m_filters.Last(2, 1) - m_filters.Last(2, 0) * dy) / (v * v * v);
    }
    std::move(m_curvatures.begin() + 1, m_curvatures.end(), m_curvatures.begin());
    std::move(m_velocities.begin() + 1, m_velocities.end(), m_velocities.begin());
    m_curvatures.back() = k;
    m_velocities.back() = v;

    double value = 0.0;
    switch (m_outputType->GetValue()) {
    case kCurvature:
        value = k;
        break;
    case kVelocity:
        value = v;
        break;
    default:
        if (v > m_velocityThreshold->GetValue()) {
            const double sk = Deviation(m_curvatures);
            const double sv = Deviation(m_velocities);
            const double threshold = m_stdThreshold->GetValue();
            value = threshold > sk || threshold > sv ? m_upperLimit->GetValue() : 1.0 / (sv * sk);
        }
        break;
    }
    m_output->SetValue(value);
    m_output->SetCreationTime(Now());
    return true;
}

void CSmoothnessIndex::OnDone()
{
    m_filters.Release();
    m_curvatures.clear();
    m_velocities.clear();
    m_planes.reset();
    m_inputDatatype = nullptr;
    m_input = nullptr;
    m_output = nullptr;
    m_channels = -1;
    m_samples = -1;
}

}  // namespace Qev
