#include "catalogs/opencv/tracking_core.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "kernel/patch/counted.h"
#include "qev/IPoint2DDouble.h"

namespace Qev::opencv {

namespace {

// The smallest window side OpenCV's flow takes.
constexpr int kSmallestFlowWindow = 3;
// The half-window of the refinement of corners added while tracking.
constexpr int kAddedCornersHalfWindow = 5;
// The corner detector's neighbourhood and its (unused) Harris constant.
constexpr int kCornerBlockSize = 3;
constexpr double kHarrisK = 0.04;

cv::TermCriteria FlowCriteria() { return {cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.1}; }
cv::TermCriteria RefinementCriteria() { return {cv::TermCriteria::COUNT, 10, 0.1}; }

// The first `count` points of the vector as a matrix OpenCV writes in place.
cv::Mat PointsOf(std::vector<cv::Point2f>& points, std::size_t count)
{
    return cv::Mat(static_cast<int>(count), 1, CV_32FC2, points.data());
}

}  // namespace

CTrackingCore::CTrackingCore(const TrackingSettings& settings) : m_settings(settings)
{
    const auto n = static_cast<std::size_t>(std::max(settings.slots, 0));
    for (auto& positions : m_positions)
        positions.assign(n, cv::Point2f());
    m_status.assign(n, 0);
    m_errors.assign(n, 0.0f);
    m_ids.resize(n);
    m_last.assign(n, cv::Point2f());
    m_state.assign(n, kLost);
    m_candidates.reserve(n);
    Reset();
}

void CTrackingCore::Reset()
{
    m_count = static_cast<std::int32_t>(m_ids.size());
    m_current = 1;
    m_initialise = true;
    std::iota(m_ids.begin(), m_ids.end(), 0);
}

void CTrackingCore::Track(const cv::Mat& frame, std::int32_t inputType, IList* list)
{
    m_current = 1 - m_current;
    if (m_initialise) {
        m_initialise = false;
        FindPoints(frame, inputType, list);
    } else {
        FollowPoints(frame);
    }
}

void CTrackingCore::FindCorners(const cv::Mat& frame, std::vector<cv::Point2f>& corners) const
{
    corners.clear();
    // OpenCV takes a count of 0 for no limit.
    if (m_settings.slots > 0)
        cv::goodFeaturesToTrack(frame, corners, m_settings.slots, m_settings.quality, m_settings.minimumDistance,
                                cv::noArray(), kCornerBlockSize, false, kHarrisK);
}

void CTrackingCore::Refine(const cv::Mat& frame, std::vector<cv::Point2f>& points, std::size_t count,
                           int halfWindow) const
{
    // OpenCV's refinement needs the window and a margin inside the frame.
    if (count == 0 || frame.cols < 2 * halfWindow + 5 || frame.rows < 2 * halfWindow + 5)
        return;
    cv::Mat refined = PointsOf(points, count);
    cv::cornerSubPix(frame, refined, cv::Size(halfWindow, halfWindow), cv::Size(-1, -1), RefinementCriteria());
}

void CTrackingCore::FindPoints(const cv::Mat& frame, std::int32_t inputType, IList* list)
{
    std::vector<cv::Point2f>& positions = m_positions[m_current];
    const auto n = m_ids.size();
    if (inputType != kListInput) {
        FindCorners(frame, m_candidates);
        m_count = static_cast<std::int32_t>(std::min(m_candidates.size(), n));
        std::copy_n(m_candidates.begin(), m_count, positions.begin());
    } else if (list && !list->IsEmpty()) {
        // The count stays N: slots the list does not fill keep their points.
        std::size_t k = 0;
        const counted<IList::iterator> end(list->End());
        for (const counted<IList::iterator> at(list->Begin()); k < n && !at->IsEqual(end.get()); at->Next()) {
            const auto* point = dynamic_cast<const IPoint2DDouble*>(at->Get());
            if (!point || !std::isfinite(point->GetX()) || !std::isfinite(point->GetY()))
                continue;
            positions[k++] = cv::Point2f(static_cast<float>(point->GetX()), static_cast<float>(point->GetY()));
        }
    }
    if (m_settings.refine)
        Refine(frame, positions, static_cast<std::size_t>(m_count), m_settings.window);
    for (std::size_t k = 0; k < n; ++k) {
        const auto id = static_cast<std::size_t>(m_ids[k]);
        if (k < static_cast<std::size_t>(m_count)) {
            m_status[k] = 1;
            m_state[id] = kFound;
            m_last[id] = positions[k];
        } else {
            m_status[k] = 0;
            m_state[id] = kLost;
        }
    }
    // The pyramid of this frame, which the next one is followed from.
    if (m_settings.window >= kSmallestFlowWindow)
        cv::buildOpticalFlowPyramid(frame, m_pyramids[m_current], cv::Size(m_settings.window, m_settings.window),
                                    m_settings.levels);
}

void CTrackingCore::FollowPoints(const cv::Mat& frame)
{
    const int previous = 1 - m_current;
    std::vector<cv::Point2f>& from = m_positions[previous];
    std::vector<cv::Point2f>& to = m_positions[m_current];
    const auto found = static_cast<std::size_t>(m_count);
    const int window = m_settings.window;
    if (window >= kSmallestFlowWindow)
        cv::buildOpticalFlowPyramid(frame, m_pyramids[m_current], cv::Size(window, window), m_settings.levels);
    if (found > 0) {
        if (window >= kSmallestFlowWindow) {
            cv::Mat next = PointsOf(to, found);
            cv::Mat status(static_cast<int>(found), 1, CV_8U, m_status.data());
            cv::Mat errors(static_cast<int>(found), 1, CV_32F, m_errors.data());
            cv::calcOpticalFlowPyrLK(m_pyramids[previous], m_pyramids[m_current], PointsOf(from, found), next, status,
                                     errors, cv::Size(window, window), m_settings.levels, FlowCriteria());
        } else {
            // A window of one pixel holds no gradient: every point is lost.
            std::fill_n(m_status.begin(), found, std::uint8_t{0});
        }
    } else {
        to = from;
    }
    // The points found move to the front in slot order, their ids with them.
    std::size_t j = 0;
    for (std::size_t i = 0; i < found; ++i) {
        if (m_status[i] == 1) {
            if (i != j) {
                to[j] = to[i];
                std::swap(m_ids[i], m_ids[j]);
                m_state[static_cast<std::size_t>(m_ids[i])] = kLost;
            }
            m_state[static_cast<std::size_t>(m_ids[j])] = kTracked;
            ++j;
        } else {
            m_state[static_cast<std::size_t>(m_ids[i])] = kLost;
            --m_count;
        }
    }
    const std::int32_t missing = static_cast<std::int32_t>(m_ids.size()) - m_count;
    const std::int32_t limit = m_settings.lostLimit;
    if (limit > 0 && missing > 0 && missing < limit)
        AddNewFeatures(frame);
    if (limit > 0 && static_cast<std::int32_t>(m_ids.size()) - m_count >= limit)
        Reset();
    const std::vector<cv::Point2f>& positions = m_positions[m_current];
    for (std::int32_t k = 0; k < m_count; ++k)
        m_last[static_cast<std::size_t>(m_ids[static_cast<std::size_t>(k)])] = positions[static_cast<std::size_t>(k)];
}

void CTrackingCore::AddNewFeatures(const cv::Mat& frame)
{
    std::vector<cv::Point2f>& positions = m_positions[m_current];
    FindCorners(frame, m_candidates);
    const auto missing = static_cast<std::size_t>(static_cast<std::int32_t>(m_ids.size()) - m_count);
    const double nearest = m_settings.minimumDistance * m_settings.minimumDistance;
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < m_candidates.size() && accepted < missing; ++i) {
        const cv::Point2f candidate = m_candidates[i];
        bool apart = true;
        for (std::int32_t k = 0; k < m_count && apart; ++k) {
            const float dx = candidate.x - positions[static_cast<std::size_t>(k)].x;
            const float dy = candidate.y - positions[static_cast<std::size_t>(k)].y;
            apart = static_cast<double>(dx * dx + dy * dy) >= nearest;
        }
        if (apart)
            m_candidates[accepted++] = candidate;
    }
    if (m_settings.refine)
        Refine(frame, m_candidates, accepted, kAddedCornersHalfWindow);
    for (std::size_t m = 0; m < accepted; ++m) {
        const auto slot = static_cast<std::size_t>(m_count);
        positions[slot] = m_candidates[m];
        m_state[static_cast<std::size_t>(m_ids[slot])] = kFound;
        ++m_count;
    }
}

}  // namespace Qev::opencv
