#pragma once
// ExtractorFromHandLabelledSet ("leap_catalog"): the features of a labelled
// set of hands, one labelled set each, labelled by hand id.
//
// Input:  Input Hands (kernel labeled_set of ("leap_catalog", "Hand"); activates)
// Parameters (bool, true, design time), each declaring its output:
//   Positions Parameter            -> Palms Position (base 3D geometric
//     labelled set of points: the palm position)
//   Stabilized Positions Parameter -> Stabilized Palms Position (the same:
//     the stabilized palm position)
//   Velocities Parameter           -> Palms Velocities (labeled_set of base
//     vector_3d_double: the palm velocity)
//   Sphere Radius Parameter        -> Palms Sphere Radius (labeled_set of
//     kernel doubles: the radius of the hand's sphere)
#include "catalogs/leap/blocks/labelled_set_extractor.h"

namespace Qev::leap {

class CExtractorFromHandLabelledSet final : public CLabelledSetExtractor {
public:
    explicit CExtractorFromHandLabelledSet(const OBJECT_CREATIONCTX* context);

protected:
    std::int32_t ReadItem(IDatatype* item, std::vector<FeatureValue>& values) override;
};

}  // namespace Qev::leap
