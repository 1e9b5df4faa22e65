#pragma once
// HistogramSimple ("Histogram"): the histogram of every colour channel of an
// 8-bit image over 256 unit bins, one matrix row per channel in the image's
// channel order (alpha ignored when it comes last, counted when it comes
// first), over the image's region of interest; normalised to fractions of the
// region's pixels on request.
//
// Input:     input_image "Input Image" (image; required, read-write)
// Output:    output_matrix "Matrix" (double matrix, channels x 256)
// Parameter: normalized "Normalized" (bool, default true; changeable while
//            running)
// The two-channel models (YUYV, UYVY) give two rows: the luma samples and the
// chroma samples (U and V together), each normalised by the pixel count.
// Images of another pixel model make Init fail without a message.
#include <array>
#include <cstdint>
#include <vector>

#include "catalogs/base/image/image_block.h"
#include "qev/IMatrix.h"

namespace Qev {

class CHistogram final : public base::CImageBlock {
public:
    explicit CHistogram(const OBJECT_CREATIONCTX* context);

    static constexpr bool kDefaultNormalized = true;
    static constexpr int kBins = 256;
    // The channels counted for a colour model.
    static int CountedChannels(std::int32_t colorModel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_normalized = nullptr; }
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool Prepare();
    // Counts the region into m_counts; false when its rows do not lie inside
    // the image's buffer as the colour model lays them out.
    bool Count(const ROI_2D_INT& roi);

    IBool* m_normalized = nullptr;
    IImage* m_input = nullptr;
    IDoubleMatrix* m_output = nullptr;
    base::ImageLayout m_layout;
    bool m_prepared = false;
    int m_channels = 0;
    std::vector<std::array<std::int32_t, kBins>> m_counts;
};

}  // namespace Qev
