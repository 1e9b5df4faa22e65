#pragma once
// The frame-to-frame work of the Lucas-Kanade tracker block: a fixed number
// N of point slots, each holding the id of the feature it follows. The first
// frame (and the first after a restart) finds the strongest corners, or takes
// the points of a list; later frames follow the points with the pyramidal
// Lucas-Kanade flow, move the points still found to the front in slot order
// (their ids with them, so that an id keeps naming its feature), and then,
// with L > 0, add new corners while fewer than L points are missing, or start
// again at the next frame once L or more are. With L = 0 lost points are never
// replaced.
//
// For each id the core keeps the last position found (pixels) and a state: 1
// found in this frame, 0 tracked, 255 lost or empty.
#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

#include "qev/IList.h"

namespace Qev::opencv {

struct TrackingSettings {
    std::int32_t slots;          // N
    std::int32_t lostLimit;      // L
    std::int32_t levels;         // pyramid levels above the full-size image
    std::int32_t window;         // the square window's side W (1, 3, 5, 7 or 9)
    bool refine;                 // sub-pixel refinement of new corners
    double quality;              // of the corners, as a fraction of the best one's
    double minimumDistance;      // between corners, pixels
};

class CTrackingCore {
public:
    enum : std::uint8_t { kTracked = 0, kFound = 1, kLost = 255 };
    // The input types that matter here: 2 takes its points from a list.
    static constexpr std::int32_t kListInput = 2;

    explicit CTrackingCore(const TrackingSettings& settings);

    // One frame, an 8-bit one-channel image of the size the core's positions
    // are in; with the list input type the list's 2D double points (pixels,
    // in list order, at most N; other elements are skipped) are the first
    // frame's points.
    void Track(const cv::Mat& frame, std::int32_t inputType, IList* list);
    // Starts again: N points, every slot k holding id k, the next frame found
    // afresh.
    void Reset();

    std::int32_t Count() const { return m_count; }
    const cv::Point2f& LastPosition(std::int32_t id) const { return m_last[static_cast<std::size_t>(id)]; }
    std::uint8_t State(std::int32_t id) const { return m_state[static_cast<std::size_t>(id)]; }
    std::int32_t IdOfSlot(std::int32_t slot) const { return m_ids[static_cast<std::size_t>(slot)]; }

private:
    void FindPoints(const cv::Mat& frame, std::int32_t inputType, IList* list);
    void FollowPoints(const cv::Mat& frame);
    void AddNewFeatures(const cv::Mat& frame);
    void FindCorners(const cv::Mat& frame, std::vector<cv::Point2f>& corners) const;
    void Refine(const cv::Mat& frame, std::vector<cv::Point2f>& points, std::size_t count, int halfWindow) const;

    TrackingSettings m_settings;
    std::int32_t m_count = 0;
    int m_current = 1;
    bool m_initialise = true;
    // Per frame index: the points of the slots and the frame's pyramid.
    std::vector<cv::Point2f> m_positions[2];
    std::vector<cv::Mat> m_pyramids[2];
    // Per slot: the flow's answers and the id held.
    std::vector<std::uint8_t> m_status;
    std::vector<float> m_errors;
    std::vector<std::int32_t> m_ids;
    // Per id.
    std::vector<cv::Point2f> m_last;
    std::vector<std::uint8_t> m_state;
    std::vector<cv::Point2f> m_candidates;
};

}  // namespace Qev::opencv
