#pragma once
// ExtractorFromGestureLabelledSet ("leap_catalog"): the features of a
// labelled set of gestures, one labelled set each, labelled by gesture id.
//
// Input:  gestureLS (kernel labeled_set of ("leap_catalog", "Gesture"); activates)
// Parameters (bool, true, design time), each declaring its output:
//   type_param      -> type     (labeled_set of kernel strings: the type)
//   duration_param  -> duration (labeled_set of kernel ints: milliseconds)
//   state_param     -> state    (labeled_set of kernel strings: the state)
// Each stored entry also stamps its output.
#include "catalogs/leap/blocks/labelled_set_extractor.h"

namespace Qev::leap {

class CExtractorFromGestureLabelledSet final : public CLabelledSetExtractor {
public:
    explicit CExtractorFromGestureLabelledSet(const OBJECT_CREATIONCTX* context);

protected:
    std::int32_t ReadItem(IDatatype* item, std::vector<FeatureValue>& values) override;
};

}  // namespace Qev::leap
