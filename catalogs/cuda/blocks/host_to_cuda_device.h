#pragma once
// HostToCudaDevice ("host_to_cuda_device"): each host image that reaches the
// input uploaded into a CUDA image ("gpgpu", "cuda_image") of the same size,
// colour model and pixel model on the chosen device, directly or through the
// block's pipeline ("cuda_pipeline", cuda_transfer.h).
//
// Input:  image ("base", "image"; read-write: it gets an older frame back),
//         activates the block
// Output: gpu_image ("gpgpu", "cuda_image")
// Parameters: device_index (0, at least 0, fixed while the patch runs: an
//   index the CUDA computing device has no processor for fails Init with
//   "device index out of range"), pipelined_mode (false) and
//   pipeline_length (1, at least 0), both changeable while the patch runs:
//   a length lowered drops the surplus oldest uploads, the mode switched off
//   drops every pending one. Each pool keeps at most max(1, length) spare
//   images in pipelined mode, one otherwise.
//
// A stored signature is never taken as it is: a loaded block reports its
// check's failure and comes up with a fresh signature holding the stored
// parameter values.
#include "catalogs/cuda/blocks/cuda_transfer.h"

namespace Qev {

class CCudaHostToDevice final : public cuda::CCudaTransferBlock {
public:
    static constexpr std::int32_t kDefaultDeviceIndex = 0;

    explicit CCudaHostToDevice(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool PrepareInitInfos(IDatatype& input) override;
    counted<IDatatype> TransferJob(const counted<IDatatype>& staging) override;

private:
    IInt* m_deviceIndex = nullptr;
};

}  // namespace Qev
