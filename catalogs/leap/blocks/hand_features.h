#pragma once
// HandFeatures ("leap_catalog"): the features of one hand, each on an output.
//
// Input:  Hand (("leap_catalog", "Hand"); activates)
// Outputs, each but ID declared by its bool parameter (design time):
//   ID (kernel string: the id as decimal text)
//   Position (base 3D point: the palm)          positionparam (true)
//   StabPosition (base 3D point)                stabilizedpositionparam (true)
//   Velocity (base vector_3d_double)            velocityparam (true)
//   SphereCenter (base 3D point)                spherecenterparam (true)
//   SphereRadius, TimeVisible (kernel doubles)  sphereradiusparam, timevisibileparam (true)
//   PointableIDList (kernel list of strings)    pointidlistparam (true)
//   Pitch, Roll, Yaw (kernel doubles, degrees)  Angles (false)
// ID is stamped after the features.
#include "catalogs/leap/blocks/item_features.h"

namespace Qev::leap {

class CHandFeatures final : public CItemFeatures {
public:
    explicit CHandFeatures(const OBJECT_CREATIONCTX* context);

protected:
    void TakeItem(IDatatype* input) override { m_hand = interface_cast<IHand>(input); }
    void DropItem() override { m_hand = nullptr; }
    std::int32_t ReadItem(std::vector<FeatureValue>& values) override;

private:
    IHand* m_hand = nullptr;
};

}  // namespace Qev::leap
