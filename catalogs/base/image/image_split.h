#pragma once
// ImageSplit ("Split"): splits an image at a position into two images of the
// input's full format: left and right of a column, or above and below a row
// (the rectangles are measured from the origin, with the width and height of
// the input's region of interest). Each output holds its part of the input at
// its own place and zeros elsewhere; an output not chosen keeps what it had.
//
// Input:      input_image "Input image" (image; required)
// Outputs:    output_image_rt "Right/Top": the columns (rows) before the
//             position; output_image_lb "Left/Bottom": those from it on
// Parameters: param_mode "Splitting mode" (combo Left - Right, Bottom - Top;
//             default 0; picture 148 or 149; changeable while running)
//             param_outs "Output type" (combo None, Right/Top only,
//             Left/Bottom only, both; default both; changeable while running)
//             param_pos "Splitting position" (int, default 0; changeable
//             while running): taken into [0, width] ([0, height] for rows)
#include <cstdint>

#include "catalogs/base/image/image_block.h"

namespace Qev {

class CImageSplit final : public base::CImageBlock {
public:
    explicit CImageSplit(const OBJECT_CREATIONCTX* context);

    enum Mode : std::int32_t { kColumns = 0, kRows = 1 };
    enum Outputs : std::int32_t { kNone = 0, kRightTop = 1, kLeftBottom = 2, kBoth = 3 };
    static constexpr std::int32_t kDefaultMode = kColumns;
    static constexpr std::int32_t kDefaultOutputs = kBoth;
    static constexpr std::int32_t kDefaultPosition = 0;
    static constexpr std::uint32_t kColumnsBitmap = 148;
    static constexpr std::uint32_t kRowsBitmap = 149;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Prepare();
    // The output gets the input's pixels of `copied` and zeros in `zeroed`.
    void Fill(IImage& output, const ROI_2D_INT& copied, const ROI_2D_INT& zeroed, const ROI_2D_INT& inputRoi);

    IInt* m_mode = nullptr;
    IInt* m_outputs = nullptr;
    IInt* m_position = nullptr;
    IImage* m_input = nullptr;
    IImage* m_rightTop = nullptr;
    IImage* m_leftBottom = nullptr;
    base::ImageLayout m_layout;
};

}  // namespace Qev
