#pragma once
// The simulated card (QEV_DECKLINK_SIMULATED=1): one card with an input that
// knows the 22 display modes and both pixel formats. Once its streams start
// it calls the callback at the mode's frame rate on a thread of its own: a
// frame of eight colour bars whose first four bytes hold the frame's number
// (32 bits, little-endian), and, when audio is on, a packet of the mode's
// audio samples per frame of a 1 kHz tone at half full scale on every
// channel (the tone's phase runs on from packet to packet).
#include <cstdint>
#include <memory>

#include "catalogs/decklink/card_layer.h"

namespace Qev::decklink {

inline constexpr double kSimulatedToneHz = 1000.0;
// Half full scale: the tone's peak as a 16-bit sample.
inline constexpr std::int32_t kSimulatedTonePeak16 = 16384;

std::unique_ptr<CardIterator> CreateSimulatedIterator();

}  // namespace Qev::decklink
