#pragma once
// ImageBlur ("opencv_image_blur"): the mean of an odd-sized neighbourhood
// around each pixel, in place, over the image's region of interest when it
// lies inside the image and over the whole image otherwise. The region's
// edge pixels are repeated outwards for the neighbourhoods that reach past it.
//
// Input:     InputImage (base image; I420, YV12 and signed 16-bit refused at Init)
// Output:    OutputImage (the input, in place)
// Parameter: Neightborhood (base size2d_int, the neighbourhood's width and
//            height, both odd; (3, 3)). A new size while the patch runs
//            blurs the image again at once, without a new input.
//
// The headers' depth follows the bits per channel.
#include <atomic>
#include <cstdint>
#include <string>

#include "catalogs/opencv/opencv_block.h"
#include "qev/ISize2D.h"

namespace Qev::opencv {

class CBlur final : public COpenCVBlock {
public:
    static constexpr std::int32_t kDefaultWidth = 3;
    static constexpr std::int32_t kDefaultHeight = 3;

    explicit CBlur(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    ISize2DInt* m_neighbourhood = nullptr;
    IImage* m_image = nullptr;
    int m_type = 0;
    // Set by the parameter hook, which may run on another thread than Execute.
    std::atomic<std::int32_t> m_width{1};
    std::atomic<std::int32_t> m_height{1};
};

}  // namespace Qev::opencv
