#pragma once
// HostToOpenGLDevice ("host_to_opengl_device"): a host image made available
// in video memory as a GPU image ("gpgpu", "opengl_cg_image") of the same
// size and colour model, directly or through the pipeline of the transfer
// blocks (gpu_transfer_block.h).
//
// Input:  image ("base", "image"; read-write: it gets an older frame back),
//         activates the block
// Output: gpu_image ("gpgpu", "opengl_cg_image")
// Parameters: pipelined_mode (false), pipeline_length (1), both fixed while
//   the patch runs.
//
// The upload reads each row of the host image as the catalog's transfer
// format has it (4 bytes a pixel with GL_BGRA, 3 with any other): Init
// refuses an input whose channels are not that many, naming both.
#include "catalogs/gpgpu/blocks/gpu_transfer_block.h"
#include "qev/IImage.h"

namespace Qev {

class CHostToOpenGLDevice final : public gpgpu::CGpuTransferBlock {
public:
    explicit CHostToOpenGLDevice(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    bool Prepare(IDatatype* input, IDatatype* output, gpgpu::CImagePool& sourcePool,
                 gpgpu::CImagePool& resultPool) override;
    void Transfer(IDatatype* source, IDatatype* destination) override;
    void ReleaseInitInfos() override;

private:
    counted<IDatatypeInitInfo> m_hostInfo;
    counted<IDatatypeInitInfo> m_gpuInfo;
};

}  // namespace Qev
