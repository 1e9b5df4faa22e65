#pragma once
// Cochleogram ("cochleogram"): the input's channels (a filter bank's bands,
// say) half-wave rectified and amplified, one row a channel and one column a
// sample, as a double matrix and as a grey image of the pixel model chosen.
// Only the outputs that are linked are made; with neither, the input stays
// as it came. The image is made first, from the samples as they came (as
// floats, then in the image's pixel model, negative values made 0, times
// gain x 32); the matrix then from the input rectified and scaled by the gain
// in place.
//
// Input:      input_buffer (base/audio_buffer, read-write, required);
//             activates the block
// Outputs:    output_matrix (double matrix, channels x samples),
//             output_image (base/image, BW, samples wide, channels high)
// Parameters: gain (double >= 0; 10), pixel_model (8_unsigned, 16_unsigned,
//             16_signed, 32_Float; 0)
#include <cstdint>

#include "qev/IAudioBuffer.h"
#include "qev/IImage.h"
#include "qev/IMatrix.h"
#include "qev/IPins.h"
#include "qev/ITimeSeries.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CCochl final : public CCatalogBlock {
public:
    static constexpr double kDefaultGain = 10.0;
    static constexpr std::int32_t kDefaultPixelModel = 0;
    // The image's gain over the matrix's.
    static constexpr double kImageFactor = 32.0;

    explicit CCochl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    void MakeImage(double gain, TIME now);
    void MakeMatrix(double gain, TIME now);

    IDouble* m_gain = nullptr;
    IInt* m_pixelModel = nullptr;

    IDatatype* m_input = nullptr;
    IStaticTimeSeries* m_samples = nullptr;
    IDatatype* m_matrix = nullptr;
    IOutputPin* m_matrixPin = nullptr;
    IImage* m_image = nullptr;
    IOutputPin* m_imagePin = nullptr;
    // The float image the rows are written into: the output itself when it
    // is float, else one of the block's own.
    counted<IImage> m_ownWorking;
    IImage* m_working = nullptr;
    std::int32_t m_model = 0;
    std::int32_t m_sampleCount = 0;
    std::int32_t m_channels = 0;
};

}  // namespace Qev
