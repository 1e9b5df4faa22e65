#include "catalogs/opencv/lk_pyramid_tracker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "catalogs/opencv/point_labels.h"
#include "common/primitives/copy.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/block_limits.h"

namespace Qev::opencv {


namespace {

// A window or an iteration count below 1 is the flow's to refuse, at the
// first frame.
constexpr std::int32_t kUnbounded = std::numeric_limits<std::int32_t>::min();

constexpr const char* kInputID = "input_image";
constexpr const char* kSetID = "input_geometric_labeled_set";
constexpr const char* kOutputID = "output_geometric_labeled_set";
constexpr const char* kTriggerID = "output_lost_points";
constexpr const char* kPointsID = "points_to_tracks";
constexpr const char* kLevelID = "level";
constexpr const char* kRateID = "rate";
constexpr const char* kWindowID = "window_size";
constexpr const char* kIterationsID = "num_iteration";
constexpr const char* kThresholdID = "quality_level";
constexpr const char* kLostID = "LostPoints";
constexpr const char* kDistanceID = "max_distance";

constexpr const char* kPointSet = "geometric_labelled_set_2d_double";

prim::View<prim::u8> ViewOf(IImage& image)
{
    return {static_cast<prim::u8*>(static_cast<IMemoryBuffer&>(image).GetBuffer()), image.GetStep()};
}

}  // namespace

CLKIpp::CLKIpp(const OBJECT_CREATIONCTX* context) : COpenCVBlock(context, kInputID)
{
    std::fill(std::begin(m_kernel), std::end(m_kernel), prim::s16{1});
}

void CLKIpp::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("Input Image")
                      .description("The block computes optical flow of the input image")
                      .image_type()
                      .read_write(true));
    RegisterInput(pin_info(kSetID)
                      .name("Input Geometric Labelled Set")
                      .description("Initial list of points to track")
                      .type_catalog_id("base")
                      .type_class_id(kPointSet));
    RegisterOutput(pin_info(kOutputID)
                       .name("Output Geometric Labelled Set")
                       .description("List of points after optical flow processing")
                       .type_catalog_id("base")
                       .type_class_id(kPointSet));
    RegisterKernelOutput(pin_info(kTriggerID)
                             .name("Load new labelled set")
                             .description("Request to load new labelled set because there are too many lost points"),
                         "trigger");
    pin_info points(kPointsID);
    points.name("Points To Track").description("Number of features points to track").run_time(false);
    points.int_domain(true).lower_bound(0, true).upper_bound(limits::kMaxTrackedPoints, true).bounds(BOUNDED_COUNT, limits::kMaxTrackedPoints);
    RegisterIntParameter(points, kDefaultPoints);
    pin_info level(kLevelID);
    level.name("Max Level")
        .description("Pyramid level to start the operation.The function starts operation on the highest pyramid level "
                     "(smallest image) that is specified by the maxLev parameter in the centered search window.If "
                     "the number of level is high the algorithm is slow.")
        .run_time(false);
    level.int_domain(true).lower_bound(1, true).upper_bound(kMostLevels, true);
    RegisterIntParameter(level, kDefaultLevels);
    pin_info rate(kRateID);
    rate.name("Rate").description("Ratio between neighbouring levels (1<Rate<=10 ).").run_time(false);
    rate.double_domain(true).lower_bound(1.0, true).upper_bound(kHighestRate, true);
    RegisterDoubleParameter(rate, kDefaultRate);
    pin_info window(kWindowID);
    window.name("Window size").description("Size of the square search window.").run_time(false);
    window.int_domain(true).upper_bound(limits::kMaxWindowSide, true).bounds(BOUNDED_MEMORY, limits::kMaxWindowSide);
    RegisterIntParameter(window, kDefaultWindow);
    pin_info iterations(kIterationsID);
    iterations.name("Iteration Number")
        .description("Maximum number of algorithm iterations for each pyramid level.")
        .run_time(false);
    iterations.int_domain(true).upper_bound(limits::kMaxRepetitions, true).bounds(BOUNDED_REPETITION, limits::kMaxRepetitions);
    RegisterIntParameter(iterations, kDefaultIterations);
    pin_info threshold(kThresholdID);
    threshold.name("Threshold")
        .description("Threshold value. The operation for i-th feature point on the given pyramid level finishes if "
                     "new position of the point is found.  ( sqrt((dx^2)+(dy^2))< Threshold )")
        .run_time(false);
    threshold.double_domain(true).lower_bound(0.0, true);
    RegisterDoubleParameter(threshold, kDefaultThreshold);
    pin_info lost(kLostID);
    lost.name("LostPoint")
        .description("Maximum number of lost points after that the block generates a request to create new "
                     "features.")
        .run_time(false);
    lost.int_domain(true).lower_bound(0, true);
    RegisterIntParameter(lost, kDefaultLostPoints);
    pin_info distance(kDistanceID);
    distance.name("Maximum distance.")
        .description("Maximum distance between new and old feautures. If the difference between new and old pointis "
                     "greather then this parameter the point is lost.")
        .run_time(false);
    distance.double_domain(true).lower_bound(0.0, true);
    RegisterDoubleParameter(distance, kDefaultMaximumDistance);
    BindParameters();
}

void CLKIpp::BindParameters()
{
    m_pointsParameter = GetParameterDatatype<IInt>(kPointsID);
    m_levelParameter = GetParameterDatatype<IInt>(kLevelID);
    m_rateParameter = GetParameterDatatype<IDouble>(kRateID);
    m_windowParameter = GetParameterDatatype<IInt>(kWindowID);
    m_iterationsParameter = GetParameterDatatype<IInt>(kIterationsID);
    m_thresholdParameter = GetParameterDatatype<IDouble>(kThresholdID);
    m_lostParameter = GetParameterDatatype<IInt>(kLostID);
    m_distanceParameter = GetParameterDatatype<IDouble>(kDistanceID);
}

void CLKIpp::CheckSignature()
{
    GetInputSignature(kInputID);
    GetInputSignature(kSetID);
    GetOutputSignature(kOutputID);
    GetOutputSignature(kTriggerID);
    BindParameters();
    for (const Bounded& count : Counts())
        limits::CheckStoredCount(count.what, count.parameter->GetValue(), count.lowest, count.highest);
}

std::array<CLKIpp::Bounded, 3> CLKIpp::Counts() const
{
    return {{{"Points To Track", m_pointsParameter, 0, limits::kMaxTrackedPoints},
             {"Window size", m_windowParameter, kUnbounded, limits::kMaxWindowSide},
             {"Iteration Number", m_iterationsParameter, kUnbounded, limits::kMaxRepetitions}}};
}

bool CLKIpp::OnInit()
{
    for (const Bounded& count : Counts())
        if (const std::int32_t value = count.parameter->GetValue(); value < count.lowest || value > count.highest) {
            NotifyError("%s is %d: it must lie between %d and %d.\n", count.what, value, count.lowest,
                        count.highest);
            return false;
        }
    m_input = GetInputDatatype<IImage>(kInputID);
    m_set.Bind(GetInputSignature(kSetID));
    m_count = std::max(m_pointsParameter->GetValue(), 0);
    m_levels = m_levelParameter->GetValue();
    m_rate = m_rateParameter->GetValue();
    m_window = m_windowParameter->GetValue();
    m_iterations = m_iterationsParameter->GetValue();
    m_threshold = m_thresholdParameter->GetValue();
    m_lostLimit = m_lostParameter->GetValue();
    m_maximumDistance = m_distanceParameter->GetValue();

    IImageInitInfo& frame = ImageInitInfoOf(m_input);
    m_previousFrame = NewDatatype<IImage>("base", "image");
    m_previousFrame->Init(&frame);
    m_currentFrame = NewDatatype<IImage>("base", "image");
    m_currentFrame->Init(&frame);
    m_width = m_input->GetWidth();
    m_height = m_input->GetHeight();

    const auto n = static_cast<std::size_t>(m_count);
    m_previous.assign(n, prim::PointF());
    m_next.assign(n, prim::PointF());
    m_status.assign(n, 0);
    m_errors.assign(n, 0.0f);
    m_firstFrame = true;
    m_refusalPosted = false;
    m_labelBase = 0;
    m_point = NewDatatype<IPoint2DDouble>("base", "point_2d_double");
    m_output = GetOutputDatatype<ILabelledSet>(kOutputID);

    // The primitives' set-up; a refusal is told at the first frame it stops.
    const prim::Size size{m_width, m_height};
    const auto rate = static_cast<prim::f32>(m_rate);
    m_pyramidSetUp = prim::Status::Ok;
    for (PyramidRole& role : m_roles) {
        role = PyramidRole();
        prim::Status status = prim::Pyramid::create(m_levels, size, rate, &role.pyramid);
        if (prim::ok(status))
            status = prim::PyramidLayerDown::create(size, rate, m_kernel, kKernelSize, prim::Interp::Linear,
                                                    &role.layerDown);
        if (prim::ok(status)) {
            role.levels.resize(role.pyramid->level.size());
            for (std::size_t i = 1; i < role.pyramid->level.size(); ++i) {
                prim::PyramidLevel& level = role.pyramid->level[i];
                role.levels[i].assign(static_cast<std::size_t>(level.roi.width) * level.roi.height, 0);
                level.ptr = role.levels[i].data();
                level.step = level.roi.width;
            }
        } else if (prim::ok(m_pyramidSetUp)) {
            m_pyramidSetUp = status;
        }
    }
    m_flow.reset();
    m_flowSetUp = prim::OpticalFlowPyrLK::create(size, m_window, prim::Hint::Fast, &m_flow);
    m_currentRole = 0;
    m_trigger = GetOutputDatatype<IDatatype>(kTriggerID);
    return true;
}

bool CLKIpp::Accepted(prim::Status status, const char* what)
{
    if (!prim::is_error(status))
        return true;
    if (!std::exchange(m_refusalPosted, true))
        NotifyError("%s: %s\n", what, prim::status_text(status));
    return false;
}

void CLKIpp::ReadPointSet()
{
    auto* set = m_set.Get<ILabelledSet>();
    if (!set)
        return;
    std::size_t k = 0;
    const counted<ILabelledSet::iterator_type> end(set->End());
    for (const counted<ILabelledSet::iterator_type> at(set->Begin()); k < m_next.size() && !at->IsEqual(end.get());
         at->Next(), ++k) {
        if (const auto* point = dynamic_cast<const IPoint2DDouble*>(at->Get())) {
            const prim::PointF pixels{static_cast<prim::f32>(point->GetX() * m_width),
                                      static_cast<prim::f32>(point->GetY() * m_height)};
            m_previous[k] = pixels;
            m_next[k] = pixels;
        }
    }
}

prim::Status CLKIpp::BuildPyramid(PyramidRole& role)
{
    if (!prim::ok(m_pyramidSetUp))
        return m_pyramidSetUp;
    std::vector<prim::PyramidLevel>& levels = role.pyramid->level;
    levels[0].ptr = ViewOf(*m_currentFrame).ptr;
    levels[0].step = m_currentFrame->GetStep();
    for (std::size_t i = 1; i < levels.size(); ++i) {
        const prim::PyramidLevel& from = levels[i - 1];
        const prim::PyramidLevel& to = levels[i];
        const prim::Status status = role.layerDown->run({from.ptr, from.step}, from.roi, {to.ptr, to.step}, to.roi);
        if (prim::is_error(status))
            return status;
    }
    role.built = true;
    return prim::Status::Ok;
}

bool CLKIpp::OnExecute()
{
    if (m_set.Fresh()) {
        ReadPointSet();
        if (m_firstFrame) {
            const prim::Size size{m_width, m_height};
            prim::copy<prim::u8, prim::C1>(ViewOf(*m_input), ViewOf(*m_previousFrame), size);
            prim::copy<prim::u8, prim::C1>(ViewOf(*m_input), ViewOf(*m_currentFrame), size);
            // A new history: the levels above the frame that the last
            // pyramid holds are an older frame's, and the flow between two
            // copies of this one is nothing.
            for (PyramidRole& role : m_roles)
                role.built = false;
            m_firstFrame = false;
        }
    } else if (m_firstFrame) {
        // Waiting for a point set.
        return true;
    }
    std::swap(m_previous, m_next);
    m_currentRole = 1 - m_currentRole;
    PyramidRole& current = m_roles[m_currentRole];
    PyramidRole& previous = m_roles[1 - m_currentRole];
    // The frames move by exchange: the previous frame takes the last one,
    // the current frame the input's, the input an older one.
    SwapDatatype(m_currentFrame.get(), m_previousFrame.get());
    SwapDatatype(m_input, m_currentFrame.get());
    if (!Accepted(BuildPyramid(current), "The pyramid of the frame could not be built"))
        return true;
    if (previous.built) {
        previous.pyramid->level[0].roi = current.pyramid->level[0].roi;
        const prim::Status status =
            !prim::ok(m_flowSetUp) ? m_flowSetUp
                                   : m_flow->track(*previous.pyramid, *current.pyramid, m_previous.data(), m_next.data(),
                                                  m_status.data(), m_errors.data(), m_count, m_window, m_levels,
                                                  m_iterations, static_cast<prim::f32>(m_threshold));
        if (!Accepted(status, "The optical flow could not be computed"))
            return true;
    }
    m_output->Clear();
    std::int32_t lost = 0;
    for (std::size_t i = 0; i < m_next.size(); ++i) {
        if (std::abs(m_next[i].x - m_previous[i].x) > m_maximumDistance ||
            std::abs(m_next[i].y - m_previous[i].y) > m_maximumDistance) {
            m_next[i] = m_previous[i];
            ++lost;
        }
        m_point->SetPoint(m_next[i].x / static_cast<double>(m_width), m_next[i].y / static_cast<double>(m_height));
        AddLabelledPoint(*m_output, m_labelBase + static_cast<std::int32_t>(i), m_point.get());
    }
    if (lost > m_lostLimit) {
        StampWithClock(m_trigger);
        m_labelBase += m_count;
        m_firstFrame = true;
    }
    StampWithClock(m_output);
    return true;
}

void CLKIpp::OnDone()
{
    for (PyramidRole& role : m_roles)
        role = PyramidRole();
    m_flow.reset();
    m_previousFrame.reset();
    m_currentFrame.reset();
    m_point.reset();
    m_input = nullptr;
    m_set.Release();
    m_output = nullptr;
    m_trigger = nullptr;
}

}  // namespace Qev::opencv
