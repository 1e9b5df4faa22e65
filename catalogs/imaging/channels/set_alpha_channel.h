#pragma once
// ImageSetAlpha ("ImageAddAlpha"): a colour image given an alpha channel from
// a one-channel (BW) image of its size, optionally inverted and scaled. RGB,
// BGR, YUV and HSV become RGBA, BGRA, YUVA and HSVA; a model with alpha last
// keeps its model and has its alpha replaced. Both inputs are changed in
// place: the alpha image by the inversion and the scaling, the image by the
// exchange of contents with the output.
//
// Inputs:     InputImage (base image), InputAlphaChannel (base image, BW)
// Output:     OutputImage (base image)
// Parameters: AlphaInvert (false), AlphaScale (false; design time),
//             AlphaScaleValue (1.0; only while AlphaScale is on, its value
//             kept while it is off)
#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageSetAlphaChannel final : public CImagingBlock {
public:
    static constexpr double kDefaultScale = 1.0;

    explicit CImageSetAlphaChannel(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnCheck() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareScaleValue();

    IBool* m_invert = nullptr;
    IBool* m_scale = nullptr;
    IDouble* m_scaleValue = nullptr;
    double m_savedScale = kDefaultScale;

    IImage* m_input = nullptr;
    IImage* m_alpha = nullptr;
    IImage* m_output = nullptr;
    counted<IImage> m_working;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    bool m_alphaLast = false;
};

}  // namespace Qev
