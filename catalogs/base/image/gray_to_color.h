#pragma once
// GrayToColor ("GrayToColor"): tints a grey image: each channel of an
// output pixel is the grey value times the colour's byte for that channel,
// divided by 255 (rounded), so that white becomes the colour and black stays
// black.
//
// Input:      input_image "InputImage" (image; required): one channel
// Output:     output_image "OutputImage" (image): RGB or BGR, the input's size
//             and pixel model (8 and 16 bits rounded, floats as they come)
// Parameters: color_model "Color model" (combo RGB, BGR; default RGB; design
//             time only)
//             red "FractionRed", green "FractionGreen", blu "FractionBlue"
//             (double in [0, 1], default 0; changeable while running): the
//             colour's bytes are (int)(fraction x 255)
#include <array>
#include <cstdint>

#include "catalogs/base/image/image_block.h"

namespace Qev {

class CGrayToColor final : public base::CImageBlock {
public:
    explicit CGrayToColor(const OBJECT_CREATIONCTX* context);

    enum ColorModel : std::int32_t { kRGB = 0, kBGR = 1 };
    static constexpr std::int32_t kDefaultColorModel = kRGB;
    static constexpr double kDefaultFraction = 0.0;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool Prepare();
    void TakeColour();
    // The 16-bit and float output from the grey input.
    template <class T>
    void Tint();

    IInt* m_colorModel = nullptr;
    IDouble* m_red = nullptr;
    IDouble* m_green = nullptr;
    IDouble* m_blue = nullptr;
    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    base::ImageLayout m_layout;
    bool m_prepared = false;
    // The colour's bytes in the output's channel order.
    std::array<std::uint8_t, 3> m_colour{};
};

}  // namespace Qev
