#pragma once
// ImageConverter ("image_converter"): any datatype with the image conversion
// interface into an image of the chosen colour model, pixel model and size,
// resampled by the chosen interpolation and optionally letterboxed. Every
// setting keeps the input's value by default, so that the defaults copy the
// input. The output takes all the input's time attributes. A pair of colour
// models that the image datatype does not convert (into 4:2:0 planes or a
// model with alpha first) is said at Init, with the pair; its frames fail.
//
// Input:      input (any datatype with "image_conversion")
// Output:     output (the input's class)
// Parameters: color_model (0 the input's, then the colour models; design time)
//             pixel_model (0 the input's, 1..4 the pixel models 0..3; design time)
//             size (0 in a dimension keeps the input's; design time)
//             letterbox_mode (run time)
//             preserve_roi (the input's ROI, scaled to the output size; read by Init)
//             interpolation (0 nearest, 1 linear, 2 cubic; run time)
//
// Stored signatures of older forms are rebuilt with their settings carried:
// keep_aspect_ratio becomes letterbox_mode 1 (or 0), width and height become
// size, has_alpha turns RGB, BGR, YUV and HSV into their alpha models, and a
// colour model combo of another number of items takes the current one.
#include <cstdint>
#include <string>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IPins.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"

namespace Qev {

// The colour model code that a value of the color_model parameter selects
// (value 0, the input's, and values outside 1..17 give COLOR_MODEL_NONE).
std::int32_t ConverterColorModel(std::int32_t value);

class CImageConvert final : public CImagingBlock {
public:
    static constexpr std::int32_t kColorModelItems = 18;
    static constexpr std::int32_t kPixelModelItems = 5;
    static constexpr std::int32_t kInterpolationItems = 3;
    static constexpr std::int32_t kDefaultInterpolation = 1;
    // The pixel-model conversion mode handed to the conversion.
    static constexpr EAlgorithm kPixelConversion = ALGORITHM_ACCURATE;

    explicit CImageConvert(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The region of interest the output gets before each conversion.
    void SetOutputRoi();

    IInt* m_colorModel = nullptr;
    IInt* m_pixelModel = nullptr;
    ISize2DInt* m_size = nullptr;
    IInt* m_interpolation = nullptr;
    IInt* m_letterboxMode = nullptr;
    IBool* m_preserveRoi = nullptr;

    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    IImageConversion* m_inputConversion = nullptr;
    IImageConversion* m_outputConversion = nullptr;
    IImageRoi* m_inputRoi = nullptr;
    IImageRoi* m_outputRoi = nullptr;
    IOutputPin* m_outputPin = nullptr;

    bool m_preserveRoiFlag = false;
    bool m_sizeDiffers = false;
    std::int32_t m_inputWidth = 0;
    std::int32_t m_inputHeight = 0;
    std::int32_t m_outputWidth = 0;
    std::int32_t m_outputHeight = 0;

    // Carried from an older stored signature into the rebuilt one.
    std::int32_t m_oldKeepAspectRatio = 0;
    std::int32_t m_oldWidth = 0;
    std::int32_t m_oldHeight = 0;
};

}  // namespace Qev
