#pragma once
// What the blocks of the audio analysis module share: the look-ups of a
// stored signature, the frame size chosen and traced at Init, and the check
// that an input still has the shape the block took at Init.
#include <cstdint>
#include <optional>
#include <utility>

#include "sdk/catalog_block.h"
#include "sdk/spectral_tables.h"

namespace Qev::audio_analysis {

// Runs the look-ups of a CheckSignature; when one throws a kernel exception
// (a pin or parameter missing, a datatype of another class), its text is
// posted as a Debug message and the signature is declared afresh.
template <class Check, class Declare>
void CheckOrDeclareAfresh(CCatalogBlock& block, Check&& check, Declare&& declare)
{
    try {
        std::forward<Check>(check)();
    } catch (const IException& e) {
        block.NotifyDebug("%s", e.GetDescription());
        block.Signature().Clear();
        std::forward<Declare>(declare)();
    }
}

// A sampling rate truncated toward zero, as the blocks keep it; 0 for one
// that no int holds (NaN, infinite, huge).
inline std::int32_t TruncatedRate(double rate)
{
    constexpr double kAboveLargest = 2147483648.0;
    return rate > -kAboveLargest && rate < kAboveLargest ? static_cast<std::int32_t>(rate) : 0;
}

// What a block of a frame size says at Init: the trace of the size (with %i),
// the trace of the order (null: none), and the refusals of a fixed size below
// the buffer length, for the shortest size and for the others.
struct FrameSizeTexts {
    const char* size;
    const char* order;
    const char* tooWideForShortest;
    const char* tooWide;
};

// The frame size of the size item for input buffers of `samples` samples at
// the rate, after the Messages that trace the size, the hop (the buffer
// length, in samples and milliseconds) and the overlap of the frames; nothing
// after an Error when a fixed size is below the buffer length. The primitives'
// order error is thrown when no size holds the buffers (or for an item out of
// the table).
std::optional<spectral::FftSize> ChooseFrameSize(CCatalogBlock& block, std::int32_t item, std::int32_t samples,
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

}  // namespace Qev::audio_analysis
