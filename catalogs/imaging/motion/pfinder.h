#pragma once
// PFinder ("pfinder"): adaptive background subtraction of a monochrome
// stream. Per pixel the block keeps a background model B (a running mean)
// and a variance V, in float images of the input's class; a pixel is
// foreground when |p - B| > threshold * sqrt(V) (strictly). The model and the
// variance forget exponentially with a weight w per pixel:
//   B(t) = w p(t) + (1 - w) B(t-1),  V(t) = w (p(t) - B(t-1))^2 + (1 - w) V(t-1),
// V floored at minimum_variance; w is alpha everywhere (Blind update),
// alpha on background pixels only (Background), or alpha on background and
// alpha_foreground on foreground pixels (BackgroundAndForeground). All pixel
// work goes through the operator interfaces of the input's datatype; where
// the work images show their float samples (the base image), the mask and
// the update after the input's conversion run in one pass over the rows,
// with the operations' float arithmetic in their order, so that the results
// are those of the operations bit for bit.
//
// Input:      input (any datatype with the image conversion, arithmetic,
//             scalar arithmetic, scalar threshold, monadic arithmetic and
//             pixel-wise comparison operations; one channel)
// Outputs:    output (the foreground mask, in the input's format);
//             output_background, output_variance (the model and the
//             variance after this frame's update, while the matching switch
//             is on)
// Parameters: reset (trigger, run time only), output_background_model,
//             output_background_variance (false; design time), threshold
//             (2.5), adaptive_background_model, adaptive_background_variance
//             (true), update_mode (1 Background), alpha (0.01),
//             alpha_foreground (0.005), minimum_variance (0.01)
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CPFinderImpl final : public CImagingBlock {
public:
    static constexpr double kDefaultThreshold = 2.5;
    static constexpr std::int32_t kDefaultUpdateMode = 1;
    static constexpr double kDefaultAlpha = 0.01;
    static constexpr double kDefaultAlphaForeground = 0.005;
    static constexpr double kDefaultMinimumVariance = 0.01;
    enum EUpdateMode : std::int32_t { kBlindUpdate = 0, kBackground = 1, kBackgroundAndForeground = 2 };

    // One float work image of the input's class and its operation faces.
    struct WorkImage {
        counted<IDatatype> image;
        counted<IBaseImageInitInfo> initInfo;
        IImageConversion* conversion = nullptr;
        IArithOp* arith = nullptr;
        IScalarArithOpDouble* scalarArith = nullptr;
        IScalarThresholdOpDouble* scalarThreshold = nullptr;
        IPixelwiseComparisonOp* comparison = nullptr;
        IMonadicArithOp* monadicArith = nullptr;
        IImage* samples = nullptr;  // the float samples, when the class shows them

        void Create(IKernelServices* services, IDatatype* source);
        void Reset();
    };

    explicit CPFinderImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(IParameterPinSignature* parameter) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    // Declares or removes the dynamic output of the switch.
    void SynchroniseOutput(const char* switchID);
    // The dynamic output of the switch as a stored signature must have it.
    void CheckOutput(const char* switchID);
    void ResetWorkImages();
    // Whether D, B and V show whole one-channel float images to work on
    // directly.
    bool CanFuse() const;
    // Steps 4 to 8 and 10 of the update through the image operations: the
    // mask into D before the output is written, the update after it.
    void MaskThroughOperations(double k, bool updateModel, bool updateVariance);
    void UpdateThroughOperations(std::int32_t mode, double a, double f, double minimum, bool updateModel,
                                 bool updateVariance);

    IDouble* m_threshold = nullptr;
    IDouble* m_alpha = nullptr;
    IDouble* m_alphaForeground = nullptr;
    IDouble* m_minimumVariance = nullptr;
    IBool* m_adaptiveModel = nullptr;
    IBool* m_adaptiveVariance = nullptr;
    IBool* m_outputModel = nullptr;
    IBool* m_outputVariance = nullptr;
    IInt* m_updateMode = nullptr;
    IParameterPinSignature* m_reset = nullptr;

    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    IImageConversion* m_outputConversion = nullptr;
    IDatatype* m_background = nullptr;
    IImageConversion* m_backgroundConversion = nullptr;
    IDatatype* m_variance = nullptr;
    IImageConversion* m_varianceConversion = nullptr;

    WorkImage m_d, m_b, m_v, m_t, m_p, m_q;
    bool m_firstFrame = true;
    bool m_hadFrame = false;  // a frame has run since Init
};

}  // namespace Qev
