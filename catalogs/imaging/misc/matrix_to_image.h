#pragma once
// MatrixToImage - int ("int_matrix_to_image") and MatrixToImage - double
// ("double_matrix_to_image"): a matrix made a BW image as wide as it has
// columns and as high as it has rows (row r, column c is pixel (c, r)). The
// values pass through 32-bit float and are brought to the chosen pixel model
// by the image's own pixel-model conversion, unscaled. Only the part of the
// matrix inside `roi` is copied at each activation; nothing is done while the
// output is not linked. A matrix that changes its size while running gets an
// image of its new size.
//
// Input:      input_video_stream (kernel int-matrix or double-matrix)
// Output:     output_video_stream (base image, BW)
// Parameters: pixel_model (0 for int, 3 for double; design time),
//             roi (base roi2d_int, (0, 0, 0, 0): the whole matrix)
#include <cstdint>
#include <vector>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IMatrix.h"
#include "qev/IPins.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

template <class T>
class CMatrixToImage final : public CImagingBlock {
public:
    static constexpr bool kInteger = std::is_same_v<T, std::int32_t>;
    static constexpr std::int32_t kDefaultPixelModel = kInteger ? PIXEL_MODEL_8U : PIXEL_MODEL_32F;
    static constexpr std::int32_t kPixelModelCount = 4;

    explicit CMatrixToImage(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The output (and the float buffer or image) made for a matrix of that size.
    void Prepare(std::int32_t rows, std::int32_t columns);
    // Rows y .. y + h - 1, columns x .. x + w - 1 of the matrix as floats,
    // into rows `step` bytes apart from the rectangle's first float.
    void ConvertRows(const ROI_2D_INT& rect, float* first, std::int32_t step);

    IInt* m_pixelModel = nullptr;
    IRoi2DInt* m_roi = nullptr;
    IImage* m_output = nullptr;
    IOutputPin* m_outputPin = nullptr;
    IDatatype* m_matrix = nullptr;
    std::int32_t m_elements = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    // The integer block's floats (zero where nothing was copied yet); the
    // double block's float image while the output's pixel model is another.
    std::vector<float> m_buffer;
    counted<IImage> m_floatImage;
};

using CIntMatrixToImage = CMatrixToImage<std::int32_t>;
using CDoubleMatrixToImage = CMatrixToImage<double>;

}  // namespace Qev
