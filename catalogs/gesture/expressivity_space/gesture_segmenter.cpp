#include "catalogs/gesture/expressivity_space/gesture_segmenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <numeric>

#include "catalogs/gesture/labelled_items.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IGeometric3D.h"
#include "qev/ITemporalData.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kSkeletonMode = "Skeleton_Mode";
constexpr const char* kFiringThreshold = "Firing_Threshold";
constexpr const char* kNoiseThreshold = "Noise_Threshold";
constexpr const char* kFilterOrder = "Filter_Order";
constexpr const char* kInput = "Input_skeleton";
constexpr const char* kGesturing = "Gesturing";
constexpr const char* kGestureStart = "Gesture_Start";
constexpr const char* kGestureEnd = "Gesture_End";
constexpr const char* kEnergyOutput = "KineticEnergyIndexOutput";
constexpr const char* kThresholdDescription = "the minimum threshold that the index must have to trigger the gesture "
                                              "start";

constexpr const char* kPointClass = "base_geometric_point_3d_double";
constexpr const char* kSetClass = "base_geometric_labelled_set_3d_double";

constexpr const char* kFilterFailed = "Gesture Segmentes: error initializing the internal filter for movement index.\n";
constexpr const char* kNoTimeStep =
    "Gesture Segmentes: the skeleton is no later than the previous one: it is skipped.\n";

constexpr gesture::PointListIds kListIds{kSkeletonMode,
                                         "Input type, a preset of kinect points can be selected",
                                         "PointNumber",
                                         CGestureSegmenter::kInitialPointCount,
                                         "FileName",
                                         "SaveToFile",
                                         "LoadFromFile",
                                         0};

// Calls `visit` with the label and the 3D double point of every item of the
// set that is one.
template <class F>
void ForEachPoint(ILabelledSet& set, F visit)
{
    gesture::ForEachItem(set, [&](const char* label, IDatatype* item) {
        if (item && std::strcmp(item->GetClass()->GetID(), kPointClass) == 0)
            visit(label, CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(item)));
    });
}

}  // namespace

CGestureSegmenter::CGestureSegmenter(const OBJECT_CREATIONCTX* context)
    : CGestureProcessingBlock(context), m_list(*this, kListIds, gesture::PointListKind::kCoreJoints)
{
    ActivateOn({kInput});
}

void CGestureSegmenter::InitSignature()
{
    m_list.DeclarePresetParameter();
    pin_info firing(kFiringThreshold);
    firing.name("Firing Threshold").description(kThresholdDescription);
    firing.double_domain(true).lower_bound(0.0, true);
    m_firingThreshold = RegisterDoubleParameter(firing, kDefaultFiringThreshold);
    pin_info noise(kNoiseThreshold);
    noise.name("Noise Threshold").description(kThresholdDescription);
    noise.double_domain(true).lower_bound(0.0, true);
    m_noiseThreshold = RegisterDoubleParameter(noise, kDefaultNoiseThreshold);
    pin_info order(kFilterOrder);
    order.name("Filter Order")
        .description("The order of the Savitzky-Golay filter, can assume positive odd vales only")
        .run_time(false);
    order.int_domain(true).lower_bound(kSmallestFilterOrder, true).upper_bound(limits::kMaxFilterOrder, true).bounds(BOUNDED_COUNT, limits::kMaxFilterOrder);
    m_filterOrder = RegisterIntParameter(order, kDefaultFilterOrder);
    m_list.DeclareListParameters();
    m_list.ApplyLabelPreset();
    m_list.RegisterPointsList();
    RegisterInput(pin_info(kInput).name("Input skeleton")
                      .description("A geometric 3D labelled set containing a set of points")
                      .type_catalog_id("base").type_class_id(kSetClass).required(false));
    RegisterKernelOutput(pin_info(kGesturing).name("Gesturing").description("Tells if a gesture is in progress or not"),
                         "bool");
    RegisterKernelOutput(pin_info(kGestureStart).name("Gesture Start")
                             .description("Trigger that tells when a new gesture is started"),
                         "trigger");
    RegisterKernelOutput(
        pin_info(kGestureEnd).name("Gesture End").description("Trigger that tells when a gesture is ended"), "trigger");
    RegisterKernelOutput(pin_info(kEnergyOutput).name("Kinetic Energy Index")
                             .description("The Kinetic Energy Index of the input 3D objects. Depending on the block's "
                                          "parameters the index is computed on points or lines."),
                         "double");
}

void CGestureSegmenter::CheckSignature()
{
    m_filterOrder = GetParameterDatatype<IInt>(kFilterOrder);
    m_firingThreshold = GetParameterDatatype<IDouble>(kFiringThreshold);
    m_noiseThreshold = GetParameterDatatype<IDouble>(kNoiseThreshold);
    m_list.FetchParameters();
    GetInputSignature(kInput);
    GetOutputSignature(kGestureStart);
    GetOutputSignature(kGestureEnd);
    GetOutputSignature(kGesturing);
    if (!m_list.ReadPointsList())
        throw CLogicExceptionImpl("Reset signature");
    GetOutputSignature(kEnergyOutput);
}

void CGestureSegmenter::DoneSignature()
{
    m_firingThreshold = nullptr;
    m_noiseThreshold = nullptr;
    m_filterOrder = nullptr;
}

bool CGestureSegmenter::OnChangingParameter(const std::string& id, IDatatype* value)
{
    return m_list.AcceptsChange(id, value);
}

void CGestureSegmenter::OnChangedParameter(const std::string& id)
{
    try {
        if (m_list.OnChangedParameter(id))
            return;
        if (id == kFilterOrder) {
            IInt* order = GetParameterDatatype<IInt>(kFilterOrder);
            if (order->GetValue() != limits::OddFilterOrder(order->GetValue())) {
                order->SetValue(limits::OddFilterOrder(order->GetValue()));
                FireSignatureChanged();
            }
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CGestureSegmenter::OnInit()
{
    try {
        // Nothing may be linked to the input yet: it is taken again when a
        // skeleton arrives.
        m_input = dynamic_cast<ILabelledSet*>(GetInputSignature(kInput)->GetDatatype());
        m_startOutput = GetOutputDatatype<IDatatype>(kGestureStart);
        m_endOutput = GetOutputDatatype<IDatatype>(kGestureEnd);
        m_gesturingOutput = GetOutputDatatype<IBool>(kGesturing);
        const counted<ITemporalDataInitInfo> info = NewInitInfo<ITemporalDataInitInfo>("base", "temporal_data");
        info->SetSamplingRate(1.0);
        info->SetSamplesPerChannel(kEnergySamples);
        info->SetChannels(1);
        info->SetRange(-kSeriesRange, kSeriesRange);
        m_energyData = NewDatatype<IDatatype>("base", "temporal_data");
        m_energyData->Init(info.get());
        m_filterData = NewDatatype<IDatatype>("base", "temporal_data");
        m_filterData->Init(info.get());
        m_energyHistory = CheckCastResult(dynamic_cast<IStaticTimeSeries*>(m_energyData.get()));
        m_filterSeries = CheckCastResult(dynamic_cast<IStaticTimeSeries*>(m_filterData.get()));
        const std::int32_t order = m_filterOrder->GetValue();
        // A stored order past the limit (a patch file may hold a domain without it).
        if (order < kSmallestFilterOrder || order > limits::kMaxFilterOrder) {
            NotifyError("The filter order is %d: it must lie between %d and %d.", order, kSmallestFilterOrder,
                        limits::kMaxFilterOrder);
            return false;
        }
        if (!m_filter.Setup(m_filterSeries, order, order / 2 + 1, false, 0)) {
            NotifyError("%s", kFilterFailed);
            throw CLogicExceptionImpl();
        }
        m_previous.clear();
        m_previousTime = 0;
        m_havePrevious = false;
        m_variances.clear();
        m_energyOutput = GetOutputDatatype<IDouble>(kEnergyOutput);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return false;
}

bool CGestureSegmenter::OnStart()
{
    m_gesturing = false;
    m_energyCount = 0;
    return true;
}

bool CGestureSegmenter::Velocity(const std::string& label, double dt, double v[3])
{
    const auto previous = m_previous.find(label);
    if (previous == m_previous.end() || !m_input->Contains(label.c_str()))
        return false;
    IDatatype* item = m_input->GetItem(label.c_str());
    if (!item || std::strcmp(item->GetClass()->GetID(), kPointClass) != 0)
        return false;
    auto* point = CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(item));
    v[0] = (point->GetX() - previous->second.x) / dt;
    v[1] = (point->GetY() - previous->second.y) / dt;
    v[2] = (point->GetZ() - previous->second.z) / dt;
    return true;
}

bool CGestureSegmenter::ComputeKineticEnergy(double dt, double& energy)
{
    try {
        double sum = 0.0;
        for (const auto& [label, weight] : m_list.Labels()) {
            double v[3];
            if (Velocity(label, dt, v))
                sum += (weight ? weight->GetValue() : 0.0) * 0.5 * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        }
        energy = sum;
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

std::map<std::string, double> CGestureSegmenter::ComputeJointSpeeds(double dt)
{
    std::map<std::string, double> speeds;
    try {
        for (const auto& [label, weight] : m_list.Labels()) {
            double v[3];
            if (Velocity(label, dt, v))
                speeds[label] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        speeds.clear();
    }
    return speeds;
}

bool CGestureSegmenter::IsBelowNoiseThreshold(const std::map<std::string, double>& speeds)
{
    double mean = 0.0;
    for (const auto& [label, speed] : speeds) {
        std::deque<double>& history = m_speeds[label];
        if (history.size() >= kSpeedHistory)
            history.pop_front();
        history.push_back(speed);
        if (history.size() == kSpeedHistory) {
            const double average = std::accumulate(history.begin(), history.end(), 0.0) / kSpeedHistory;
            double variance = 0.0;
            for (const double v : history)
                variance += (v - average) * (v - average);
            variance /= kSpeedHistory;
            std::deque<double>& variances = m_variances[label];
            if (variances.size() >= kVarianceHistory)
                variances.pop_front();
            variances.push_back(variance);
            if (variances.size() == kVarianceHistory)
                mean = std::accumulate(variances.begin(), variances.end(), 0.0) / kVarianceHistory;
        }
    }
    return m_noiseThreshold->GetValue() > mean;
}

void CGestureSegmenter::KeepPreviousSkeleton(TIME time)
{
    m_previous.clear();
    m_previousTime = time;
    m_havePrevious = true;
    ForEachPoint(*m_input, [this](const char* label, IGeometricPoint3DDouble* point) {
        m_previous[label] = Point{point->GetX(), point->GetY(), point->GetZ()};
    });
}

bool CGestureSegmenter::OnExecute()
{
    try {
        if (!m_input)
            m_input = GetInputDatatype<ILabelledSet>(kInput);
        const TIME time = m_input->GetCreationTime();
        const double dt = static_cast<double>(time - m_previousTime) / 1e7;
        if (m_havePrevious && !(dt > 0.0)) {
            NotifyDebug("%s", kNoTimeStep);
            return true;
        }
        double energy = 0.0;
        if (!ComputeKineticEnergy(dt, energy))
            return false;
        const bool still = IsBelowNoiseThreshold(ComputeJointSpeeds(dt));
        KeepPreviousSkeleton(time);

        double* history = m_energyHistory->GetChannelData(0);
        if (m_energyCount < kEnergySamples) {
            history[m_energyCount++] = energy;
            return true;
        }
        std::copy(history + 1, history + kEnergySamples, history);
        history[kEnergySamples - 1] = energy;

        double* smoothed = m_filterSeries->GetChannelData(0);
        std::copy(history, history + kEnergySamples, smoothed);
        m_filter.Apply();
        const double index = smoothed[kEnergySamples - 1];
        m_energyOutput->SetValue(index);
        Stamp(m_energyOutput);

        const double firing = m_firingThreshold->GetValue();
        if (!m_gesturing) {
            if (index >= firing && !still) {
                Stamp(m_startOutput);
                m_gesturing = true;
            }
        } else if (firing > index) {
            Stamp(m_endOutput);
            m_gesturing = false;
        }
        m_gesturingOutput->SetValue(m_gesturing);
        Stamp(m_gesturingOutput);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return false;
}

void CGestureSegmenter::OnDone()
{
    m_input = nullptr;
    m_startOutput = nullptr;
    m_endOutput = nullptr;
    m_gesturingOutput = nullptr;
}

}  // namespace Qev
