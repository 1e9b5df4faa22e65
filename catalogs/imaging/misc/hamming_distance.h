#pragma once
// HammingDistance ("hamming_distance"): two images of one format compared
// byte by byte; each output byte is the number of bits in which the two
// input bytes differ (0 to 8), over the overlap of the inputs' regions of
// interest, which becomes the output's. Images of 16-bit or float samples
// are refused at Init; a frame of another size or format than the one the
// block was initialised with is refused.
//
// Inputs: input_0 (base image), input_1 (base image; needed to run, not to
//         initialise)
// Output: output (base image, the format of input_0)
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"

namespace Qev {

class CHammingDistance final : public CImagingBlock {
public:
    explicit CHammingDistance(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnCheck() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IImage* m_first = nullptr;
    IImage* m_second = nullptr;
    IImage* m_output = nullptr;
    std::int32_t m_channels = 0;
    std::int32_t m_bytesPerPixel = 0;
};

}  // namespace Qev
