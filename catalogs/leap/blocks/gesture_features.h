#pragma once
// GestureFeatures ("leap_catalog"): the features of one gesture, each on an
// output.
//
// Input:  Gesture (("leap_catalog", "Gesture"); activates)
// Outputs, each but Id declared by its bool parameter (true, design time):
//   Id (kernel string: the id as decimal text)
//   Duration (kernel int, milliseconds)            durationparam
//   State, Type (kernel strings)                   stateparam, typeparam
//   HandsIDList, PointablesIDList (kernel lists    handlistparam, pointlistparam
//     of strings)
#include "catalogs/leap/blocks/item_features.h"

namespace Qev::leap {

class CGestureFeatures final : public CItemFeatures {
public:
    explicit CGestureFeatures(const OBJECT_CREATIONCTX* context);

protected:
    void TakeItem(IDatatype* input) override { m_gesture = interface_cast<IGesture>(input); }
    void DropItem() override { m_gesture = nullptr; }
    std::int32_t ReadItem(std::vector<FeatureValue>& values) override;

private:
    IGesture* m_gesture = nullptr;
};

}  // namespace Qev::leap
