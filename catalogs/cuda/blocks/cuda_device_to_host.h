#pragma once
// CudaDeviceToHost ("cuda_device_to_host"): each CUDA image that reaches the
// input downloaded into a host image ("base", "image") of the same size,
// colour model and pixel model, directly or through the block's pipeline
// ("cuda_gpu_pipeline", cuda_transfer.h). The download writes the input's
// region of interest alone, into the same region of the host image, which
// takes the region over; the pixels outside it are what the pooled image
// held.
//
// Input:  gpu_image ("gpgpu", "cuda_image"; read-write: it gets an older
//         frame back), activates the block
// Output: image ("base", "image")
// Parameters: pipelined_mode (false) and pipeline_length (1), both fixed
//   while the patch runs. The pools keep every image given back to them.
#include "catalogs/cuda/blocks/cuda_transfer.h"

namespace Qev {

class CCudaDeviceToHost final : public cuda::CCudaTransferBlock {
public:
    explicit CCudaDeviceToHost(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool PrepareInitInfos(IDatatype& input) override;
    counted<IDatatype> TransferJob(const counted<IDatatype>& staging) override;
};

}  // namespace Qev
