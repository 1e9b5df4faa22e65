#pragma once
// What the blocks of the convolution module share: the FFT sizes they take
// (twice the buffer length: 1024 to 8192), the refusal of the others, and the
// memory their buffers may take.
#include <cstdint>
#include <optional>

#include "sdk/audio_quantities.h"
#include "sdk/catalog_block.h"

namespace Qev::convolution {

// The most memory one block's buffers and files may take.
inline constexpr std::int64_t kMemoryBudgetBytes = std::int64_t{256} << 20;

// The order of the FFT of twice `samples` (10 to 13); nothing, after the two
// error messages of a buffer size not allowed, for other lengths.
std::optional<std::int32_t> FftOrderOf(CCatalogBlock& block, std::int32_t samples);

}  // namespace Qev::convolution
