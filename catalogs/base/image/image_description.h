#pragma once
// ImageGetDescription ("image_getdescription"): the format of the input image
// as integers: width, height, bits per channel, channel count, colour model,
// alpha last (1 or 0) and row step. "Single Field" gives the characteristic
// chosen in a combo on one output; "Multiple Fields" gives one output per
// characteristic switched on. Changing the mode or a switch rebuilds the
// signature (both are design-time parameters).
//
// Input:      input_image "Input Image" (image; required)
// Parameters: description_output_mode (combo Single Field, Multiple Fields;
//             default 0; design time only)
//             single mode: single_information "Field" (combo of the seven;
//             default width; changeable while running: one activation)
//             multiple mode: par_mult_sizx, par_mult_sizy (default true),
//             par_mult_dept, par_mult_nchn, par_mult_cmod, par_mult_achn,
//             par_mult_step (default false); design time only
// Outputs:    single mode: out_sing_info "Field" (int)
//             multiple mode: out_mult_sizx, out_mult_sizy, out_mult_dept,
//             out_mult_nchn, out_mult_cmod, out_mult_Achn, out_mult_step (int),
//             each while its switch is on
#include <array>
#include <cstdint>

#include "catalogs/base/image/image_block.h"

namespace Qev {

class CImageGetDescription final : public base::CImageBlock {
public:
    explicit CImageGetDescription(const OBJECT_CREATIONCTX* context);

    enum Mode : std::int32_t { kSingle = 0, kMultiple = 1 };
    static constexpr std::int32_t kDefaultMode = kSingle;
    static constexpr std::int32_t kDefaultIndex = 0;
    static constexpr int kCharacteristics = 7;
    // The class description: what each output holds.
    static constexpr const char* kDescription =
        "Provides as output the description of the specified characteristic (Field param) of the input image.\n"
        "Width: the width of the image in pixels.\n"
        "Height: the height of the image in pixels.\n"
        "Depth: the depth of each color channel in bits.\n"
        "Number of channels: the number of color channels.\n"
        "Color model: the color model of the image.\n"
        "Alpha channel: 1 when the image has an alpha channel, else 0.\n"
        "Step size: the size in bytes of each line of the image.\n"
        "Depth Map: 8 for 8-bit unsigned samples, 16 for 16-bit unsigned or signed samples, 32 for float samples.\n"
        "Color Model Map:\n"
        "0 GRAY: one channel of grey levels.\n"
        "1 RGB: three channels, red, green and blue.\n"
        "2 BGR: three channels, blue, green and red.\n"
        "3 YUV: three channels, luminance and two chrominances.\n"
        "4 YUYV: packed 4:2:2, two luminances and two chrominances every two pixels.\n"
        "5 UYVY: packed 4:2:2 with the chrominance first.\n"
        "6 I420: planar 4:2:0, the luminance plane, then U and V.\n"
        "7 YV12: planar 4:2:0, the luminance plane, then V and U.\n"
        "8 HSV: three channels, hue, saturation and value.";

    // The seven values of the image, in index order.
    static std::array<std::int32_t, kCharacteristics> Describe(const IImage& image);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override { m_input = nullptr; }

private:
    void Rebuild(std::int32_t mode);
    void RegisterCharacteristicOutput(int index);
    void Deliver(bool stamp);

    IInt* m_modeParameter = nullptr;
    IInt* m_single = nullptr;
    std::array<IBool*, kCharacteristics> m_enables{};
    std::int32_t m_mode = kDefaultMode;
    std::int32_t m_index = kDefaultIndex;
    IImage* m_input = nullptr;
};

}  // namespace Qev
