#pragma once
// ImageGenerator ("image_generator"): an image of the chosen size, colour
// model and pixel model from one of six sources: a constant colour, colour
// bars, uniform or Gaussian noise (reproducible from the seed), the Jaehne
// pattern, an intensity ramp. Generated once when the patch starts and, with
// continuous, at every clock tick; nothing while the output has no link.
//
// Output:     output_video_stream (base image)
// Parameters: size (352 x 288; design time), pixel_model (8 bits unsigned),
//             color_model (BGR), continuous (false), constant_color,
//             constant_alpha (1), source_type (0 Constant ... 5 Ramp),
//             seed (design time), unif_min, unif_max (0, 1),
//             gauss_mean, gauss_stddev (0.5, 1/6), axis (vertical),
//             ramp_offset, ramp_slope (0, 0)
//
// A stored signature with has_alpha is rebuilt, its colour model turned
// into the alpha form when has_alpha was true.
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IPins.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

class CImageGenerator final : public CImagingBlock {
public:
    enum ESource : std::int32_t {
        kConstant = 0,
        kColorBars = 1,
        kUniform = 2,
        kGauss = 3,
        kJaehne = 4,
        kRamp = 5,
    };
    static constexpr std::int32_t kSourceCount = 6;
    static constexpr std::int32_t kDefaultWidth = 352;
    static constexpr std::int32_t kDefaultHeight = 288;
    static constexpr std::int32_t kDefaultPixelModel = PIXEL_MODEL_8U;
    static constexpr std::int32_t kDefaultColorModel = COLOR_MODEL_BGR;
    static constexpr double kDefaultAlpha = 1.0;
    static constexpr double kDefaultUniformMin = 0.0;
    static constexpr double kDefaultUniformMax = 1.0;
    static constexpr double kDefaultGaussMean = 0.5;
    static constexpr double kDefaultGaussDeviation = 1.0 / 6.0;
    static constexpr std::int32_t kDefaultAxis = AXIS_VERTICAL;
    static constexpr std::int32_t kColorBarCount = 8;

    explicit CImageGenerator(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    void FetchParameters();
    void DrawColorBars(IImage& image);

    ISize2DInt* m_size = nullptr;
    IRGBColor* m_constantColor = nullptr;
    IInt* m_sourceType = nullptr;
    IBool* m_continuous = nullptr;
    IInt* m_pixelModel = nullptr;
    IInt* m_colorModel = nullptr;
    IDouble* m_constantAlpha = nullptr;
    IDouble* m_uniformMin = nullptr;
    IDouble* m_uniformMax = nullptr;
    IDouble* m_gaussMean = nullptr;
    IDouble* m_gaussDeviation = nullptr;
    IInt* m_seed = nullptr;
    IDouble* m_rampOffset = nullptr;
    IDouble* m_rampSlope = nullptr;
    IInt* m_axis = nullptr;

    IImage* m_output = nullptr;
    IOutputPin* m_outputPin = nullptr;
    std::uint32_t m_random = 0;
    ROI_2D_INT m_fullImage{0, 0, 0, 0};
};

}  // namespace Qev
