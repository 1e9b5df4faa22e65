#pragma once
// TrajectoryFromPoints: builds a trajectory of the chosen kind from the
// points arriving on its input, either growing with every point or, with a
// fixed size, as a sliding window of MaxSize points given once it has
// filled and then every Step points. Only a new point activates it.
//
//   InputPoint        the point class of the kind ("point_2d_int" at first)
//   OutputTrajectory  the trajectory class of the kind
//   TrajectoryType    int combo of the six kinds (default 0), design time only;
//                     a change retypes both pins (one signature-changed event)
//                     and enables Color and Thickness for the graphic kinds
//   Label             string, default "No label"
//   SamplingRate      double > 0, default 25
//   IsSizeFixed       bool, default false; enables MaxSize and Step
//   MaxSize           int >= 2, default 100, never below Step
//   Step              int >= 1, default 1, never above MaxSize
//   Reset             trigger: empties the window
//   Color, Thickness  rgb colour, double >= 1 (default 1): the stroke of the
//                     graphic kinds, ignored by the others
//
// The output is a copy of the window, stamped with the clock's time of the
// activation that wrote it. Switching IsSizeFixed on while running takes
// MaxSize as the window's size together with the flag.
#include <memory>

#include "catalogs/gesture/trajectory/trajectory_source.h"

namespace Qev {

class CTrajectoryGeneratorFromPointsImpl : public CTrajectorySourceBlock {
public:
    static constexpr const char* kInputPoint = "InputPoint";
    static constexpr const char* kOutputTrajectory = "OutputTrajectory";
    static constexpr const char* kStep = "Step";
    static constexpr std::int32_t kDefaultStep = 1;

    explicit CTrajectoryGeneratorFromPointsImpl(const OBJECT_CREATIONCTX* context)
        : CTrajectorySourceBlock(context, kInputPoint)
    {
    }

    std::int32_t Step() const { return m_step->GetValue(); }

    // Retypes the pins for the kind and fires one signature-changed event.
    void DeclarePins(std::size_t kind);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;

private:
    void TakeParameters();

    counted<IInt> m_step;
};

class CTrajectoryGeneratorFromPointsBaseImpl : public CTrajectoryWorker {
public:
    using CTrajectoryWorker::CTrajectoryWorker;

    // The worker of the kind (after retyping the block's pins); a logic
    // exception for an index that is no kind.
    static std::unique_ptr<CTrajectoryGeneratorFromPointsBaseImpl>
    CreateInstance(CTrajectoryGeneratorFromPointsImpl& block, std::int32_t kind);
};

}  // namespace Qev
