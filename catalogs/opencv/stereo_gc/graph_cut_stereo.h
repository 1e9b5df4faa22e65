#pragma once
// Stereo correspondence of a rectified pair by graph cuts. Each pixel of
// the reference picture takes one label: a disparity, or "occluded". The
// energy of a labelling is the sum of
//   - the data term: for a disparity, the absolute difference between the
//     pixel and the pixel it matches in the other picture, at most
//     kDataLimit; a match outside the other picture is not allowed;
//   - the occlusion term: kOcclusionCost for an occluded pixel;
//   - the smoothness term: kSmoothness for every pair of 4-neighbours with
//     different labels.
// It is lowered by alpha-expansions: in each round every label in turn is
// offered to every pixel at once, and the best choice of which pixels take
// it is a minimum cut of a graph of the pixels (MaxFlow). The rounds end
// after `iterations` or when a round changes nothing.
//
// For the left picture a pixel x matches x + d of the right one, d from 0
// down to -(disparities - 1); for the right picture x matches x + d of the
// left one, d from 0 up. Both are solved; a left pixel whose match in the
// right picture does not point back to it is occluded too. Occluded pixels
// hold kOccluded, which any negative scaling of the disparities saturates
// to 0.
#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <functional>

namespace Qev::opencv::stereo_gc {

inline constexpr std::int16_t kOccluded = 32767;
inline constexpr std::int32_t kDataLimit = 30;
inline constexpr std::int32_t kOcclusionCost = 20;
inline constexpr std::int32_t kSmoothness = 12;

// Asked between expansions: true ends the search with the labels so far.
using StopAsked = std::function<bool()>;

struct StereoSettings {
    std::int32_t disparities = 16;
    std::int32_t iterations = 2;
};

// Left and right: 8-bit one-channel pictures of one size. The disparity
// matrices are made (CV_16SC1, the pictures' size) or reused.
void FindStereoCorrespondence(const cv::Mat& left, const cv::Mat& right, const StereoSettings& settings,
                              cv::Mat& leftDisparity, cv::Mat& rightDisparity, const StopAsked& stop = nullptr);

// The labelling of one picture against the other: `direction` -1 for the
// left picture (disparities 0, -1, ...), +1 for the right one.
cv::Mat LabelDisparities(const cv::Mat& reference, const cv::Mat& other, std::int32_t direction,
                         const StereoSettings& settings, const StopAsked& stop = nullptr);

}  // namespace Qev::opencv::stereo_gc
