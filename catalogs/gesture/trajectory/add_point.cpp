#include "catalogs/gesture/trajectory/add_point.h"

#include <string>

#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/pin_info.h"

namespace Qev {

namespace {

using namespace gesture;

template <class K>
class CAddPointBaseImpl_T : public CAddPointBaseImpl {
public:
    using CAddPointBaseImpl::CAddPointBaseImpl;

    bool Init() override
    {
        try {
            m_trajectory.reset(Block().template Output<typename K::Trajectory>(CAddPointImpl::kOutputTrajectory));
            m_point.reset(Block().template Input<typename K::Point>(CAddPointImpl::kInputPoint));
            return true;
        } catch (const IException& e) {
            Block().PostDebug(e);
            return false;
        }
    }
    bool Execute() override
    {
        try {
            m_trajectory->AddPoint(m_point.get());
        } catch (const IException& e) {
            Block().PostDebug(e);
        }
        return true;
    }
    void Done() override
    {
        m_point.reset();
        m_trajectory.reset();
    }

private:
    counted<typename K::Point> m_point;
    counted<typename K::Trajectory> m_trajectory;
};

constexpr WorkerTable<CAddPointBaseImpl> kWorkers = MakeWorkerTable<CAddPointBaseImpl, CAddPointBaseImpl_T>();

}  // namespace

std::unique_ptr<CAddPointBaseImpl> CAddPointBaseImpl::CreateInstance(CTrajectoryBlock& block,
                                                                     const char* trajectoryClassID,
                                                                     const char* pointClassID)
{
    const auto kind = trajectory_kinds::KindOf(trajectoryClassID);
    if (!kind)
        throw CLogicExceptionImpl("CAddPointBaseImpl::CreateInstance -- The provided input datatype is not a "
                                  "trajectory.\n");
    if (std::string(pointClassID) != trajectory_kinds::kClassIDs[*kind].point)
        throw CLogicExceptionImpl("CAddPointBaseImpl::CreateInstance -- Input trajectory and point types are "
                                  "uncompatible.\n");
    return kWorkers[*kind](block);
}

void CAddPointImpl::InitSignature()
{
    RegisterKernelInput(
        pin_info(kInputTrajectory).name(IDS_ADD_INPUT_TRAJECTORY).description(IDS_ADD_INPUT_TRAJECTORY_DESCRIPTION),
        "generic_datatype");
    RegisterKernelInput(pin_info(kInputPoint).name(IDS_ADD_INPUT_POINT).description(IDS_ADD_INPUT_POINT_DESCRIPTION),
                        "generic_datatype");
    RegisterKernelOutput(pin_info(kOutputTrajectory)
                             .name(IDS_ADD_OUTPUT_TRAJECTORY)
                             .description(IDS_ADD_OUTPUT_TRAJECTORY_DESCRIPTION)
                             .inplace_id(kInputTrajectory),
                         "generic_datatype");
}

// A stored signature is taken when it has the pins, the output in place of
// the trajectory; otherwise the block declares its own.
void CAddPointImpl::CheckSignature()
{
    GetInputSignature(kInputTrajectory);
    GetInputSignature(kInputPoint);
    GetInPlaceOutputSignature(kOutputTrajectory, kInputTrajectory);
}

bool CAddPointImpl::OnInit()
{
    return BindWorker([&] {
        IDatatype* trajectory = GetInputDatatype<IDatatype>(kInputTrajectory);
        IDatatype* point = GetInputDatatype<IDatatype>(kInputPoint);
        return CAddPointBaseImpl::CreateInstance(*this, ClassIDOf(trajectory), ClassIDOf(point));
    });
}

}  // namespace Qev
