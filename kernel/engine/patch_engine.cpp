// Compilation, executable blocks and the runner, joined for one patch.
#include "kernel/engine/patch_engine.h"

#include "kernel/engine/executable_block.h"
#include "kernel/engine/patch_compilation_graph.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/patch/patch_impl.h"
#include "qev/IBlockOperations.h"
#include "qev/IPins.h"

namespace Qev {

namespace {

// A signalled event handle requests its block's activation.
void RequestFromEvent(IBlock* block)
{
    auto* operations = CheckCastResult(dynamic_cast<IBlockOperations*>(block));
    CheckCastResult(dynamic_cast<CBlockSchedulingInfoImpl*>(operations->GetSchedulingInfo()))
        ->RequestInfo()
        .Request(false, 0);
}

}  // namespace

CPatchEngine::CPatchEngine(ReportFunction report, IConverterChainFactory* converters)
    : m_report(std::move(report)),
      m_converters(converters),
      m_runner(RequestFromEvent,
               [this](IBlock* block, const std::string& text) { m_report(block, text, CBlockRunState::kError); })
{
}

CPatchEngine::~CPatchEngine() = default;

bool CPatchEngine::Initialize(CPatchImpl& patch, IClock* clock, bool takeClock, TIME period, std::int32_t runLevel,
                              std::int32_t clockMode)
{
    // A clock handed over without a reference goes away when the run does not start.
    const counted<IClock> held(clock);
    CPatchCompilationGraph graph(patch);
    CPatchCompilation compilation(graph);
    m_order = compilation.Compile(runLevel);
    m_excluded = compilation.ExcludedBlocks();
    if (m_order.size() != compilation.IncludedBlocks().size()) {
        m_report(&patch, "Patch contains loops.\n", CBlockRunState::kError);
        m_order.clear();
        return false;
    }
    CEngineRunner::ExecutableList executables;
    for (IBlock* block : m_order) {
        executables.push_back(std::make_shared<CExecutableBlock>(
            this, this, block,
            [this](IBlock* b, const std::string& text, std::int32_t level) { m_report(b, text, level); },
            [this](IBlock* b) { m_runner.ApplyDeferredCalls(b); }, m_converters));
    }
    return m_runner.Initialize(std::move(executables), clock, takeClock, period, runLevel, clockMode);
}

void CPatchEngine::Deinitialize()
{
    m_runner.Deinitialize();
    m_excluded.clear();
}

void CPatchEngine::SetBlockParameterValue(IBlock* block, IParameterPinSignature* parameter, IDatatype* value)
{
    auto* operations = CheckCastResult(dynamic_cast<IBlockOperations*>(block));
    counted<IDatatype> held(value);
    m_runner.QueueDeferredCall(block, [operations, parameter, held] {
        operations->SetParameterValue(parameter, held.get());
    });
}

std::uint32_t CPatchEngine::AddAlarm(TIME at, IAlarmTarget* target, std::int64_t cookie)
{
    return GetClock()->AddAlarm(at, reinterpret_cast<std::int64_t>(target), cookie);
}

std::uint32_t CPatchEngine::AddPeriodicAlarm(TIME period, TIME start, IAlarmTarget* target, std::int64_t cookie)
{
    return GetClock()->AddPeriodicAlarm(period, start, reinterpret_cast<std::int64_t>(target), cookie);
}

bool CPatchEngine::ExecuteAfterPin(IBlockPin* pin)
{
    return m_runner.RunPassAfter(pin->GetBlock(), CEngineRunner::kAlarm);
}

}  // namespace Qev
