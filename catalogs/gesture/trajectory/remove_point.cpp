#include "catalogs/gesture/trajectory/remove_point.h"

#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/pin_info.h"

namespace Qev {

namespace {

using namespace gesture;

template <class K>
class CRemovePointBaseImpl_T : public CPointOutputWorker_T<K, CRemovePointBaseImpl> {
public:
    using CPointOutputWorker_T<K, CRemovePointBaseImpl>::CPointOutputWorker_T;

    bool Execute() override
    {
        try {
            this->Trajectory().RemovePoint(&this->Point());
            this->StampPoint();
        } catch (const IException& e) {
            this->Block().PostDebug(e);
        }
        return true;
    }
};

constexpr WorkerTable<CRemovePointBaseImpl> kWorkers =
    MakeWorkerTable<CRemovePointBaseImpl, CRemovePointBaseImpl_T>();

}  // namespace

std::unique_ptr<CRemovePointBaseImpl> CRemovePointBaseImpl::CreateInstance(CTrajectoryBlock& block,
                                                                           const char* trajectoryClassID)
{
    return CreateKindWorker(
        kWorkers, block, trajectoryClassID,
        "CRemovePointBaseImpl::CreateInstance -- The provided input datatype is not a trajectory.\n");
}

void CRemovePointImpl::InitSignature()
{
    RegisterKernelInput(
        pin_info(kInputTrajectory).name(IDS_GET_INPUT_TRAJECTORY).description(IDS_GET_INPUT_TRAJECTORY_DESCRIPTION),
        "generic_datatype");
    RegisterKernelOutput(pin_info(kOutputTrajectory)
                             .name(IDS_ADD_OUTPUT_TRAJECTORY)
                             .description(IDS_REMOVE_OUTPUT_TRAJECTORY_DESCRIPTION)
                             .inplace_id(kInputTrajectory),
                         "generic_datatype");
    RegisterKernelOutput(pin_info(kOutputPoint).name(IDS_OUTPUT_POINT).description(IDS_OUTPUT_POINT_DESCRIPTION),
                         "generic_datatype");
}

// A stored signature is taken when it has the pins, the output in place of
// the trajectory; otherwise the block declares its own.
void CRemovePointImpl::CheckSignature()
{
    GetInputSignature(kInputTrajectory);
    GetInPlaceOutputSignature(kOutputTrajectory, kInputTrajectory);
    GetOutputSignature(kOutputPoint);
}

bool CRemovePointImpl::OnInit()
{
    return BindWorker([&] {
        return CRemovePointBaseImpl::CreateInstance(*this, ClassIDOf(GetInputDatatype<IDatatype>(kInputTrajectory)));
    });
}

}  // namespace Qev
