#include "catalogs/gesture/trajectory/get_point.h"

#include <string>
#include <vector>

#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/pin_info.h"
#include "qev/IKernelEventDispatcher.h"

namespace Qev {

namespace {

using namespace gesture;

template <class K>
class CGetPointBaseImpl_T : public CPointOutputWorker_T<K, CGetPointBaseImpl> {
public:
    using CPointOutputWorker_T<K, CGetPointBaseImpl>::CPointOutputWorker_T;

    bool Execute() override
    {
        auto& block = static_cast<CGetPointImpl&>(this->Block());
        try {
            auto& trajectory = this->Trajectory();
            switch (block.Mode()) {
            case CGetPointImpl::kLatest:
                trajectory.GetLatestPoint(&this->Point());
                break;
            case CGetPointImpl::kOldest:
                trajectory.GetOldestPoint(&this->Point());
                break;
            case CGetPointImpl::kWithIndex:
                trajectory.GetPoint(block.Index(), &this->Point());
                break;
            default:
                block.PostError("CGetPointBaseImpl_T::Execute -- Unexpected extraction mode.\n");
                return true;
            }
            this->StampPoint();
        } catch (const IException& e) {
            block.PostDebug(e);
        }
        return true;
    }
};

constexpr WorkerTable<CGetPointBaseImpl> kWorkers = MakeWorkerTable<CGetPointBaseImpl, CGetPointBaseImpl_T>();

}  // namespace

std::unique_ptr<CGetPointBaseImpl> CGetPointBaseImpl::CreateInstance(CTrajectoryBlock& block,
                                                                     const char* trajectoryClassID)
{
    return CreateKindWorker(kWorkers, block, trajectoryClassID,
                            "CGetPointBaseImpl::CreateInstance -- The provided input datatype is not a trajectory.\n");
}

void CGetPointImpl::InitSignature()
{
    RegisterKernelInput(
        pin_info(kInputTrajectory).name(IDS_GET_INPUT_TRAJECTORY).description(IDS_GET_INPUT_TRAJECTORY_DESCRIPTION),
        "generic_datatype");
    RegisterKernelOutput(pin_info(kOutputPoint).name(IDS_OUTPUT_POINT).description(IDS_OUTPUT_POINT_DESCRIPTION),
                         "generic_datatype");
    pin_info mode(kMode);
    mode.name(IDS_GET_POINT_MODE).description(IDS_GET_POINT_MODE_DESCRIPTION);
    mode.combo(std::vector<std::string>{"Get latest point", "Get oldest point", "Get point with index"}, true, true);
    RegisterIntParameter(mode, kLatest);
    pin_info index(kIndex);
    index.name(IDS_INDEX).description(IDS_INDEX_DESCRIPTION).enabled(false);
    index.int_domain(true).lower_bound(0, true);
    RegisterIntParameter(index, 0);
    TakeParameters();
}

void CGetPointImpl::CheckSignature()
{
    GetInputSignature(kInputTrajectory);
    GetOutputSignature(kOutputPoint);
    TakeParameters();
}

void CGetPointImpl::DoneSignature()
{
    m_mode.reset();
    m_index.reset();
}

void CGetPointImpl::TakeParameters()
{
    m_mode.reset(GetParameterDatatype<IInt>(kMode));
    m_index.reset(GetParameterDatatype<IInt>(kIndex));
}

void CGetPointImpl::OnChangedParameter(const std::string& id)
{
    if (id != kMode)
        return;
    const bool enabled = Mode() == kWithIndex;
    GetParameterSignature(kIndex)->SetEnabled(enabled);
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireParameterEnabled(this, kIndex, enabled);
}

bool CGetPointImpl::OnInit()
{
    return BindWorker([&] {
        return CGetPointBaseImpl::CreateInstance(*this, ClassIDOf(GetInputDatatype<IDatatype>(kInputTrajectory)));
    });
}

}  // namespace Qev
