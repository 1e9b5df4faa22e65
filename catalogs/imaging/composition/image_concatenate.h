#pragma once
// ImageConcatenation ("ImageConcatenate"): two or more images side by side
// (mode 0, widths add up) or one above the other (mode 1, heights add up)
// in one output image of the first input's datatype, in input order or
// reversed. All inputs share colour and pixel model, and the height
// (horizontally) or the width (vertically). The block picture follows the
// mode (123 horizontally, 124 vertically).
//
// Inputs:     video_stream_1 .. video_stream_<num_inputs> (any image with
//             conversion)
// Output:     video_stream (the datatype of video_stream_1)
// Parameters: num_inputs (2, at least 1, design time), mode (0, design
//             time), order (0; its items follow the mode; its value is kept
//             while the inputs are rebuilt; a change while running asks for
//             an activation)
#include <cstdint>
#include <vector>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageConcatenate final : public CImagingBlock {
public:
    enum EMode : std::int32_t { emHorizontally = 0, emVertically = 1 };
    static constexpr std::int32_t kDefaultInputs = 2;
    static constexpr std::int32_t kDefaultMode = emHorizontally;
    static constexpr std::int32_t kDefaultOrder = 0;
    static constexpr std::uint32_t kHorizontalBitmap = 123;
    static constexpr std::uint32_t kVerticalBitmap = 124;

    explicit CImageConcatenate(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BuildDynamicPins();
    void RemoveDynamicPins();

    IInt* m_inputCount = nullptr;
    IInt* m_mode = nullptr;
    IInt* m_order = nullptr;
    std::int32_t m_inputs = kDefaultInputs;
    std::int32_t m_savedOrder = kDefaultOrder;

    std::vector<IImage*> m_images;
    std::vector<counted<IBaseImageInitInfo>> m_infos;
    IImage* m_output = nullptr;
    std::int32_t m_runMode = kDefaultMode;
};

}  // namespace Qev
