#pragma once
// The string table of the synchronisation module (English, 1033): the names
// and descriptions of the recurrence blocks' pins and parameters.
#include <cstdint>

namespace Qev::synchronisation {

enum StringID : int {
    IDS_TIME_SERIES = 147,
    IDS_TIME_SERIES_DESCRIPTION = 148,
    IDS_OUTPUT_PLOT = 149,
    IDS_OUTPUT_PLOT_DESCRIPTION = 150,
    IDS_ORDER = 151,
    IDS_ORDER_DESCRIPTION = 152,
    IDS_THRESHOLD = 153,
    IDS_THRESHOLD_DESCRIPTION = 154,
    IDS_USE_MULTIPLE_THRESHOLDS = 155,
    IDS_USE_MULTIPLE_THRESHOLDS_DESCRIPTION = 156,
    IDS_THRESHOLDS_VECTOR = 157,
    IDS_THRESHOLDS_VECTOR_DESCRIPTION = 158,
};

// The lookup the module registers as its string table.
const char* LookUpSynchronisationMessage(unsigned id, std::uint16_t language);

}  // namespace Qev::synchronisation
