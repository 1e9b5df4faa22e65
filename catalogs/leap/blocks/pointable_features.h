#pragma once
// PointableFeatures ("leap_catalog"): the features of one finger or tool,
// each on an output.
//
// Input:  Pointable (("leap_catalog", "Pointable"); activates)
// Outputs, each but ID declared by its bool parameter (design time):
//   ID (kernel string: the id as decimal text)
//   Position, StabPosition (base 3D points: the tip)  Position, StabilizedPosition (true)
//   TimeVisible (kernel double)                       TimeVisible (true)
//   Velocity (base vector_3d_double)                  Velocity (true)
//   TouchDistance, Length, Width (kernel doubles)     TouchDistance, Length, Width (true)
//   Pitch, Roll, Yaw (kernel doubles, degrees)        Angles (false)
#include "catalogs/leap/blocks/item_features.h"

namespace Qev::leap {

class CPointableFeatures final : public CItemFeatures {
public:
    explicit CPointableFeatures(const OBJECT_CREATIONCTX* context);

protected:
    void TakeItem(IDatatype* input) override { m_pointable = interface_cast<IPointable>(input); }
    void DropItem() override { m_pointable = nullptr; }
    std::int32_t ReadItem(std::vector<FeatureValue>& values) override;

private:
    IPointable* m_pointable = nullptr;
};

}  // namespace Qev::leap
