#pragma once
// EmptyTrajectoryGenerator: a periodic source of trajectories of the chosen
// kind. At Init it configures the trajectory of its output from its
// parameters; every period (1 / SamplingRate) it empties that same object and
// stamps it with the clock's time, so that blocks changing it in place
// downstream (AddPoint) start from an empty trajectory at each period.
//
//   OutputTrajectory  the trajectory class of the kind
//   TrajectoryType    int combo of the six kinds (default 0), design time only;
//                     a change retypes the output (one signature-changed
//                     event) and enables Color and Thickness for the graphic
//                     kinds
//   Label             string, default "No label"
//   SamplingRate      double > 0, default 25: the period, in 100 ns ticks, is
//                     trunc(1000 / rate * 10000) (25 Hz: 400000)
//   IsSizeFixed       bool, default false; enables MaxSize
//   MaxSize           int >= 2, default 100
//   Reset             trigger: empties the trajectory
//   Color, Thickness  rgb colour, double >= 1 (default 1): the stroke of the
//                     graphic kinds, ignored by the others
//
// While running, changes of the parameters reach the trajectory at once;
// switching IsSizeFixed on takes MaxSize with the flag. A refused setting is
// posted as an Error and leaves the trajectory as it was.
#include <memory>

#include "catalogs/gesture/trajectory/trajectory_source.h"

namespace Qev {

class CEmptyTrajectoryGeneratorImpl : public CTrajectorySourceBlock {
public:
    static constexpr const char* kOutputTrajectory = "OutputTrajectory";

    explicit CEmptyTrajectoryGeneratorImpl(const OBJECT_CREATIONCTX* context);

    // Retypes the output for the kind and fires one signature-changed event.
    void DeclareOutput(std::size_t kind);
    // The activation period follows SamplingRate.
    void FollowSamplingRate();

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;

private:
    void MakeWorker();
};

class CEmptyTrajectoryGeneratorBaseImpl : public CTrajectoryWorker {
public:
    using CTrajectoryWorker::CTrajectoryWorker;

    // The worker of the kind (after retyping the block's output); a logic
    // exception for an index that is no kind.
    static std::unique_ptr<CEmptyTrajectoryGeneratorBaseImpl> CreateInstance(CEmptyTrajectoryGeneratorImpl& block,
                                                                             std::int32_t kind);
};

}  // namespace Qev
