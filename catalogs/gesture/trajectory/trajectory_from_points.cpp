#include "catalogs/gesture/trajectory/trajectory_from_points.h"

#include <vector>

#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/pin_info.h"
#include "qev/IKernelEventDispatcher.h"

namespace Qev {

namespace {

using namespace gesture;
using FromPoints = CTrajectoryGeneratorFromPointsImpl;

constexpr const char* kStepAboveSize = "The size of the trajectory buffer should be bigger than the selected step.\n";

template <class K>
class CTrajectoryGeneratorFromPointsBaseImpl_T : public CTrajectoryGeneratorFromPointsBaseImpl {
public:
    using CTrajectoryGeneratorFromPointsBaseImpl::CTrajectoryGeneratorFromPointsBaseImpl;

    bool Init() override
    {
        try {
            FromPoints& block = Owner();
            m_point.reset(block.Input<typename K::Point>(FromPoints::kInputPoint));
            m_output.reset(block.Output<typename K::Trajectory>(FromPoints::kOutputTrajectory));
            trajectory_source::Configure<K>(block, *m_output);
            m_working.reset(dynamic_cast<typename K::Trajectory*>(block.CloneOf(m_output.get()).get()));
            if (!m_working)
                throw CCastExceptionImpl();
            m_steps = 0;
            m_filled = false;
            return true;
        } catch (const IException& e) {
            Owner().PostDebug(e);
            return false;
        }
    }

    bool Execute() override
    {
        FromPoints& block = Owner();
        try {
            if (m_filled)
                ++m_steps;
            m_working->AddPoint(m_point.get());
            if (block.MaxSize() == m_working->GetNumberOfPoints())
                m_filled = true;
            if (block.IsSizeFixed() && (!m_filled || m_steps % block.Step() != 0))
                return true;
            m_output->RemoveAllPoints();
            m_output->CopyFrom(m_working.get());
            m_output->SetCreationTime(block.ClockTime());
        } catch (const IException& e) {
            block.PostDebug(e);
        }
        return true;
    }

    void Done() override
    {
        m_point.reset();
        m_output.reset();
        if (m_working)
            m_working->Done();
        m_working.reset();
    }

    void OnChangedParameter(const char* id) override
    {
        if (!m_working)
            return;
        trajectory_source::ApplyChange<K>(Owner(), *m_working, id);
    }

private:
    FromPoints& Owner() const { return static_cast<FromPoints&>(this->Block()); }

    counted<typename K::Point> m_point;
    counted<typename K::Trajectory> m_output;
    counted<typename K::Trajectory> m_working;
    std::int32_t m_steps = 0;
    bool m_filled = false;
};

constexpr WorkerTable<CTrajectoryGeneratorFromPointsBaseImpl> kWorkers =
    MakeWorkerTable<CTrajectoryGeneratorFromPointsBaseImpl, CTrajectoryGeneratorFromPointsBaseImpl_T>();

}  // namespace

std::unique_ptr<CTrajectoryGeneratorFromPointsBaseImpl>
CTrajectoryGeneratorFromPointsBaseImpl::CreateInstance(CTrajectoryGeneratorFromPointsImpl& block, std::int32_t kind)
{
    if (kind < 0 || static_cast<std::size_t>(kind) >= trajectory_kinds::kKindCount)
        throw CLogicExceptionImpl("CTrajectoryGeneratorFromPointsBaseImpl::CreateInstance -- Unexpected trajectory "
                                  "type.\n");
    block.DeclarePins(static_cast<std::size_t>(kind));
    return kWorkers[static_cast<std::size_t>(kind)](block);
}

void CTrajectoryGeneratorFromPointsImpl::DeclarePins(std::size_t kind)
{
    RegisterInput(pin_info(kInputPoint)
                      .name(IDS_FROM_POINTS_INPUT_POINT)
                      .description(IDS_FROM_POINTS_INPUT_POINT_DESCRIPTION)
                      .type_catalog_id("base")
                      .type_class_id(trajectory_kinds::kClassIDs[kind].point));
    RegisterOutput(pin_info(kOutputTrajectory)
                       .name(IDS_FROM_POINTS_OUTPUT_TRAJECTORY)
                       .description(IDS_FROM_POINTS_OUTPUT_TRAJECTORY_DESCRIPTION)
                       .type_catalog_id(trajectory_interface_ids::kCatalog)
                       .type_class_id(trajectory_kinds::kClassIDs[kind].trajectory));
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireBlockSignatureChanged(this, &Signature());
}

void CTrajectoryGeneratorFromPointsImpl::InitSignature()
{
    RegisterKindParameters({IDS_TRAJECTORY_LABEL, IDS_TRAJECTORY_LABEL_DESCRIPTION, IDS_SAMPLING_RATE,
                            IDS_SAMPLING_RATE_DESCRIPTION, IDS_IS_SIZE_FIXED, IDS_IS_SIZE_FIXED_DESCRIPTION,
                            IDS_MAX_SIZE, IDS_MAX_SIZE_DESCRIPTION});
    pin_info step(kStep);
    step.name(IDS_STEP).description(IDS_STEP_DESCRIPTION).enabled(false);
    step.int_domain(true).lower_bound(1, true);
    RegisterIntParameter(step, kDefaultStep);
    RegisterStrokeParameters(IDS_RESET, IDS_RESET_DESCRIPTION);
    TakeParameters();
    ReplaceWorker(CTrajectoryGeneratorFromPointsBaseImpl::CreateInstance(*this, Kind()));
}

void CTrajectoryGeneratorFromPointsImpl::CheckSignature()
{
    TakeParameters();
    ReplaceWorker(CTrajectoryGeneratorFromPointsBaseImpl::CreateInstance(*this, Kind()));
}

void CTrajectoryGeneratorFromPointsImpl::DoneSignature()
{
    ReleaseSourceParameters();
    m_step.reset();
}

void CTrajectoryGeneratorFromPointsImpl::TakeParameters()
{
    TakeSourceParameters();
    m_step.reset(GetParameterDatatype<IInt>(kStep));
}

bool CTrajectoryGeneratorFromPointsImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    const bool refused = (id == kMaxSize && interface_cast<IInt>(value)->GetValue() < Step()) ||
                         (id == kStep && MaxSize() < interface_cast<IInt>(value)->GetValue());
    if (refused)
        PostError(kStepAboveSize);
    return !refused;
}

void CTrajectoryGeneratorFromPointsImpl::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kTrajectoryType) {
            ReplaceWorker(CTrajectoryGeneratorFromPointsBaseImpl::CreateInstance(*this, Kind()));
            EnableStrokeParameters();
        } else if (id == kIsSizeFixed) {
            EnableParameter(kMaxSize, IsSizeFixed());
            EnableParameter(kStep, IsSizeFixed());
        }
        if (Worker())
            Worker()->OnChangedParameter(id.c_str());
    } catch (const CLogicExceptionImpl& e) {
        PostError(e.GetDescription());
    }
}

}  // namespace Qev
