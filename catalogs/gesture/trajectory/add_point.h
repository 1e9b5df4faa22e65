#pragma once
// AddPoint: appends the point on its input to the trajectory on its input,
// in place, as the trajectory's latest point (a full trajectory of fixed
// size first drops its oldest point). Only a new trajectory activates it.
//
//   InputTrajectory   generic: one of the six trajectories
//   InputPoint        generic: the point class of the trajectory's kind
//   OutputTrajectory  generic, in place of InputTrajectory
//
// Init fails (Error) for a class that is not a trajectory and for a point of
// another kind than the trajectory's; run-time failures are posted at Debug
// level.
#include "catalogs/gesture/trajectory/trajectory_block.h"

namespace Qev {

class CAddPointImpl : public CTrajectoryBlock {
public:
    static constexpr const char* kInputPoint = "InputPoint";
    static constexpr const char* kOutputTrajectory = "OutputTrajectory";

    explicit CAddPointImpl(const OBJECT_CREATIONCTX* context) : CTrajectoryBlock(context) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
};

// The AddPoint worker of a kind.
class CAddPointBaseImpl : public CTrajectoryWorker {
public:
    using CTrajectoryWorker::CTrajectoryWorker;

    // The worker of the trajectory class's kind; a logic exception when the
    // class is not a trajectory or the point class is not the kind's.
    static std::unique_ptr<CAddPointBaseImpl> CreateInstance(CTrajectoryBlock& block, const char* trajectoryClassID,
                                                             const char* pointClassID);
};

}  // namespace Qev
