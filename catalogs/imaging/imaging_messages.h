#pragma once
// The string table of the imaging module: the pin and parameter names and
// descriptions, combo items and messages that the colour, drawing, motion,
// analysis, transform and file blocks take by id, in English (1033) for every
// id and in Italian (1040) for some. A block names a pin by a pair of ids,
// one for its name and one for its description.
#include <cstdint>
#include <span>

#include "common/text/string_table.h"

namespace Qev::imaging {

inline constexpr int kMessageIDCount = 233;

// Every entry of the table, by block.
std::span<const tqc::StringTableEntry> Messages();

// The lookup the module registers as its string table.
const char* LookUpImagingMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::imaging
