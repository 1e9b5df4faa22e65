#pragma once
// Numbers of the kernel string-table texts that the kernel's own blocks use,
// and the entries they contribute to the kernel's string table.
#include <cstddef>
#include <cstdint>

#include "common/text/string_table.h"

namespace Qev::block_messages {

// Pin texts of the datatype generators: value name and description,
// "continuous_output" name and description, output name and description.
struct generator_texts {
    int valueName, valueDescription;
    int continuousName, continuousDescription;
    int outputName, outputDescription;
};

inline constexpr generator_texts kIntGeneratorTexts{6019, 6020, 1045, 1046, 6021, 6022};
inline constexpr generator_texts kDoubleGeneratorTexts{6026, 6025, 1047, 1048, 6024, 6023};
inline constexpr generator_texts kIntConstGeneratorTexts{6211, 6212, 6213, 6214, 6215, 6216};
inline constexpr generator_texts kDoubleConstGeneratorTexts{6221, 6222, 6223, 6224, 6225, 6226};
inline constexpr generator_texts kBoolGeneratorTexts{6108, 6107, 1267, 1266, 6106, 6105};
inline constexpr generator_texts kTimeGeneratorTexts{6200, 6199, 1554, 1558, 6198, 6197};
inline constexpr generator_texts kStringGeneratorTexts{6204, 6203, 1679, 1683, 6202, 6201};
inline constexpr generator_texts kDoubleMatrixGeneratorTexts{1106, 1107, 1136, 1135, 1109, 1109};
inline constexpr generator_texts kIntMatrixGeneratorTexts{1126, 1125, 1133, 1134, 1131, 1131};

// The entries, sorted by id, for the kernel module's lookup to search.
const tqc::StringTableEntry* Entries(std::size_t& count) noexcept;

// A lookup over these entries alone.
const char* Lookup(unsigned id, std::uint16_t language);

}  // namespace Qev::block_messages
