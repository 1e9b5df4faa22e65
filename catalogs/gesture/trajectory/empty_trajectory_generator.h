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
//                     trunc(1000 / rate * 10000) (25 Hz: 400000); a rate whose
//                     period is no tick or lies beyond the clock's range (above
//                     1e7 Hz or below about 1.1e-12 Hz) is refused with
//                     kRateGivesNoPeriod, and a stored one fails Init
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
#include <optional>

#include "catalogs/gesture/trajectory/trajectory_source.h"

namespace Qev {

class CEmptyTrajectoryGeneratorImpl : public CTrajectorySourceBlock {
public:
    static constexpr const char* kOutputTrajectory = "OutputTrajectory";
    static constexpr const char* kRateGivesNoPeriod =
        "EmptyTrajectoryGenerator: the sampling rate %g Hz gives no period of the patch clock: it must give at least "
        "one tick of 100 ns (1e+07 Hz at most) and a period within the clock's range (about 1.1e-12 Hz at least).\n";

    explicit CEmptyTrajectoryGeneratorImpl(const OBJECT_CREATIONCTX* context);

    // Retypes the output for the kind and fires one signature-changed event.
    void DeclareOutput(std::size_t kind);
    // The activation period follows SamplingRate.
    void FollowSamplingRate();
    // The period of a rate, none when it gives no period of the clock.
    static std::optional<TIME> PeriodOf(double rate);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;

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
