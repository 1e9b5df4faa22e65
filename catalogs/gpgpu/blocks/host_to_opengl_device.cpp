#include "catalogs/gpgpu/blocks/host_to_opengl_device.h"

#include "catalogs/gpgpu/gl/gl_support.h"
#include "catalogs/gpgpu/image/opengl_cg_image.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/init_info_impl.h"
#include "sdk/gpgpu_catalog_records.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "image";
constexpr const char* kOutputID = "gpu_image";
constexpr const char* kImageClassID = "opengl_cg_image";

}  // namespace

CHostToOpenGLDevice::CHostToOpenGLDevice(const OBJECT_CREATIONCTX* context)
    : CGpuTransferBlock(context, kInputID, kOutputID)
{
}

void CHostToOpenGLDevice::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("Image")
                      .description("Input image to upload to the video card")
                      .image_type()
                      .read_write(true));
    RegisterOutput(pin_info(kOutputID)
                       .name("GpuImage")
                       .description("Output handler to the image uploaded to the video card")
                       .opengl_cg_image_type());
    RegisterPipelineParameters();
}

bool CHostToOpenGLDevice::Prepare(IDatatype* input, IDatatype* output, gpgpu::CImagePool& sourcePool,
                                  gpgpu::CImagePool& resultPool)
{
    auto& host = *CheckCastResult(dynamic_cast<IImage*>(input));
    auto& gpu = *CheckCastResult(dynamic_cast<opengl_cg_image*>(output));
    IKernelServices* services = GetKernelServices();
    m_hostInfo.reset(CloneInitInfo(services, host.GetInitInfo()));
    const auto& hostInfo = *CheckCastResult(dynamic_cast<IBaseImageInitInfo*>(m_hostInfo.get()));
    // The upload reads rows of the transfer format's pixels.
    const std::int32_t bytes = gl::BytesPerPixel(static_cast<std::uint32_t>(gpu.GetFormat()));
    if (host.GetChannelCount() != bytes || host.GetPixelModel() != PIXEL_MODEL_8U) {
        NotifyError("The input image has %d channels of %d bits, the transfer format 0x%X takes %d channels of 8 "
                    "bits a pixel\n",
                    host.GetChannelCount(), host.GetBitsPerChannel(), static_cast<unsigned>(gpu.GetFormat()), bytes);
        return false;
    }

    counted<IBaseImageInitInfo> gpuInfo =
        CreateDatatypeInitInfoAs<IBaseImageInitInfo>(services, gpgpu_catalog::kCatalogID, kImageClassID);
    CheckCastResult(gpuInfo.get());
    gpuInfo->SetWidth(hostInfo.GetWidth());
    gpuInfo->SetHeight(hostInfo.GetHeight());
    gpuInfo->SetColorModel(hostInfo.GetColorModel());
    m_gpuInfo.reset(gpuInfo.get());
    output->Init(m_gpuInfo.get());

    sourcePool.SetMaker(gpgpu::CImagePool::Initialised(services, "base", "image", m_hostInfo));
    resultPool.SetMaker(gpgpu::CImagePool::Initialised(services, gpgpu_catalog::kCatalogID, kImageClassID, m_gpuInfo));
    return true;
}

void CHostToOpenGLDevice::Transfer(IDatatype* source, IDatatype* destination)
{
    auto& host = *CheckCastResult(dynamic_cast<IImage*>(source));
    auto& gpu = *CheckCastResult(dynamic_cast<IOpenGLCGImage*>(destination));
    gpu.CopyFromBuffer(static_cast<IMemoryBuffer&>(host).GetBuffer(), static_cast<std::uint32_t>(host.GetStep()));
}

void CHostToOpenGLDevice::ReleaseInitInfos()
{
    m_hostInfo.reset();
    m_gpuInfo.reset();
}

}  // namespace Qev
