#include "catalogs/convolution/convolution_block.h"

namespace Qev::convolution {

std::optional<std::int32_t> FftOrderOf(CCatalogBlock& block, std::int32_t samples)
{
    for (std::int32_t order = 10; order <= 13; ++order)
        if (std::int64_t{1} << order == std::int64_t{2} * samples)
            return order;
    block.NotifyError("\nAudio buffer size not allowed. Choose one of the following:\n");
    block.NotifyError("512, 1024, 2048, 4096.\n");
    return std::nullopt;
}

}  // namespace Qev::convolution
