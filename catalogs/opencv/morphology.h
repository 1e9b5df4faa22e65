#pragma once
// ImageMorphologicOperatorOpenCV ("opencv_image_morphologic"): erosion,
// dilation, opening, closing, morphological gradient, top hat or black hat
// of the image's region of interest, in place, with a structuring element of
// a chosen shape and size anchored at its centre (width / 2, height / 2),
// repeated "num_iter" times (a stop of the engine ends the repetitions);
// 0 iterations leave the region as it was for the first four operators and
// make it black for the last three, as OpenCV's operators do.
//
// Input:      video_stream (base image; I420, YV12 and signed 16-bit refused at Init)
// Output:     video_stream (the input, in place)
// Parameters: operator_type (0 Erode, 1 Dilate, 2 Open, 3 Close, 4 Gradient,
//             5 Top Hat, 6 Black Hat; 0), structuring_element_shape
//             (0 Rectangle, 1 Ellipse, 2 Cross; 0),
//             structuring_element_size (base size2d_int, at least 1 x 1;
//             (3, 3)), num_iter (0 to limits::kMaxRepetitions; 1). All four are read at every
//             execution; the element is built again when its shape or size
//             changed.
//
// The gradient and the two hats keep a work image of the region's size,
// made again when the region's size changes. The headers' depth follows the
// bits per channel.
#include <cstdint>
#include <string>

#include <opencv2/core/mat.hpp>

#include "catalogs/opencv/opencv_block.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"

namespace Qev::opencv {

class CMorph final : public COpenCVBlock {
public:
    enum EOperator : std::int32_t { kErode, kDilate, kOpen, kClose, kGradient, kTopHat, kBlackHat, kOperatorCount };
    enum EShapeItem : std::int32_t { kRectangle, kEllipse, kCross, kShapeCount };
    static constexpr std::int32_t kDefaultOperator = kErode;
    static constexpr std::int32_t kDefaultShape = kRectangle;
    static constexpr std::int32_t kDefaultSize = 3;
    static constexpr std::int32_t kDefaultIterations = 1;

    explicit CMorph(const OBJECT_CREATIONCTX* context);

    // The OpenCV shape of a combo item: Rectangle MORPH_RECT, Ellipse
    // MORPH_ELLIPSE, Cross MORPH_CROSS; an item above 2 counts as Cross.
    static int ShapeOfItem(std::int32_t item);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum class Pass { kErode, kDilate };
    void BuildElement(int shape, const cv::Size& size);
    // The pass repeated `iterations` times from the source into the target
    // (which may be the source); 0 copies the source.
    void Apply(Pass pass, const cv::Mat& source, cv::Mat& target, int iterations) const;

    IImage* m_image = nullptr;
    IInt* m_operator = nullptr;
    IInt* m_shape = nullptr;
    ISize2DInt* m_size = nullptr;
    IInt* m_iterations = nullptr;
    int m_type = 0;
    cv::Mat m_element;
    int m_elementShape = -1;
    cv::Mat m_work;
};

}  // namespace Qev::opencv
