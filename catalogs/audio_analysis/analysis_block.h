#pragma once
// What the blocks of the audio analysis module share: the look-ups of a
// stored signature, and the frame choices and input checks of the spectral
// blocks of the audio catalogs.
#include <cstdint>
#include <utility>

#include "sdk/audio_quantities.h"
#include "sdk/catalog_block.h"
#include "sdk/spectral_blocks.h"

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

}  // namespace Qev::audio_analysis
