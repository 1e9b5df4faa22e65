#pragma once
// Fixed Filter ("image_fixed_filter"): one of fifteen fixed linear filters,
// or a user kernel with a divisor, from the input into an output of the
// input's class and format. The filter runs inside the input's region of
// interest narrowed by the filter's reach wherever that region meets the
// image's edges, so that no pixel outside the image is read; the strip left
// out of the region is cleared to 0 (a four-channel picture keeps the input's
// alpha there and the fixed filters keep it everywhere), and the output's
// region of interest is the input's again afterwards.
//
// Input:      input_video_stream (any datatype with the image filter, image
//             region-of-interest and scalar arithmetic interfaces)
// Output:     output_video_stream (of the input's class)
// Parameters: filter (0 Prewitt Horizontal .. 14 Sharpen, 15 Generic),
//             filter_kernel (double-matrix, 3 x 3 at first; odd sizes only;
//             a convolution: the kernel's last element meets the pixel above
//             and left of the centre), divisor (int, 0 at first: a generic
//             filter on an integer image then fails)
// All may change while the patch runs.
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/IMatrix.h"
#include "qev/IOperators.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageFixedFilter final : public CImagingBlock {
public:
    enum EFilter : std::int32_t {
        kPrewittHoriz,
        kPrewittVert,
        kSobelHoriz,
        kSobelVert,
        kRobertsDown,
        kRobertsUp,
        kLaplace3x3,
        kLaplace5x5,
        kGauss3x3,
        kGauss5x5,
        kHipass3x3,
        kHipass5x5,
        kLowpass3x3,
        kLowpass5x5,
        kSharpen,
        kGeneric,
        kFilterCount
    };
    static constexpr std::int32_t kDefaultKernelRows = 3;
    static constexpr std::int32_t kDefaultKernelColumns = 3;

    explicit CImageFixedFilter(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    // Clears the output's region, then narrows the input's rectangle by the
    // horizontal and vertical reach where it meets the image's edges and
    // sets it on the output.
    void PrepareBorder(ROI_2D_INT rect, std::int32_t bx, std::int32_t by);
    void RunFixed(std::int32_t filter);

    counted<IDatatypeInitInfo> m_kernelInfo;
    IInt* m_filter = nullptr;
    IMatrix<double>* m_kernel = nullptr;
    IInt* m_divisor = nullptr;
    bool m_alpha = false;  // a four-channel image
    IDatatype* m_input = nullptr;
    IImageRoi* m_inputRoi = nullptr;
    IDatatype* m_output = nullptr;
    IImageFilter* m_outputFilter = nullptr;
    IImageOptimizedFilter* m_outputFixed = nullptr;
    IImageRoi* m_outputRoi = nullptr;
    IScalarArithOpDouble* m_outputScalar = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

}  // namespace Qev
