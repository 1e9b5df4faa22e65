#include "kernel/blocks/subpatch/for_loop.h"

#include <algorithm>

#include "kernel/blocks/subpatch/subpatch_parameter_pin.h"
#include "kernel/patch/activation_infos.h"
#include "qev/IClock.h"

namespace Qev {

namespace {

struct IndexPin {
    const char* label;
    const char* name;
    const char* description;
    std::int32_t value;
};

constexpr IndexPin kIndexPins[] = {
    {"kernel::index_begin", "Min index", "The index from which iteration will start", 0},
    {"kernel::index_end", "End index", "The index at which iteration will stop", 1},
    {"kernel::index_step", "Index step", "The step to be applied to the index at each iteration", 1},
};

constexpr const char* kIndexOutputID = "output";

}  // namespace

std::int64_t ForLoopIterationCount(std::int32_t begin, std::int32_t end, std::int32_t step)
{
    const std::int64_t distance = static_cast<std::int64_t>(end) - begin;
    if (step == 0 || (step > 0 && distance < 0) || (step < 0 && distance > 0))
        return -1;
    const std::int64_t size = step > 0 ? step : -static_cast<std::int64_t>(step);
    const std::int64_t span = distance > 0 ? distance : -distance;
    return (span + size - 1) / size;
}

// The clock of the inner engine of a loop: the outer clock's time, made to
// advance by at least one tick per iteration, so that every iteration's values
// are new to the blocks downstream even when the outer clock has not moved.
class CForLoopBlockImpl::CIterationClock final : public CountedImpl<IClock> {
public:
    explicit CIterationClock(IClock* outer) : m_outer(outer) {}

    void BeginIteration() { m_floor = GetTime() + 1; }

    void DeleteInstance() override { delete this; }
    INST_ID GetInstanceID() const override { return m_outer->GetInstanceID(); }
    IObjectClass* GetClass() override { return m_outer->GetClass(); }
    const IObjectClass* GetClass() const override { return m_outer.get() ? m_outer->GetClass() : nullptr; }
    IKernelServices* GetKernelServices() override { return m_outer->GetKernelServices(); }
    const IKernelServices* GetKernelServices() const override { return m_outer->GetKernelServices(); }
    // The outer clock belongs to the outer engine: the loop neither starts,
    // stops nor takes it over.
    void SetClockCallback(IClockCallback*) override {}
    IClockCallback* GetClockCallback() override { return nullptr; }
    const IClockCallback* GetClockCallback() const override { return nullptr; }
    void SetPeriod(TIME) override {}
    TIME GetPeriod() const override { return m_outer->GetPeriod(); }
    void SetTickOrigin(TIME) override {}
    TIME GetTickOrigin() const override { return m_outer->GetTickOrigin(); }
    std::uint32_t AddAlarm(TIME at, std::int64_t target, std::int64_t cookie) override
    {
        return m_outer->AddAlarm(at, target, cookie);
    }
    std::uint32_t AddPeriodicAlarm(TIME period, TIME start, std::int64_t target, std::int64_t cookie) override
    {
        return m_outer->AddPeriodicAlarm(period, start, target, cookie);
    }
    void RemoveAlarm(std::uint32_t alarmID) override { m_outer->RemoveAlarm(alarmID); }
    void RemoveAllAlarms() override {}
    void Start() override {}
    TIME GetTime() override { return std::max(m_outer->GetTime(), m_floor); }
    void SetReservedTime1(TIME) override {}
    void Stop() override {}
    TIME GetReservedTime() override { return m_outer->GetReservedTime(); }
    void SetReservedTime2(TIME) override {}

    // The least time of the iteration in progress; 0 before the first.
    TIME Floor() const { return m_floor; }

private:
    counted<IClock> m_outer;
    TIME m_floor = 0;
};

// The engine services of the inner engine of a loop: the outer engine's, with
// the time of each inner pass made at least the iteration's (see the clock
// above), since the blocks of an iteration stamp their values with it.
class CForLoopBlockImpl::CIterationServices final : public IEngineServices {
public:
    explicit CIterationServices(const CForLoopBlockImpl& loop) : m_loop(loop) {}
    void SetOuter(IEngineServices* outer) { m_outer = outer; }

    void Destroy() override {}
    IClock* GetClock() override { return m_outer->GetClock(); }
    std::uint32_t AddAlarm(TIME at, IAlarmTarget* target, std::int64_t cookie) override
    {
        return m_outer->AddAlarm(at, target, cookie);
    }
    std::uint32_t AddPeriodicAlarm(TIME period, TIME start, IAlarmTarget* target, std::int64_t cookie) override
    {
        return m_outer->AddPeriodicAlarm(period, start, target, cookie);
    }
    void RemoveAlarm(std::uint32_t alarmID) override { m_outer->RemoveAlarm(alarmID); }
    TIME GetCurrentTime() override { return AtLeastTheIteration(m_outer->GetCurrentTime()); }
    TIME GetOutputTime(IPinSignature* pinSignature) override
    {
        return AtLeastTheIteration(m_outer->GetOutputTime(pinSignature));
    }
    TIME GetCurrentTime(const void* unused) override { return AtLeastTheIteration(m_outer->GetCurrentTime(unused)); }
    TIME GetBlockTimeOffset(const void* unused) override { return m_outer->GetBlockTimeOffset(unused); }
    bool ExecuteAfterPin(IBlockPin* pin) override { return m_outer->ExecuteAfterPin(pin); }

private:
    TIME AtLeastTheIteration(TIME time) const
    {
        return m_loop.m_iterationClock ? std::max(time, m_loop.m_iterationClock->Floor()) : time;
    }

    IEngineServices* m_outer = nullptr;
    const CForLoopBlockImpl& m_loop;
};

CForLoopBlockImpl::CForLoopBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CSubpatchBlockBaseImpl(context, kernel)
{
}

// The inner engine goes before the services it has for its parent's.
CForLoopBlockImpl::~CForLoopBlockImpl() { ReleaseEngine(); }

// Keeps the three bound pin blocks in the patch; existing ones (a loaded
// patch) keep their values.
void CForLoopBlockImpl::OnPatchAssigned(IPatch* patch)
{
    counted<IInt>* bounds[] = {&m_begin, &m_end, &m_step};
    IKernelServices* services = GetKernelServices();
    for (std::size_t i = 0; i < std::size(kIndexPins); ++i) {
        const IndexPin& row = kIndexPins[i];
        CSubpatchParameterPinBlockImpl* pinBlock = nullptr;
        if (patch->HasBlock(row.label)) {
            pinBlock = interface_cast<CSubpatchParameterPinBlockImpl>(patch->GetBlock(row.label));
        } else {
            counted<IBlock> created(services->CreateBlock(kKernelCatalogID, "subpatch_parameter_pin"));
            pinBlock = interface_cast<CSubpatchParameterPinBlockImpl>(created.get());
            pinBlock->InitInstance(nullptr, nullptr, nullptr);
            counted<IInt> value(interface_cast<IInt>(services->CreateDatatype(kKernelCatalogID, "int")));
            value->SetValue(row.value);
            CSubpatchParameterPinBlockImpl::Settings settings;
            settings.name = row.name;
            settings.description = row.description;
            settings.designTimeInitInfo = false;
            settings.runTimeInitInfo = false;
            pinBlock->Configure(value.get(), settings);
            patch->AddBlock(pinBlock, row.label);
        }
        bounds[i]->reset(interface_cast<IInt>(pinBlock->GetParameterDatatype()));
    }
}

bool CForLoopBlockImpl::OnInit()
{
    m_warned = false;
    m_indexBlocks.clear();
    IObjectCollection<IBlock>* blocks = GetPatch()->GetBlocks();
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i)
        if (auto* index = dynamic_cast<CForLoopIndexBlockImpl*>(blocks->GetAt(i)))
            m_indexBlocks.push_back(index);
    return true;
}

void CForLoopBlockImpl::OnDone()
{
    m_indexBlocks.clear();
    ReleaseEngine();
    m_iterationClock.reset();
}

IEngineServices* CForLoopBlockImpl::InnerParentServices(IEngineServices* outer)
{
    if (!outer)
        return nullptr;
    if (!m_iterationServices)
        m_iterationServices = std::make_unique<CIterationServices>(*this);
    m_iterationServices->SetOuter(outer);
    return m_iterationServices.get();
}

IClock* CForLoopBlockImpl::InnerClock()
{
    m_iterationClock.reset(GetClock() ? new CIterationClock(GetClock()) : nullptr);
    return m_iterationClock.get();
}

bool CForLoopBlockImpl::Execute()
{
    const std::int32_t begin = m_begin->GetValue();
    const std::int32_t end = m_end->GetValue();
    const std::int32_t step = m_step->GetValue();
    const std::int64_t count = ForLoopIterationCount(begin, end, step);
    if (count < 0) {
        if (!m_warned)
            NotifyError("The current settings would cause an infinite loop. The loop will be skipped!");
        m_warned = true;
        return false;
    }
    return ExecutingSteps([&] {
        SampleInputs();
        ArmActivationPins();
        std::int64_t index = begin;
        for (std::int64_t iteration = 0; iteration < count; ++iteration, index += step) {
            // A stop of the patch ends a long loop between iterations, its
            // outputs as they were.
            if (iteration > 0 && StopRequested())
                return true;
            if (iteration > 0)
                TakeFeedbackValues();
            if (m_iterationClock)
                m_iterationClock->BeginIteration();
            for (CForLoopIndexBlockImpl* block : m_indexBlocks)
                block->SetIndex(static_cast<std::int32_t>(index));
            RunOnce();
        }
        if (count == 0)
            Flush();
        PublishOutputs();
        m_warned = false;
        return true;
    });
}

// ---- For-loop index -----------------------------------------------------------

CForLoopIndexBlockImpl::CForLoopIndexBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CSubpatchKernelBlock(context, kernel)
{
    ActivateOnPredicate(this);
}

void CForLoopIndexBlockImpl::InitSignature()
{
    RegisterOutput(pin_info(kIndexOutputID)
                       .name("Output")
                       .description("This output is the current index of the loop iteration")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("int"));
}

void CForLoopIndexBlockImpl::CheckSignature() { GetOutputSignature(kIndexOutputID); }

bool CForLoopIndexBlockImpl::OnInit()
{
    m_output.reset(GetOutputDatatype<IInt>(kIndexOutputID));
    m_pending = false;
    return true;
}

bool CForLoopIndexBlockImpl::OnExecute()
{
    if (m_pending) {
        m_output->SetValue(m_index);
        Stamp(m_output.get());
        m_pending = false;
    }
    return true;
}

}  // namespace Qev
