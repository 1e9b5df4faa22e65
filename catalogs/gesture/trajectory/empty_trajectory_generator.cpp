#include "catalogs/gesture/trajectory/empty_trajectory_generator.h"

#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/pin_info.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/clock_period.h"

namespace Qev {

namespace {

using namespace gesture;
using Generator = CEmptyTrajectoryGeneratorImpl;

template <class K>
class CEmptyTrajectoryGeneratorBaseImpl_T : public CEmptyTrajectoryGeneratorBaseImpl {
public:
    using CEmptyTrajectoryGeneratorBaseImpl::CEmptyTrajectoryGeneratorBaseImpl;

    bool Init() override
    {
        try {
            Generator& block = Owner();
            m_trajectory.reset(block.Output<typename K::Trajectory>(Generator::kOutputTrajectory));
            if (!m_trajectory)
                throw CCastExceptionImpl();
            trajectory_source::Configure<K>(block, *m_trajectory);
            block.FollowSamplingRate();
            return true;
        } catch (const IException& e) {
            Owner().PostDebug(e);
            return false;
        }
    }

    bool Execute() override
    {
        if (!m_trajectory)
            return true;
        try {
            m_trajectory->Clear();
            m_trajectory->SetCreationTime(Owner().ClockTime());
        } catch (const IException& e) {
            Owner().PostDebug(e);
        }
        return true;
    }

    void Done() override { m_trajectory.reset(); }

    void OnChangedParameter(const char* id) override
    {
        if (!m_trajectory)
            return;
        const std::string changed = id;
        trajectory_source::ApplyChange<K>(Owner(), *m_trajectory, changed);
        if (changed == Generator::kSamplingRate)
            Owner().FollowSamplingRate();
    }

private:
    Generator& Owner() const { return static_cast<Generator&>(this->Block()); }

    counted<typename K::Trajectory> m_trajectory;
};

constexpr WorkerTable<CEmptyTrajectoryGeneratorBaseImpl> kWorkers =
    MakeWorkerTable<CEmptyTrajectoryGeneratorBaseImpl, CEmptyTrajectoryGeneratorBaseImpl_T>();

}  // namespace

std::unique_ptr<CEmptyTrajectoryGeneratorBaseImpl> CEmptyTrajectoryGeneratorBaseImpl::CreateInstance(
    CEmptyTrajectoryGeneratorImpl& block, std::int32_t kind)
{
    if (kind < 0 || static_cast<std::size_t>(kind) >= trajectory_kinds::kKindCount)
        throw CLogicExceptionImpl(
            "CEmptyTrajectoryGeneratorBaseImpl::CreateInstance -- The provided input datatype "
            "is not a trajectory.\n");
    block.DeclareOutput(static_cast<std::size_t>(kind));
    return kWorkers[static_cast<std::size_t>(kind)](block);
}

CEmptyTrajectoryGeneratorImpl::CEmptyTrajectoryGeneratorImpl(const OBJECT_CREATIONCTX* context)
    : CTrajectorySourceBlock(context, nullptr)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetTimeBasedActivation(true);
    scheduling->GetTimeBasedActivationInfo()->SetPeriodic(true);
}

void CEmptyTrajectoryGeneratorImpl::DeclareOutput(std::size_t kind)
{
    RegisterOutput(pin_info(kOutputTrajectory)
                       .name(IDS_GENERATOR_OUTPUT_TRAJECTORY)
                       .description(IDS_GENERATOR_OUTPUT_TRAJECTORY_DESCRIPTION)
                       .type_catalog_id(trajectory_interface_ids::kCatalog)
                       .type_class_id(trajectory_kinds::kClassIDs[kind].trajectory));
    FireSignatureChanged();
}

std::optional<TIME> CEmptyTrajectoryGeneratorImpl::PeriodOf(double rate)
{
    // Milliseconds per point, in ticks of 100 ns, truncated toward zero.
    return ClockPeriodOf(1000.0 / rate * 10000.0);
}

void CEmptyTrajectoryGeneratorImpl::FollowSamplingRate()
{
    // A rate that gives no period was refused; the period in use stays.
    bool raised = false;
    if (const std::optional<TIME> period = ClockPeriodAtLeastTheShortest(1000.0 / SamplingRate() * 10000.0, &raised)) {
        GetSchedulingInfo()->GetTimeBasedActivationInfo()->SetPeriod(*period);
        if (raised)
            NotifyWarning("The sampling rate %g gives a period of %lld ticks at the most: %s.\n", SamplingRate(),
                          static_cast<long long>(*period), kPeriodTooShort);
    }
}

bool CEmptyTrajectoryGeneratorImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    auto* rate = dynamic_cast<IDouble*>(value);
    if (id != kSamplingRate || !rate || PeriodOf(rate->GetValue()))
        return CTrajectorySourceBlock::OnChangingParameter(id, value);
    NotifyError(kRateGivesNoPeriod, rate->GetValue());
    return false;
}

// A stored rate that was never checked.
bool CEmptyTrajectoryGeneratorImpl::OnInit()
{
    if (!PeriodOf(SamplingRate())) {
        NotifyError(kRateGivesNoPeriod, SamplingRate());
        return false;
    }
    return CTrajectorySourceBlock::OnInit();
}

void CEmptyTrajectoryGeneratorImpl::InitSignature()
{
    RegisterKindParameters({IDS_GENERATOR_LABEL, IDS_GENERATOR_LABEL_DESCRIPTION, IDS_GENERATOR_SAMPLING_RATE,
                            IDS_GENERATOR_SAMPLING_RATE_DESCRIPTION, IDS_GENERATOR_IS_SIZE_FIXED,
                            IDS_GENERATOR_IS_SIZE_FIXED_DESCRIPTION, IDS_GENERATOR_MAX_SIZE,
                            IDS_GENERATOR_MAX_SIZE_DESCRIPTION});
    RegisterStrokeParameters(IDS_GENERATOR_RESET, IDS_GENERATOR_RESET_DESCRIPTION);
    TakeSourceParameters();
    MakeWorker();
}

void CEmptyTrajectoryGeneratorImpl::CheckSignature()
{
    TakeSourceParameters();
    MakeWorker();
}

void CEmptyTrajectoryGeneratorImpl::DoneSignature() { ReleaseSourceParameters(); }

void CEmptyTrajectoryGeneratorImpl::MakeWorker()
{
    // The worker there was goes first: a kind that is none leaves none.
    ReplaceWorker(nullptr);
    ReplaceWorker(CEmptyTrajectoryGeneratorBaseImpl::CreateInstance(*this, Kind()));
}

void CEmptyTrajectoryGeneratorImpl::OnChangedParameter(const std::string& id)
{
    ChangeSourceParameter(id, [this] { MakeWorker(); });
}

}  // namespace Qev
