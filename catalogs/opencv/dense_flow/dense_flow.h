#pragma once
// Dense optical flow between two one-channel pictures of one size, A (the
// earlier) and B (the later), 8-bit unsigned or float (the values as they
// are: a float picture holding the values of an 8-bit one gives the same
// flow). The flow is written into float one-channel matrices that the caller
// gives (headers over its images): horizontal and vertical displacement, in
// pixels, of what A shows at a point to where B shows it.
//
// Derivatives are central differences (half the difference of the two
// neighbours, the edge pixel repeated outwards) of the mean of A and B, and
// the temporal derivative is B - A.
//
// A size that an algorithm cannot work with (pictures of different sizes or
// types, outputs of another size, an even Lucas-Kanade window) throws
// FlowError.
#include <opencv2/core/mat.hpp>

#include <functional>
#include <stdexcept>

namespace Qev::opencv::dense_flow {

class FlowError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Asked between rows of the long scans: true ends the scan where it is.
using StopAsked = std::function<bool()>;

// Horn and Schunck: from a zero field, `iterations` rounds of
// u = avg(u) - Ix t, v = avg(v) - Iy t with t = (Ix avg(u) + Iy avg(v) + It) /
// (lambda + Ix^2 + Iy^2), avg the mean of the four neighbours (edges
// repeated); lambda weighs the smoothness. The rounds are counted only
// (epsilon is kept for a criterion on the change, which the block does not
// ask for). The outputs have the pictures' size.
struct HornSchunckSettings {
    double lambda = 1.0;
    int iterations = 3;
    double epsilon = 0.01;
};
void HornSchunck(const cv::Mat& a, const cv::Mat& b, const HornSchunckSettings& settings, cv::Mat& dx, cv::Mat& dy);

// Block matching: the blocks of A of `block` size whose top-left corners are
// `shift` apart, each looked for in B within `range` pixels each way (0: no
// search along that axis) by the smallest sum of absolute differences, a tie
// kept at the smaller displacement (then the first in row order). The
// outputs hold one displacement per block, ((W - bw) / sw) x ((H - bh) / sh);
// a displaced block must lie inside B.
void BlockMatching(const cv::Mat& a, const cv::Mat& b, cv::Size block, cv::Size shift, cv::Size range, cv::Mat& dx,
                   cv::Mat& dy, const StopAsked& stop = nullptr);

// Lucas and Kanade: at each pixel, the least-squares displacement of the
// derivatives summed over the window around it (odd sides; the sums'
// edges repeated); 0 where the 2 x 2 system is singular. The outputs have
// the pictures' size.
void LucasKanade(const cv::Mat& a, const cv::Mat& b, cv::Size window, cv::Mat& dx, cv::Mat& dy);

}  // namespace Qev::opencv::dense_flow
