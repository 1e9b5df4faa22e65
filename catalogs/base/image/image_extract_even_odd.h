#pragma once
// ExtractImageField ("ImageExtractEvenOdd"): one field of an interlaced frame,
// its even rows (0, 2, ...) or its odd rows (1, 3, ...), an image of half the
// height (rounded down) in the input's format, at every pixel model and in
// every interleaved colour model; the planar 4:2:0 models are refused at Init
// (and a frame of them later, said at every activation).
//
// Input:     input_image "Input Image" (image; required)
// Output:    output_image "Output Image" (image)
// Parameter: param_extract "Even - Odd" (combo Even, Odd; default Even;
//            changeable while running)
#include <cstdint>

#include "catalogs/base/image/image_block.h"

namespace Qev {

class CImageExtractEvenOdd final : public base::CImageBlock {
public:
    explicit CImageExtractEvenOdd(const OBJECT_CREATIONCTX* context);

    enum Field : std::int32_t { kEven = 0, kOdd = 1 };
    static constexpr std::int32_t kDefaultField = kEven;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_field = nullptr; }
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Prepare();

    IInt* m_field = nullptr;
    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    base::ImageLayout m_layout;
    int m_pixelBytes = 0;  // of the input's layout; 0: planar, refused
};

}  // namespace Qev
