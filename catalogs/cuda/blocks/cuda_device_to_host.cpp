#include "catalogs/cuda/blocks/cuda_device_to_host.h"

#include "catalogs/cuda/cuda_image_interfaces.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"
#include "kernel/objects/init_info_impl.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/gpgpu_catalog_records.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "gpu_image";
constexpr const char* kOutputID = "image";
constexpr const char* kThreadName = "cuda_gpu_pipeline";

}  // namespace

CCudaDeviceToHost::CCudaDeviceToHost(const OBJECT_CREATIONCTX* context)
    : CCudaTransferBlock(context, Direction::kDownload, kInputID, kOutputID, kThreadName)
{
}

void CCudaDeviceToHost::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("CudaImage")
                      .description("Input handler to the cuda image to be downloaded from the video card")
                      .type_catalog_id(gpgpu_catalog::kCatalogID)
                      .type_class_id("cuda_image")
                      .read_write(true));
    RegisterOutput(
        pin_info(kOutputID).name("Image").description("Output image downloaded from the video card").image_type());
    m_pipelinedMode = RegisterBoolParameter(pin_info(cuda::kPipelinedModeID).name("PipelinedMode").run_time(false),
                                            cuda::kDefaultPipelinedMode);
    pin_info length(cuda::kPipelineLengthID);
    length.name("PipelineLength").run_time(false);
    length.int_domain(true).upper_bound(limits::kMaxPipelineStages, true).bounds(BOUNDED_QUEUE, limits::kMaxPipelineStages);
    m_pipelineLength = RegisterIntParameter(length, cuda::kDefaultPipelineLength);
}

void CCudaDeviceToHost::CheckSignature()
{
    GetOutputSignature(kOutputID);
    GetInputSignature(kInputID);
    TakePipelineParameters();
}

bool CCudaDeviceToHost::PrepareInitInfos(IDatatype& input)
{
    IKernelServices* services = GetKernelServices();
    m_cudaInfo.reset(CloneInitInfo(services, input.GetInitInfo()));
    const auto& gpu = *CheckCastResult(dynamic_cast<ICUDAImageInitInfo*>(m_cudaInfo.get()));
    counted<IBaseImageInitInfo> host = CreateDatatypeInitInfoAs<IBaseImageInitInfo>(services, "base", "image");
    CheckCastResult(host.get());
    host->SetWidth(gpu.GetWidth());
    host->SetHeight(gpu.GetHeight());
    host->SetColorModel(gpu.GetColorModel());
    host->SetPixelModel(gpu.GetPixelModel());
    m_hostInfo.reset(host.get());
    return true;
}

counted<IDatatype> CCudaDeviceToHost::TransferJob(const counted<IDatatype>& staging)
{
    counted<IDatatype> host = TakeFromPool(true);
    auto& image = *CheckCastResult(dynamic_cast<IImage*>(host.get()));
    ROI_2D_INT roi{};
    CheckCastResult(dynamic_cast<IImageRoi*>(staging.get()))->GetRoi(&roi);
    image.SetRoi(roi);
    CheckCastResult(dynamic_cast<IMemoryBuffer*>(staging.get()))
        ->CopyToBuffer(image.GetRoiBuffer(), static_cast<std::uint32_t>(image.GetStep()));
    ReturnToPool(false, staging);
    return host;
}

}  // namespace Qev
