#include "sdk/spectral_blocks.h"

#include "common/primitives/core.h"
#include "sdk/ipp_exception.h"

namespace Qev::spectral {

namespace {
constexpr std::int32_t kShortestFixedSize = 256;
}  // namespace

std::optional<FftSize> ChooseFrameSize(CCatalogBlock& block, std::int32_t item, std::int32_t samples,
                                       std::int32_t rate, const FrameSizeTexts& texts)
{
    const std::optional<FftSize> size = SizeOfItem(item, samples);
    if (!size)
        throw CIppExceptionImpl(prim::Status::FftOrderErr);
    block.NotifyInfo(texts.size, size->size);
    if (texts.order)
        block.NotifyInfo(texts.order, size->order);
    block.NotifyInfo("Hop Size=%i (%f msec),\t", samples, samples * 1000.0 / rate);
    // N is a power of two: samples / N is exact.
    block.NotifyInfo("Overlap percentage: %f \n", (1.0 - static_cast<double>(samples) / size->size) * 100.0);
    if (IsFixedSize(item) && size->size < samples) {
        block.NotifyError("%s", size->size == kShortestFixedSize ? texts.tooWideForShortest : texts.tooWide);
        return std::nullopt;
    }
    return size;
}

}  // namespace Qev::spectral
