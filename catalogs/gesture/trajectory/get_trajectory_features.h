#pragma once
// GetTrajectoryFeatures: the length or the directness index of the trajectory
// on its input, of any of the six kinds. Only a new trajectory activates it.
//
//   InputTrajectory   generic: one of the six trajectories
//   OutputFeature     kernel double, stamped with the clock's time
//   FeatureToExtract  int combo: 0 "Length" (default), 1 "Directness index";
//                     the block's picture follows it (209, 208), also while
//                     the patch is stopped
//
// The directness index of a trajectory of fewer than two points or of length
// 0 is posted at Debug level and leaves the output as it was.
#include "catalogs/gesture/trajectory/trajectory_block.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CGetTrajectoryFeaturesImpl : public CTrajectoryBlock {
public:
    static constexpr const char* kOutputFeature = "OutputFeature";
    static constexpr const char* kFeatureToExtract = "FeatureToExtract";
    static constexpr std::int32_t kLength = 0;
    static constexpr std::int32_t kDirectnessIndex = 1;

    explicit CGetTrajectoryFeaturesImpl(const OBJECT_CREATIONCTX* context) : CTrajectoryBlock(context) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void ShowFeature();

    counted<IDatatype> m_input;
    ITrajectoryFeatures* m_features = nullptr;
    counted<IDouble> m_output;
    counted<IInt> m_feature;
};

}  // namespace Qev
