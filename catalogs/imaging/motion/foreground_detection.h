#pragma once
// Foreground_Detection ("Foreground_Detection"): a statistical model of the
// background of an 8-bit stream of one or three channels, made at Init from
// the first frame's geometry and the parameters of that moment; every frame
// is classified into a mask (0 background, 255 foreground), learnt, and the
// model's background image written. Two models: the histogram model of
// quantised colours and colour changes, and the Gaussian mixture model.
// The model's parameters are shown by model; changing `method` (design time
// only) rebuilds the set with every value at its default.
//
// Input:      input_image (base image, 8 bits unsigned, one or three channels)
// Outputs:    output_image (the mask: the input's format, BW for three
//             channels), bg_image (the background, the input's format)
// Parameters: method (0 Histogram, 1 Gaussian); histogram: value_quant,
//             change_quant (8), value_use (10), value_all (8), change_use
//             (10), change_all (8), UpdBGProp, UpdBGRef (0.5), Frame (10),
//             Detection, distortion (0.5), shadow (false); Gaussian: Gauss (4),
//             Prior (0.5), UpdBGProp (0.5), Window (100), Frame, Detection,
//             distortion, shadow as above. The shadow parameters matter for
//             three channels only.
// A frame whose size or row step differs from Init's is refused with a
// warning; nothing is written then.
#include <cstdint>
#include <memory>

#include "catalogs/imaging/imaging_block.h"
#include "common/primitives/vision.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CForegroundDetection final : public CImagingBlock {
public:
    static constexpr std::int32_t kHistogram = 0;
    static constexpr std::int32_t kGaussian = 1;
    static constexpr std::int32_t kDefaultQuant = 8;
    static constexpr std::int32_t kDefaultUse = 10;
    static constexpr std::int32_t kDefaultAll = 8;
    static constexpr double kDefaultRate = 0.5;
    static constexpr std::int32_t kDefaultFrame = 10;
    static constexpr std::int32_t kDefaultGauss = 4;
    static constexpr double kDefaultPrior = 0.5;
    static constexpr std::int32_t kDefaultWindow = 100;

    explicit CForegroundDetection(const OBJECT_CREATIONCTX* context);
    ~CForegroundDetection() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareHistogramSet();
    void DeclareGaussianSet();
    void DeclareSharedTail();
    void BindShared();

    IImage* m_input = nullptr;
    IImage* m_mask = nullptr;
    IImage* m_background = nullptr;

    IInt* m_method = nullptr;
    IInt* m_valueQuant = nullptr;
    IInt* m_changeQuant = nullptr;
    IInt* m_valueUse = nullptr;
    IInt* m_valueAll = nullptr;
    IInt* m_changeUse = nullptr;
    IInt* m_changeAll = nullptr;
    IInt* m_frame = nullptr;
    IInt* m_gauss = nullptr;
    IInt* m_window = nullptr;
    IDouble* m_updBGProp = nullptr;
    IDouble* m_updBGRef = nullptr;
    IDouble* m_detection = nullptr;
    IDouble* m_distortion = nullptr;
    IDouble* m_prior = nullptr;
    IBool* m_shadow = nullptr;

    // The run: the model kind and the geometry read at Init.
    std::int32_t m_kind = kHistogram;
    std::int32_t m_channels = 1;
    std::int32_t m_inputStep = 0, m_maskStep = 0, m_backgroundStep = 0;
    std::int32_t m_width = 0, m_height = 0;
    prim::HistogramModelParams m_histogramParams;
    prim::GaussianModelParams m_gaussianParams;
    std::unique_ptr<prim::ForegroundHistogram> m_histogram;
    std::unique_ptr<prim::ForegroundGaussian> m_gaussian;
};

}  // namespace Qev
