#pragma once
// Numbers of the kernel string-table texts that the block base and the patch
// model use, and the entries they contribute to the kernel's string table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text/string_table.h"

namespace Qev::patch_messages {

enum : int {
    kNullPointerToKernel = 312,
    kNotOnRequest = 313,
    kEventItemNotFound = 315,
    kNotEventBased = 317,
    kNotTimeBased = 318,
    kNotAbsoluteTime = 319,
    kNotPeriodic = 321,
    kNotOnPredicate = 324,
    kNullPointerToBlock = 325,
    kNullPointerToSubpatch = 330,
    kNullPinPointer = 348,
    kPinsCannotBeLinked = 349,
    kDatatypeAlreadyCreated = 355,
    kNullPointerToSubpatchPin = 367,
    kDuplicateLabel = 373,
    kEmptyLabel = 374,
    kDatatypeClassNotFound = 382,
    kOutOfMemory = 393,
    kNullActivationRequest = 410,
    kBadConnection = 411,
    kActiveName = 1063,
    kActiveDescription = 1064,
    kActivateName = 1065,
    kActivateDescription = 1066,
    kBlockAlreadyAdded = 1150,
    kBlockNeverAdded = 1151,
    kSyncInModeName = 1706,
    kRunLevelName = 1707,
    kSyncInModeDescription = 1708,
    kRunLevelDescription = 1709,
    kLogLevelName = 8034,
    kLogLevelDescription = 8035,
};

// The texts of the kernel string table (English) that these subsystems use,
// sorted by id, for the kernel module's lookup to search.
const tqc::StringTableEntry* Entries(std::size_t& count) noexcept;

// A lookup over these entries alone.
const char* Lookup(unsigned id, std::uint16_t language);

}  // namespace Qev::patch_messages
