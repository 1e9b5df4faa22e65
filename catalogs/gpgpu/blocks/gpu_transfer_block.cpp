#include "catalogs/gpgpu/blocks/gpu_transfer_block.h"

#include <boost/function.hpp>

#include "common/threads/worker_thread.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"
#include "qev/IClock.h"

namespace Qev::gpgpu {

namespace {

constexpr const char* kPipelinedModeID = "pipelined_mode";
constexpr const char* kPipelineLengthID = "pipeline_length";
constexpr const char* kPipelineThreadName = "gpu_pipeline";

}  // namespace

// ---- CGpuTransferBlock ------------------------------------------------------------

CGpuTransferBlock::CGpuTransferBlock(const OBJECT_CREATIONCTX* context, const char* inputID, const char* outputID)
    : CCatalogBlock(context), m_inputID(inputID), m_outputID(outputID)
{
    ActivateOn({inputID});
}

CGpuTransferBlock::~CGpuTransferBlock()
{
    StopPipeline();
    m_sourcePool.Clear();
    m_resultPool.Clear();
}

void CGpuTransferBlock::RegisterPipelineParameters()
{
    m_pipelinedMode =
        RegisterBoolParameter(pin_info(kPipelinedModeID).name("PipelinedMode").run_time(false), kDefaultPipelinedMode);
    pin_info length(kPipelineLengthID);
    length.name("PipelineLength").run_time(false);
    length.int_domain(true).upper_bound(limits::kMaxPipelineStages, true).bounds(BOUNDED_QUEUE, limits::kMaxPipelineStages);
    m_pipelineLength = RegisterIntParameter(length, kDefaultPipelineLength);
}

void CGpuTransferBlock::CheckSignature()
{
    GetInputSignature(m_inputID);
    GetOutputSignature(m_outputID);
    m_pipelinedMode = GetParameterDatatype<IBool>(kPipelinedModeID);
    m_pipelineLength = GetParameterDatatype<IInt>(kPipelineLengthID);
}

void CGpuTransferBlock::DoneSignature()
{
    m_pipelinedMode = nullptr;
    m_pipelineLength = nullptr;
}

bool CGpuTransferBlock::Pipelined() const { return m_pipelinedMode->GetValue() && m_pipelineLength->GetValue() >= 1; }

bool CGpuTransferBlock::OnInit()
{
    try {
        StopPipeline();
        m_pipeline = std::make_unique<tqc::worker_thread>(kPipelineThreadName);
        IDatatype* input = GetInputDatatype<IDatatype>(m_inputID);
        IDatatype* output = GetOutputDatatype<IDatatype>(m_outputID);
        if (!Prepare(input, output, m_sourcePool, m_resultPool))
            return false;
        const std::int32_t count = Pipelined() ? m_pipelineLength->GetValue() : 1;
        // The host images of the pipeline (the input's or the output's kind)
        // stay within the shared limits before any is made.
        CheckPipelineStages(kPipelineLengthID, count, HostImageBytes(input) != 0 ? input : output);
        m_resultPool.Fill(count);
        m_sourcePool.Fill(count);
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
        return false;
    }
    return true;
}

counted<IDatatype> CGpuTransferBlock::TransferStage(counted<IDatatype> source)
{
    counted<IDatatype> destination = m_resultPool.Take();
    Transfer(source.get(), destination.get());
    m_sourcePool.Return(std::move(source));
    return destination;
}

counted<IDatatype> CGpuTransferBlock::Delivered(const std::shared_ptr<Outcome>& outcome)
{
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return outcome->image;
}

bool CGpuTransferBlock::OnExecute()
{
    IDatatype* input = GetInputDatatype<IDatatype>(m_inputID);
    IDatatype* output = GetOutputDatatype<IDatatype>(m_outputID);
    counted<IDatatype> frame = m_sourcePool.Take();
    SwapDatatype(frame.get(), input);
    counted<IDatatype> result;
    if (Pipelined()) {
        const auto length = static_cast<std::size_t>(m_pipelineLength->GetValue());
        if (m_pending.size() >= length) {
            const Pending oldest = std::move(m_pending.front());
            m_pending.pop_front();
            result = Delivered(oldest());
        }
        // Whatever the transfer throws comes back with its result.
        const auto record = m_pipeline->async_execute<std::shared_ptr<Outcome>>(
            boost::function<std::shared_ptr<Outcome>()>([this, frame] {
                auto outcome = std::make_shared<Outcome>();
                try {
                    outcome->image = TransferStage(frame);
                } catch (...) {
                    outcome->error = std::current_exception();
                }
                return outcome;
            }));
        m_pending.emplace_back([record] { return record->get_result(); });
    } else {
        result = TransferStage(std::move(frame));
    }
    if (result) {
        SwapDatatype(result.get(), output);
        output->SetCreationTime(GetClock()->GetTime());
        m_resultPool.Return(std::move(result));
    }
    return true;
}

void CGpuTransferBlock::StopPipeline()
{
    m_pending.clear();
    if (m_pipeline) {
        m_pipeline->abort_and_wait();
        m_pipeline.reset();
    }
}

void CGpuTransferBlock::OnDone()
{
    StopPipeline();
    ReleaseInitInfos();
    m_sourcePool.Clear();
    m_resultPool.Clear();
}

}  // namespace Qev::gpgpu
