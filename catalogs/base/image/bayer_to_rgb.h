#pragma once
// BayerToRgb ("Bayer2RBG"): demosaics a raw Bayer mosaic, which arrives as an
// 8-bit grey image, into a BGR image of the same size by bilinear
// interpolation (the demosaicing classes of krlibs/demosaicing.h).
//
// Input:     INPUT_MATRIX (image; required): 8-bit, one channel (BW)
// Output:    INPUT_MATRIX (image): 8-bit BGR, the input's size
// Parameter: type "Type Sensor CCD/CMOS" (combo RG, GR, BG, GB: the colours
//            of the first two samples of the first row; default RG;
//            changeable while running)
// Another input format is refused at Init (an error message) and, arriving
// later, leaves the output as it was; another size prepares the block again.
#include <memory>

#include "catalogs/base/image/image_block.h"
#include "catalogs/base/krlibs/demosaicing.h"

namespace Qev {

class CBayer2RGB final : public base::CImageBlock {
public:
    explicit CBayer2RGB(const OBJECT_CREATIONCTX* context);

    enum Layout : std::int32_t { kRGGB = 0, kGRBG = 1, kBGGR = 2, kGBRG = 3 };
    static constexpr std::int32_t kDefaultType = kRGGB;
    static std::unique_ptr<KRLibs::KRDemosaicingBase> MakeDemosaicing(std::int32_t type);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_type = nullptr; }
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // Output and tables for the input's current layout; false (with an error
    // message) for an input that is no 8-bit grey image.
    bool Prepare();
    void CreateDemosaicing();

    IInt* m_type = nullptr;
    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    base::ImageLayout m_layout;
    bool m_prepared = false;
    std::unique_ptr<KRLibs::KRDemosaicingBase> m_demosaicing;
};

}  // namespace Qev
