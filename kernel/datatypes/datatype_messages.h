#pragma once
// Numbers of the kernel string-table texts that the datatypes use, and the
// entries they contribute to the kernel's compiled-in string table.
#include <cstddef>

#include "common/text/string_table.h"

namespace Qev::datatype_messages {

enum : int {
    kDivisionByZero = 328,
    kOutOfMemory = 393,
    kInvalidMatrixSize = 405,
    kInvalidRowNumber = 406,
    kInvalidColumnNumber = 407,
    kNullInitInfo = 5057,
    kIntNoInitInfo = 6001,
    kDoubleNoInitInfo = 6010,
    kTriggerNoInitInfo = 6011,
    kBoolNoInitInfo = 6012,
    kTimeNoInitInfo = 6058,
    kByteNoInitInfo = 6119,
    kIntToDoubleNoInitInfo = 6040,
    kDoubleToIntNoInitInfo = 6053,
    kAnyToTriggerNoInitInfo = 6045,
    kStringNoInitInfo = 6132,
    kByteToIntNoInitInfo = 7074,
    kIntToByteNoInitInfo = 7075,
    kIntToBoolNoInitInfo = 7080,
    kBoolToIntNoInitInfo = 7081,
};

// The datatype texts of the kernel string table (English), for the kernel
// module's lookup to search.
const tqc::StringTableEntry* Entries(std::size_t& count) noexcept;

// A lookup over these entries alone, for modules (and tests) whose table holds
// nothing else.
const char* Lookup(unsigned id, std::uint16_t language);

}  // namespace Qev::datatype_messages
