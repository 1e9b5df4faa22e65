#include "catalogs/gpgpu/blocks/opengl_device_to_host.h"

#include "catalogs/gpgpu/image/opengl_cg_image_interfaces.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/init_info_impl.h"
#include "sdk/gpgpu_catalog_records.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "gpu_image";
constexpr const char* kOutputID = "image";
constexpr const char* kImageClassID = "opengl_cg_image";

}  // namespace

CDeviceToHost::CDeviceToHost(const OBJECT_CREATIONCTX* context) : CGpuTransferBlock(context, kInputID, kOutputID) {}

void CDeviceToHost::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("GPUImage")
                      .description("Input handler to the gpu image to be downloaded from the video card")
                      .opengl_cg_image_type());
    RegisterOutput(
        pin_info(kOutputID).name("Image").description("Output image downloaded from the video card").image_type());
    RegisterPipelineParameters();
}

bool CDeviceToHost::Prepare(IDatatype* input, IDatatype* output, gpgpu::CImagePool& sourcePool,
                            gpgpu::CImagePool& resultPool)
{
    auto& gpu = *CheckCastResult(dynamic_cast<IOpenGLCGImage*>(input));
    IKernelServices* services = GetKernelServices();
    m_gpuInfo.reset(CloneInitInfo(services, gpu.GetInitInfo()));
    const auto& gpuInfo = *CheckCastResult(dynamic_cast<IBaseImageInitInfo*>(m_gpuInfo.get()));
    counted<IImageInitInfo> hostInfo = CreateDatatypeInitInfoAs<IImageInitInfo>(services, "base", "image");
    CheckCastResult(hostInfo.get());
    hostInfo->SetWidth(gpuInfo.GetWidth());
    hostInfo->SetHeight(gpuInfo.GetHeight());
    hostInfo->SetColorModel(GetColorModelWithAlpha(gpuInfo.GetColorModel()));
    hostInfo->SetPixelModel(PIXEL_MODEL_8U);
    m_hostInfo.reset(hostInfo.get());
    // A host image takes one Init: one left from an earlier run lets its
    // buffer go first.
    output->Done();
    output->Init(m_hostInfo.get());

    sourcePool.SetMaker(gpgpu::CImagePool::Initialised(services, gpgpu_catalog::kCatalogID, kImageClassID, m_gpuInfo));
    resultPool.SetMaker(gpgpu::CImagePool::Initialised(services, "base", "image", m_hostInfo));
    return true;
}

void CDeviceToHost::Transfer(IDatatype* source, IDatatype* destination)
{
    auto& gpu = *CheckCastResult(dynamic_cast<IOpenGLCGImage*>(source));
    auto& host = *CheckCastResult(dynamic_cast<IImage*>(destination));
    gpu.CopyToBuffer(static_cast<IMemoryBuffer&>(host).GetBuffer(), static_cast<std::uint32_t>(host.GetStep()));
}

void CDeviceToHost::ReleaseInitInfos()
{
    m_gpuInfo.reset();
    m_hostInfo.reset();
}

}  // namespace Qev
