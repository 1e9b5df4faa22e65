#pragma once
// ColorBlobs ("GrayToRainbow"): a grey-level image, typically of labels, made
// an 8-bit BGR image in which neighbouring levels get clearly different
// colours: each input byte indexes the rainbow table (rainbow_table.h).
//
// Input:  Input (base image, BW of 8 bits, each byte a level; another is refused at Init)
// Output: Output (base image, BGR, 8 bits unsigned, the input's size)
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"

namespace Qev {

class CGrayToRainbow final : public CImagingBlock {
public:
    explicit CGrayToRainbow(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IImage* m_input = nullptr;
    IImage* m_output = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

}  // namespace Qev
