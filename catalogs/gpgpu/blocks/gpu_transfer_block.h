#pragma once
// The base of the two transfer blocks between host images and GPU images:
// an input that activates the block, an output, the parameters
// "pipelined_mode" (false) and "pipeline_length" (1), both fixed while the
// patch runs, and the pools and the pipeline they share.
//
// Frames move between the pins and the pools by exchanging contents, never
// by a host copy. Each Execute takes a spare image like the input, exchanges
// it with the input (which then holds an older frame), and transfers it into
// a spare image like the output: at once, or queued on the block's worker
// "gpu_pipeline" in pipelined mode, where the output receives the frame of
// pipeline_length executions earlier (the first pipeline_length executions
// leave it as it was). A length below 1 works as the direct mode. The output
// is stamped with the block clock's time of the execution that delivers it.
//
// Init fills each pool with one image, or pipeline_length images in
// pipelined mode; an empty pool makes a new image. Done drops the queued
// transfers, waits for the worker to end (a running transfer completes) and
// empties the pools. An error of a transfer reaches the Execute that waits
// for it.
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "kernel/patch/counted.h"
#include "qev/IDatatype.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"
#include "sdk/image_pool.h"

namespace tqc {
class worker_thread;
}

namespace Qev::gpgpu {

using Qev::CImagePool;

class CGpuTransferBlock : public CCatalogBlock {
public:
    static constexpr bool kDefaultPipelinedMode = false;
    static constexpr std::int32_t kDefaultPipelineLength = 1;

    ~CGpuTransferBlock() override;

    // For tests: the spare images of each pool, the transfers queued.
    std::size_t SourcePoolSize() const { return m_sourcePool.Size(); }
    std::size_t ResultPoolSize() const { return m_resultPool.Size(); }
    std::size_t PendingTransfers() const { return m_pending.size(); }

protected:
    CGpuTransferBlock(const OBJECT_CREATIONCTX* context, const char* inputID, const char* outputID);

    // The two parameters, after the pins.
    void RegisterPipelineParameters();
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

    // Init: the init infos of both kinds from the input, the pools' makers
    // (images like the input, and like the output), and the output
    // initialised; false after a message when the input cannot be taken.
    virtual bool Prepare(IDatatype* input, IDatatype* output, CImagePool& sourcePool, CImagePool& resultPool) = 0;
    // The pixels of the source into the destination.
    virtual void Transfer(IDatatype* source, IDatatype* destination) = 0;
    // Done: the init infos.
    virtual void ReleaseInitInfos() = 0;

private:
    struct Outcome {
        counted<IDatatype> image;
        std::exception_ptr error;
    };
    using Pending = std::function<std::shared_ptr<Outcome>()>;

    bool Pipelined() const;
    counted<IDatatype> TransferStage(counted<IDatatype> source);
    static counted<IDatatype> Delivered(const std::shared_ptr<Outcome>& outcome);
    void StopPipeline();

    const char* m_inputID;
    const char* m_outputID;
    IBool* m_pipelinedMode = nullptr;
    IInt* m_pipelineLength = nullptr;
    CImagePool m_sourcePool;
    CImagePool m_resultPool;
    std::unique_ptr<tqc::worker_thread> m_pipeline;
    std::deque<Pending> m_pending;
};

}  // namespace Qev::gpgpu
