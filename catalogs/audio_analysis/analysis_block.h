#pragma once
// What the blocks of the audio analysis module share: the frame choices and
// input checks of the spectral blocks of the audio catalogs.
#include <cstdint>

#include "sdk/audio_quantities.h"
#include "sdk/catalog_block.h"
#include "sdk/spectral_blocks.h"


// The module's own names (its string ids among them).
namespace Qev::audio_analysis {}
