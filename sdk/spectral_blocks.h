#pragma once
// What the spectral blocks of the audio catalogs say and decide about their
// frames: at Init the size of the size item for the input buffers, traced
// with the hop and the overlap, and the refusal of a fixed size below the
// buffer length; later the check that an input keeps the shape of Init.
#include <cstdint>
#include <optional>

#include "sdk/catalog_block.h"
#include "sdk/spectral_tables.h"

namespace Qev::spectral {

// The trace of the size (with %i), the trace of the order (null: none), and
// the refusals of a fixed size below the buffer length, for the shortest size
// and for the others.
struct FrameSizeTexts {
    const char* size;
    const char* order;
    const char* tooWideForShortest;
    const char* tooWide;
};

// The texts of the blocks whose frame is a transform's.
inline constexpr FrameSizeTexts kFftSizeTexts = {
    "\nFFT Size=%i\t", "FFT Order=%i\n",
    "\nAudio buffer wider than FFT length. Choose longer FFT or shorter audio buffer.\n",
    "Audio buffer wider than FFT length. Choose longer FFT or shorter audio buffer."};

// The frame size of the size item for input buffers of `samples` samples at
// the rate, after the Messages that trace the size, the hop (the buffer
// length, in samples and milliseconds) and the overlap of the frames; nothing
// after an Error when a fixed size is below the buffer length. The primitives'
// order error is thrown when no size holds the buffers (or for an item out of
// the table).
std::optional<FftSize> ChooseFrameSize(CCatalogBlock& block, std::int32_t item, std::int32_t samples,
                                       std::int32_t rate, const FrameSizeTexts& texts);

// The shape of an input: channels of so many values.
struct InputShape {
    std::int32_t channels = 0;
    std::int32_t values = 0;
};

// Whether the input has the shape of Init; when not, a warning names both
// and the block leaves its output as it was (reading its arrays at the old
// shape would run past their end).
inline bool KeepsShape(CCatalogBlock& block, const InputShape& now, const InputShape& atInit)
{
    if (now.channels == atInit.channels && now.values == atInit.values)
        return true;
    block.NotifyWarning("Input skipped: %d channels of %d values, the block was initialized for %d channels of %d "
                        "values.\n",
                        now.channels, now.values, atInit.channels, atInit.values);
    return false;
}

}  // namespace Qev::spectral
