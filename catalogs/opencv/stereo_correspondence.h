#pragma once
// StereoCorrespondence ("stereocorrespondence"): the depth map of a
// rectified stereo pair by graph cuts (stereo_gc/): the left picture's
// disparities, 0 down to -(disparities - 1), scaled by -16 into an 8-bit
// grey image (saturated: -3 gives 48, -16 and beyond 255, 0 and the
// occluded pixels 0).
//
// Inputs:  sc_input1 (left, base image; activating), sc_input2 (right, base
//          image): BW, 8-bit or float, of one size. Float pictures are made
//          8-bit by the image conversion before they are matched.
// Output:  sc_output (base image, BW 8-bit, the left picture's size)
// Parameters: sc_disparities (16), sc_iterations (rounds of expansions; 2);
//          both read once at Init, not at run time.
//
// The right picture's disparities are computed too (for the left-right
// check) and not output.
#include <cstdint>

#include <opencv2/core/mat.hpp>

#include "catalogs/opencv/opencv_block.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::opencv {

class StereoCorrespondence final : public COpenCVBlock {
public:
    static constexpr std::int32_t kDefaultDisparities = 16;
    static constexpr std::int32_t kDefaultIterations = 2;
    static constexpr double kDisparityScale = -16.0;

    explicit StereoCorrespondence(const OBJECT_CREATIONCTX* context);

    // The output of a left disparity matrix (CV_16SC1) into an 8-bit one of
    // its size: each disparity times -16, saturated.
    static void ScaleDisparities(const cv::Mat& disparities, cv::Mat& output);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // An 8-bit header over the picture, or over its 8-bit copy for a float one.
    cv::Mat EightBitsOf(IImage* picture, counted<IDatatype>& copy);

    IInt* m_disparitiesParameter = nullptr;
    IInt* m_iterationsParameter = nullptr;
    IImage* m_left = nullptr;
    IImage* m_right = nullptr;
    IImage* m_output = nullptr;
    counted<IDatatype> m_leftBytes;
    counted<IDatatype> m_rightBytes;
    std::int32_t m_disparities = kDefaultDisparities;
    std::int32_t m_iterations = kDefaultIterations;
    cv::Mat m_leftDisparity;
    cv::Mat m_rightDisparity;
};

}  // namespace Qev::opencv
