#pragma once
// GetPoint: copies a point of the trajectory on its input to its output
// point: the latest, the oldest, or the one at an index (0 the latest); the
// trajectory is not changed. Only a new trajectory activates it.
//
//   InputTrajectory  generic: one of the six trajectories
//   OutputPoint      generic, made a point of the trajectory's kind at Init
//   GetPointMode     int combo: 0 "Get latest point" (default),
//                    1 "Get oldest point", 2 "Get point with index"
//   Index            int >= 0 (default 0), enabled with mode 2 only
//
// The output point takes the clock's time when it is written; an empty
// trajectory or an index out of range is posted at Debug level and leaves
// it as it was.
#include <memory>

#include "catalogs/gesture/trajectory/trajectory_block.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CGetPointImpl : public CTrajectoryBlock {
public:
    static constexpr const char* kOutputPoint = "OutputPoint";
    static constexpr const char* kMode = "GetPointMode";
    static constexpr const char* kIndex = "Index";
    static constexpr std::int32_t kLatest = 0;
    static constexpr std::int32_t kOldest = 1;
    static constexpr std::int32_t kWithIndex = 2;

    explicit CGetPointImpl(const OBJECT_CREATIONCTX* context) : CTrajectoryBlock(context) {}

    std::int32_t Mode() const { return m_mode->GetValue(); }
    std::int32_t Index() const { return m_index->GetValue(); }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;

private:
    void TakeParameters();

    counted<IInt> m_mode;
    counted<IInt> m_index;
};

class CGetPointBaseImpl : public CTrajectoryWorker {
public:
    using CTrajectoryWorker::CTrajectoryWorker;

    // The worker of the trajectory class's kind; a logic exception when the
    // class is not a trajectory.
    static std::unique_ptr<CGetPointBaseImpl> CreateInstance(CTrajectoryBlock& block, const char* trajectoryClassID);
};

}  // namespace Qev
