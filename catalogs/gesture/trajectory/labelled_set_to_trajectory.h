#pragma once
// LabelledSetToTrajectory ("GeometricTrajectoryFromPoints"): one trajectory
// a label, fed by labelled sets of points. Each new set appends the point
// under each label to that label's trajectory; a label new in the input gets
// a new trajectory, a label gone from it loses its own. The output set is
// one object, updated in place. Only a new input set activates it.
//
//   InputPoint        a graphic labelled set of points ("graphic_labeled_set_2d_int"
//                     or "_double" as the kind's number type)
//   OutputTrajectory  a labelled set of the same class, one trajectory a label
//   TrajectoryType    int combo of the six kinds (default 0), design time only:
//                     0 and 2 make integer graphic trajectories, 1 and 3 real
//                     graphic ones, 4 and 5 geometric 3D ones (of 3D points of
//                     the set); a change retypes both pins (one
//                     signature-changed event) and enables Color and Thickness
//                     for 2 and 3
//   Label             string, default "No label": every trajectory's own label
//   SamplingRate      double > 0, default 25
//   IsSizeFixed       bool, default false; enables MaxSize
//   MaxSize           int >= 2, default 100
//   Reset             trigger: the next activation empties every trajectory,
//                     keeps the labels and leaves its input unread
//   Color, Thickness  rgb colour, double >= 1 (default 1), declared enabled:
//                     the stroke of the graphic trajectories
//
// The first activation of a run with a non-empty input, and the first after
// an empty one, starts the output afresh: every label of the input with an
// empty trajectory, then its point. An empty input leaves the output as it
// is. Items that are not points of the kind add nothing. The output is
// stamped with the clock's time of the activation that changed it. Run-time
// changes reach every trajectory and the one new trajectories copy; Color
// and Thickness leave the 3D trajectories as they are.
#include <memory>

#include "catalogs/gesture/trajectory/trajectory_source.h"

namespace Qev {

class CGeomLabeledSetTrajectoryGeneratorFromPointsImpl : public CTrajectorySourceBlock {
public:
    static constexpr const char* kInputPoint = "InputPoint";
    static constexpr const char* kOutputTrajectory = "OutputTrajectory";

    explicit CGeomLabeledSetTrajectoryGeneratorFromPointsImpl(const OBJECT_CREATIONCTX* context)
        : CTrajectorySourceBlock(context, kInputPoint)
    {
    }

    // Retypes the pins for the kind and fires one signature-changed event.
    void DeclarePins(std::size_t kind);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;

private:
    // The worker of the kind in place of the one there was (done first).
    void MakeWorker();
};

class CGeomLabeledSetTrajectoryGeneratorFromPointsBaseImpl : public CTrajectoryWorker {
public:
    using CTrajectoryWorker::CTrajectoryWorker;

    // The worker of the kind (after retyping the block's pins); a logic
    // exception for an index that is no kind.
    static std::unique_ptr<CGeomLabeledSetTrajectoryGeneratorFromPointsBaseImpl>
    CreateInstance(CGeomLabeledSetTrajectoryGeneratorFromPointsImpl& block, std::int32_t kind);
};

}  // namespace Qev
