#pragma once
// OpenGLDeviceToHost ("opengl_device_to_host"): a GPU image brought back
// into system memory as a host image ("base", "image") of its size, in the
// four-channel form of its colour model (RGB -> RGBA, BGR -> BGRA) with 8
// bits a channel, directly or through the pipeline of the transfer blocks
// (gpu_transfer_block.h).
//
// Input:  gpu_image ("gpgpu", "opengl_cg_image"), activates the block
// Output: image ("base", "image")
// Parameters: pipelined_mode (false), pipeline_length (1), both fixed while
//   the patch runs.
#include "catalogs/gpgpu/blocks/gpu_transfer_block.h"

namespace Qev {

class CDeviceToHost final : public gpgpu::CGpuTransferBlock {
public:
    explicit CDeviceToHost(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    bool Prepare(IDatatype* input, IDatatype* output, gpgpu::CImagePool& sourcePool,
                 gpgpu::CImagePool& resultPool) override;
    void Transfer(IDatatype* source, IDatatype* destination) override;
    void ReleaseInitInfos() override;

private:
    counted<IDatatypeInitInfo> m_gpuInfo;
    counted<IDatatypeInitInfo> m_hostInfo;
};

}  // namespace Qev
