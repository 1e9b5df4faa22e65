#include "catalogs/cuda/blocks/cuda_transfer.h"

#include <string>

#include "sdk/color_models.h"
#include "sdk/shared_parameters.h"

#include <algorithm>
#include <exception>

#include <boost/function.hpp>

#include "common/threads/worker_thread.h"
#include "kernel/objects/datatype_helpers.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "qev/IClock.h"

namespace Qev::cuda {

CCudaTransferBlock::CCudaTransferBlock(const OBJECT_CREATIONCTX* context, Direction direction, const char* inputID,
                                       const char* outputID, const char* threadName)
    : CCatalogBlock(context), m_direction(direction), m_inputID(inputID), m_outputID(outputID),
      m_threadName(threadName)
{
    ActivateOn({inputID});
}

CCudaTransferBlock::~CCudaTransferBlock()
{
    StopPipeline();
    m_hostPool.Clear();
    m_cudaPool.Clear();
}

void CCudaTransferBlock::TakePipelineParameters()
{
    m_pipelinedMode = GetParameterDatatype<IBool>(kPipelinedModeID);
    m_pipelineLength = GetParameterDatatype<IInt>(kPipelineLengthID);
    if (!m_pipelinedMode || !m_pipelineLength)
        throw CLogicExceptionImpl("The pipeline's parameters are missing\n");
}

void CCudaTransferBlock::DoneSignature()
{
    m_pipelinedMode = nullptr;
    m_pipelineLength = nullptr;
}

void CCudaTransferBlock::ReturnToPool(bool hostPool, counted<IDatatype> image)
{
    CImagePool& pool = hostPool ? m_hostPool : m_cudaPool;
    if (m_direction == Direction::kDownload) {
        pool.Return(std::move(image));
        return;
    }
    // The upload keeps no more spare images than its pipeline can use, read
    // as the parameters are now (they may change while the patch runs).
    const std::int32_t length = m_pipelineLength->GetValue();
    const std::int32_t keep = m_pipelinedMode->GetValue() ? std::max(1, length) : 1;
    pool.Return(std::move(image), static_cast<std::size_t>(keep));
}

bool CCudaTransferBlock::OnInit()
{
    try {
        StopPipeline();
        m_pipeline = std::make_unique<tqc::worker_thread>(m_threadName);
        IDatatype* input = GetInputDatatype<IDatatype>(m_inputID);
        IDatatype* output = GetOutputDatatype<IDatatype>(m_outputID);
        if (!PrepareInitInfos(*CheckCastResult(input)))
            return false;
        // The frames in flight (a stored length of a patch file of before
        // the bound, or a large frame) stay within the shared limits before
        // any is made.
        const auto& layout = *CheckCastResult(dynamic_cast<IBaseImageInitInfo*>(m_hostInfo.get()));
        // The device's image takes its rows pitched. A frame past the shared
        // limit is said as a refusal of the input's image, where the block
        // base said an unhandled exception.
        try {
            CheckImageBytes(layout, cuda_runtime::kDevicePitchAlignment);
        } catch (const IException& e) {
            NotifyError("The image of %s is refused: %s", InputImageText().c_str(), e.GetDescription());
            return false;
        }
        CheckPipelineStageBytes(kPipelineLengthID, m_pipelinedMode->GetValue() ? m_pipelineLength->GetValue() : 1,
                                LayoutImageBytes(layout, cuda_runtime::kDevicePitchAlignment));
        const bool upload = m_direction == Direction::kUpload;
        IKernelServices* services = GetKernelServices();
        m_hostPool.SetMaker(CImagePool::Initialised(services, "base", "image", m_hostInfo));
        m_cudaPool.SetMaker(CImagePool::Initialised(services, "gpgpu", "cuda_image", m_cudaInfo));
        // A host image takes one Init: the output left from an earlier run
        // lets its content go first.
        CheckCastResult(output)->Done();
        try {
            output->Init(upload ? m_cudaInfo.get() : m_hostInfo.get());
        } catch (const IException& e) {
            // What the output image refused (a colour or pixel model the
            // CUDA image does not hold) is said as a refusal of the input's
            // image.
            NotifyError("The image of %s is refused: %s", InputImageText().c_str(), e.GetDescription());
            return false;
        }
        // One spare image of each kind, CUDA first; a pool that kept images
        // keeps their number.
        ReturnToPool(false, TakeFromPool(false));
        ReturnToPool(true, TakeFromPool(true));
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
        return false;
    }
    return true;
}

std::string CCudaTransferBlock::InputImageText()
{
    std::string text = std::string("the input ") + m_inputID;
    try {
        auto* input = GetInputDatatype<IDatatype>(m_inputID);
        const auto* layout = input ? dynamic_cast<IBaseImageInitInfo*>(input->GetInitInfo()) : nullptr;
        if (layout)
            text += " (" + std::to_string(layout->GetWidth()) + " x " + std::to_string(layout->GetHeight()) + ", " +
                    ColorModelName(layout->GetColorModel()) + ", " + PixelModelName(layout->GetPixelModel()) + ")";
    } catch (const IException&) {
    }
    return text;
}

counted<IDatatype> CCudaTransferBlock::Collect(std::int32_t length)
{
    const auto full = static_cast<std::size_t>(length);
    counted<IDatatype> result;
    if (m_direction == Direction::kDownload) {
        if (m_pending.size() == full) {
            const boost::shared_ptr<Record> oldest = std::move(m_pending.front());
            m_pending.pop_front();
            result = oldest->get_result();
        }
        return result;
    }
    // A length lowered while the patch runs: the surplus oldest jobs are
    // dropped unseen, the one that brings the queue below the length is
    // delivered.
    while (m_pending.size() >= full) {
        const bool delivered = m_pending.size() == full;
        const boost::shared_ptr<Record> oldest = std::move(m_pending.front());
        m_pending.pop_front();
        if (delivered)
            result = oldest->get_result();
    }
    return result;
}

bool CCudaTransferBlock::OnExecute()
{
    // What the device refused (a failed launch of the image's producer, a
    // copy) is the block's error, told once while it repeats.
    try {
        return Transfer();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return true;
}

bool CCudaTransferBlock::Transfer()
{
    IDatatype* input = GetInputDatatype<IDatatype>(m_inputID);
    IDatatype* output = GetOutputDatatype<IDatatype>(m_outputID);
    const bool upload = m_direction == Direction::kUpload;
    counted<IDatatype> staging = TakeFromPool(upload);
    SwapDatatype(staging.get(), input);
    const std::int32_t length = m_pipelineLength->GetValue();
    const bool pipelined = m_pipelinedMode->GetValue();
    counted<IDatatype> result;
    if (!pipelined || length < 1) {
        if (upload)
            m_pending.clear();
        result = TransferJob(staging);
    } else {
        result = Collect(length);
        m_pending.push_back(m_pipeline->async_execute<counted<IDatatype>>(
            boost::function<counted<IDatatype>()>([this, staging] { return TransferJob(staging); })));
    }
    if (result) {
        SwapDatatype(result.get(), output);
        output->SetCreationTime(GetClock()->GetTime());
        ReturnToPool(!upload, std::move(result));
    }
    return true;
}

void CCudaTransferBlock::StopPipeline()
{
    // The handles go first, so that no execution waits on an aborted job.
    m_pending.clear();
    if (m_pipeline) {
        m_pipeline->abort_and_wait();
        m_pipeline.reset();
    }
}

void CCudaTransferBlock::OnDone()
{
    StopPipeline();
    m_hostInfo.reset();
    m_cudaInfo.reset();
    m_hostPool.Clear();
    m_cudaPool.Clear();
}

}  // namespace Qev::cuda
