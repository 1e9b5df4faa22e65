#pragma once
// RemovePoint: removes the oldest point of the trajectory on its input, in
// place, and gives it on its output point. Only a new trajectory activates
// it.
//
//   InputTrajectory   generic: one of the six trajectories
//   OutputTrajectory  generic, in place of InputTrajectory
//   OutputPoint       generic, made a point of the trajectory's kind at Init
//
// The output point takes the clock's time when it is written; an empty
// trajectory is posted at Debug level and leaves it as it was.
#include <memory>

#include "catalogs/gesture/trajectory/trajectory_block.h"

namespace Qev {

class CRemovePointImpl : public CTrajectoryBlock {
public:
    static constexpr const char* kOutputTrajectory = "OutputTrajectory";
    static constexpr const char* kOutputPoint = "OutputPoint";

    explicit CRemovePointImpl(const OBJECT_CREATIONCTX* context) : CTrajectoryBlock(context) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
};

class CRemovePointBaseImpl : public CTrajectoryWorker {
public:
    using CTrajectoryWorker::CTrajectoryWorker;

    // The worker of the trajectory class's kind; a logic exception when the
    // class is not a trajectory.
    static std::unique_ptr<CRemovePointBaseImpl> CreateInstance(CTrajectoryBlock& block,
                                                                const char* trajectoryClassID);
};

}  // namespace Qev
