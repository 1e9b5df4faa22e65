#pragma once
// MultipleGraylevelImgToRGB ("image_compose_channels"): three or four
// one-channel images composed into one image of the chosen colour model, each
// input one channel in the model's order. The alpha models take a fourth
// input for the alpha channel. The output has the size and pixel model of
// input 1.
//
// Inputs:    input_video_stream_1 .. _3 (base image), input_video_stream_4
//            (base image, alpha; with RGBA, BGRA, YUVA and HSVA only)
// Output:    output_video_stream (base image)
// Parameter: color_model (1 BGR; 0 RGB, 1 BGR, 2 YUV, 3 HSV, 4 RGBA, 5 BGRA,
//            6 YUVA, 7 HSVA; design time)
//
// A stored signature with has_alpha is rebuilt, its colour model turned into
// the alpha form when has_alpha was true.
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

// The colour model code of a value of the color_model parameter (RGB for
// values outside 0 to 7).
std::int32_t ComposedColorModel(std::int32_t value);

class CImageComposeChannelsImpl final : public CImagingBlock {
public:
    static constexpr std::int32_t kColorModelItems = 8;
    static constexpr std::int32_t kDefaultColorModel = 1;
    // The step from a model without alpha to its alpha form in the combo.
    static constexpr std::int32_t kAlphaItemOffset = 4;

    explicit CImageComposeChannelsImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The channels written in one pass when every input is a BW image of
    // the output's size and pixel model (what SetChannel on each of them
    // gives); false, and nothing written, otherwise.
    bool MergedInOnePass();

    IInt* m_colorModel = nullptr;
    IImage* m_inputs[4] = {};
    IImage* m_output = nullptr;
    bool m_alpha = false;
};

}  // namespace Qev
