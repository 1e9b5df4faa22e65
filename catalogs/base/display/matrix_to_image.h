#pragma once
// MapMatrixToImage ("MatrixDisplay"): each entry of a double matrix becomes
// one pixel (row r, column c) of an HSV working image: one channel (H, S or
// V) carries the matrix values, rescaled from [Min, Max] to full scale or
// taken as they are, the others hold constants; the working image is then
// converted into the output image, whose size, colour model and pixel model
// are parameters.
//
// Full scale (the sample that 1.0 maps to): 255 at 8 bits, 65025 at 16 bits
// unsigned, 32640 at 16 bits signed, 1.0 in floating point.
//
// Input:      InputMatrix "Input matrix" (double matrix; required, not read-write)
// Output:     OutputImage "Output image" (image)
// Parameters: Width, Height (int >= 1; 352 x 288; design time only)
//             color_model (combo of 17 models; RGB; design time only): models
//             from RGBA on carry alpha, and so does the working image
//             pixel_model (combo of 4; 8-bit unsigned; design time only)
//             Interpolation (combo nearest, linear, cubic, Lanczos window)
//             Scale "rescale values" (bool, true), Min (0.0), Max (1.0)
//             Mode (combo map on H, S, V; H)
//             H (double [0, 360), 0; a hue constant is a fraction of full
//             scale, above 1 it saturates), S, V, A (double [0, 1], 1.0)
#include <cstdint>
#include <vector>

#include "catalogs/base/base_block.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMatrix.h"

namespace Qev {

class CMatrixVideoDisplay final : public base::CBaseBlock {
public:
    explicit CMatrixVideoDisplay(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultWidth = 352;
    static constexpr std::int32_t kDefaultHeight = 288;
    static constexpr std::int32_t kDefaultColorModel = 1;  // RGB
    static constexpr std::int32_t kDefaultPixelModel = 0;  // 8-bit unsigned
    static constexpr double kDefaultMin = 0.0;
    static constexpr double kDefaultMax = 1.0;
    static constexpr double kDefaultConstant = 1.0;
    static constexpr double kDefaultHue = 0.0;
    enum Mode : std::int32_t { kMapOnH = 0, kMapOnS = 1, kMapOnV = 2 };

    // The image colour model of a "color_model" combo index (the combo lists
    // RGBA before BGRA and ARGB before ABGR); COLOR_MODEL_NONE outside 0-16.
    static std::int32_t ColorModelOfIndex(std::int32_t index);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Bind();
    bool PrepareWorkingImage(std::int32_t rows, std::int32_t cols);
    template <class T>
    void Fill(const double* values, std::int32_t mode);
    void EnableConstants(std::int32_t mode);
    // The working image's HSV(A) samples as RGB(A), or BGR(A), samples of the
    // same full scale, into m_colours: the wider pixel models have no HSV
    // conversion of the image's own.
    template <class T>
    void ToRgb(bool bgrOrder);

    IInt* m_width = nullptr;
    IInt* m_height = nullptr;
    IInt* m_colorModel = nullptr;
    IInt* m_pixelModel = nullptr;
    IInt* m_interpolation = nullptr;
    IBool* m_scale = nullptr;
    IDouble* m_min = nullptr;
    IDouble* m_max = nullptr;
    IInt* m_mode = nullptr;
    IDouble* m_h = nullptr;
    IDouble* m_s = nullptr;
    IDouble* m_v = nullptr;
    IDouble* m_a = nullptr;

    IMatrix<double>* m_input = nullptr;
    IImage* m_output = nullptr;
    counted<IImageInitInfo> m_outputInfo;
    // The picture in RGB(A), for the colour models that HSV does not convert into.
    counted<IImage> m_rgb;
    std::int32_t m_rows = 0;
    std::int32_t m_cols = 0;
    std::int32_t m_pixel = 0;
    bool m_alpha = false;
    int m_channels = 3;
    // The working image, rows x cols pixels of m_channels samples.
    std::vector<std::uint8_t> m_working;
    std::int32_t m_step = 0;
    // The working image in RGB(A) or BGR(A) order, for the wider pixel models.
    std::vector<std::uint8_t> m_colours;
};

}  // namespace Qev
