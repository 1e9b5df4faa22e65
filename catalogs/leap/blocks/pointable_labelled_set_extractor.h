#pragma once
// ExtractorfromPointableLabelledSet ("leap_catalog"): the features of a
// labelled set of pointables, one labelled set each, labelled by pointable id.
//
// Input:  pointablesLS (kernel labeled_set of ("leap_catalog", "Pointable"); activates)
// Parameters (bool, true, design time), each declaring its output:
//   tp_param            -> tipPositionLS (base 3D geometric labelled set of
//     points: the tip position)
//   stp_param           -> stabilizedTipPositionLS (the same: the stabilized
//     tip position)
//   vel_param           -> velocityLS (labeled_set of base vector_3d_double:
//     the tip velocity)
//   timevisibleparam    -> timeVisibleLS (labeled_set of kernel doubles)
//   touchdistance_param -> touchDistanceLS (labeled_set of kernel doubles)
//   width_param         -> widthLS (labeled_set of kernel doubles)
//   length_param        -> lengthLS (labeled_set of kernel doubles)
// An output declared again is named by its id.
#include "catalogs/leap/blocks/labelled_set_extractor.h"

namespace Qev::leap {

class CExtractorfromPointableLabelledSet final : public CLabelledSetExtractor {
public:
    explicit CExtractorfromPointableLabelledSet(const OBJECT_CREATIONCTX* context);

protected:
    std::int32_t ReadItem(IDatatype* item, std::vector<FeatureValue>& values) override;
};

}  // namespace Qev::leap
