#pragma once
// The base of the two blocks that move images between host memory and a
// CUDA device: a host pool and a CUDA pool of spare images, a transfer job
// that copies the pixels of one pooled image into another, and the pending
// queue of jobs on the block's own worker thread in pipelined mode.
//
// Each Execute takes a staging image from its pool and exchanges it with the
// input (which then holds an older frame or a fresh image), then transfers
// it: at once when "pipelined_mode" is false or "pipeline_length" is below 1,
// else queued on the worker, the output then receiving the frame of
// pipeline_length executions earlier (the first pipeline_length executions
// leave it as it was). The result reaches the output by exchange, stamped
// with the time of the block's clock at the execution that delivers it, and
// goes back to its pool. An error of a job reaches the execution that waits
// for it.
//
// Init makes a new worker, prepares the init infos of both kinds, initialises
// the output and leaves one image in each pool (CUDA pool first). Done drops
// the pending jobs, stops the worker (jobs not started never run, a running
// one completes), lets the init infos go and empties the host pool, then the
// CUDA pool.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "kernel/patch/counted.h"
#include "qev/IDatatype.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"
#include "sdk/image_pool.h"

namespace tqc {
class worker_thread;
namespace worker_thread_types {
template <class T>
class async_execute_info_T;
}
}  // namespace tqc

namespace Qev::cuda {

inline constexpr const char* kPipelinedModeID = "pipelined_mode";
inline constexpr const char* kPipelineLengthID = "pipeline_length";
inline constexpr bool kDefaultPipelinedMode = false;
inline constexpr std::int32_t kDefaultPipelineLength = 1;

class CCudaTransferBlock : public CCatalogBlock {
public:
    ~CCudaTransferBlock() override;

protected:
    enum class Direction { kUpload, kDownload };

    CCudaTransferBlock(const OBJECT_CREATIONCTX* context, Direction direction, const char* inputID,
                       const char* outputID, const char* threadName);

    void DoneSignature() override;
    // The input's image in words: its pin, size and models.
    std::string InputImageText();
    bool OnInit() override;
    bool OnExecute() override;
    bool Transfer();
    void OnDone() override;

    // Init: the host and CUDA init infos from the input; false after a
    // message when the block cannot run with them.
    virtual bool PrepareInitInfos(IDatatype& input) = 0;
    // The pixels of the staging image into a result image from its pool.
    virtual counted<IDatatype> TransferJob(const counted<IDatatype>& staging) = 0;

    void TakePipelineParameters();
    counted<IDatatype> TakeFromPool(bool hostPool) { return (hostPool ? m_hostPool : m_cudaPool).Take(); }
    void ReturnToPool(bool hostPool, counted<IDatatype> image);

    IBool* m_pipelinedMode = nullptr;
    IInt* m_pipelineLength = nullptr;
    counted<IDatatypeInitInfo> m_hostInfo;
    counted<IDatatypeInitInfo> m_cudaInfo;

private:
    using Record = tqc::worker_thread_types::async_execute_info_T<counted<IDatatype>>;

    counted<IDatatype> Collect(std::int32_t length);
    void StopPipeline();

    const Direction m_direction;
    const char* m_inputID;
    const char* m_outputID;
    const char* m_threadName;
    CImagePool m_hostPool;
    CImagePool m_cudaPool;
    std::unique_ptr<tqc::worker_thread> m_pipeline;
    std::deque<boost::shared_ptr<Record>> m_pending;
};

}  // namespace Qev::cuda
