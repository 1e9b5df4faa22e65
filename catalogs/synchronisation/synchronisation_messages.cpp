#include "catalogs/synchronisation/synchronisation_messages.h"

#include "common/text/string_table.h"

namespace Qev::synchronisation {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_TIME_SERIES, kEnglish, "Input time series"},
    {IDS_TIME_SERIES_DESCRIPTION, kEnglish, "The input time series on which the recurrence plot is computed"},
    {IDS_OUTPUT_PLOT, kEnglish, "Output plot"},
    {IDS_OUTPUT_PLOT_DESCRIPTION, kEnglish, "The output recurrence matrix."},
    {IDS_ORDER, kEnglish, "Order"},
    {IDS_ORDER_DESCRIPTION, kEnglish, "The order of the p-norm to be applied."},
    {IDS_THRESHOLD, kEnglish, "Threshold"},
    {IDS_THRESHOLD_DESCRIPTION, kEnglish,
     "The threshold (epsilon) to be applied on the computation of the recurrence plot."},
    {IDS_USE_MULTIPLE_THRESHOLDS, kEnglish, "Use multiple thresholds"},
    {IDS_USE_MULTIPLE_THRESHOLDS_DESCRIPTION, kEnglish,
     "Set this parameter to true if you wish to use multiple thresolds."},
    {IDS_THRESHOLDS_VECTOR, kEnglish, "Thresholds vector"},
    {IDS_THRESHOLDS_VECTOR_DESCRIPTION, kEnglish,
     "The vector of thresholds (epsilon) to be applied on the computation of the recurrence plot."},
};

}  // namespace

const char* LookUpSynchronisationMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::synchronisation
