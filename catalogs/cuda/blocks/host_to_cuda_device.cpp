#include "catalogs/cuda/blocks/host_to_cuda_device.h"

#include "catalogs/cuda/cuda_image_interfaces.h"
#include "catalogs/cuda_computing_device/cuda_computing_device.h"
#include "kernel/core/counted_ref.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"
#include "kernel/objects/init_info_impl.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/gpgpu_catalog_records.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "image";
constexpr const char* kOutputID = "gpu_image";
constexpr const char* kDeviceIndexID = "device_index";
constexpr const char* kThreadName = "cuda_pipeline";
constexpr const char* kComputingDeviceClass = "cuda_computing_device";

// The processors of the CUDA computing device; what the device throws when it
// cannot be opened (no CUDA on the machine).
std::int32_t CudaDeviceCount(IKernelServices* services)
{
    counted_ref<IDevice> device(services->CreateDevice(gpgpu_catalog::kCatalogID, kComputingDeviceClass, ""));
    auto* computing = dynamic_cast<ICUDAComputingDevice*>(device.get());
    if (!computing)
        return 0;
    computing->Open();
    const std::int32_t count = computing->GetProcessorCount();
    computing->Close();
    return count;
}

}  // namespace

CCudaHostToDevice::CCudaHostToDevice(const OBJECT_CREATIONCTX* context)
    : CCudaTransferBlock(context, Direction::kUpload, kInputID, kOutputID, kThreadName)
{
}

void CCudaHostToDevice::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("Image")
                      .description("Input image to upload to the video card")
                      .image_type()
                      .read_write(true));
    RegisterOutput(pin_info(kOutputID)
                       .name("Cuda Image")
                       .description("Output handler to the image uploaded to the video card")
                       .type_catalog_id(gpgpu_catalog::kCatalogID)
                       .type_class_id("cuda_image"));
    pin_info device(kDeviceIndexID);
    device.name("Device index").run_time(false);
    device.int_domain(true).lower_bound(0, true);
    m_deviceIndex = RegisterIntParameter(device, kDefaultDeviceIndex);
    m_pipelinedMode = RegisterBoolParameter(pin_info(cuda::kPipelinedModeID).name("PipelinedMode").run_time(true),
                                            cuda::kDefaultPipelinedMode);
    pin_info length(cuda::kPipelineLengthID);
    length.name("PipelineLength").run_time(true);
    length.int_domain(true).lower_bound(0, true).upper_bound(limits::kMaxPipelineStages, true).bounds(BOUNDED_QUEUE, limits::kMaxPipelineStages);
    m_pipelineLength = RegisterIntParameter(length, cuda::kDefaultPipelineLength);
}

void CCudaHostToDevice::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_deviceIndex = GetParameterDatatype<IInt>(kDeviceIndexID);
    if (!m_deviceIndex)
        throw CLogicExceptionImpl("The parameter %s is missing\n", kDeviceIndexID);
    TakePipelineParameters();
    // The class has always rebuilt its signature on load, keeping the stored
    // parameter values.
    throw CLogicExceptionImpl();
}

void CCudaHostToDevice::DoneSignature()
{
    m_deviceIndex = nullptr;
    CCudaTransferBlock::DoneSignature();
}

bool CCudaHostToDevice::PrepareInitInfos(IDatatype& input)
{
    IKernelServices* services = GetKernelServices();
    const std::int32_t deviceIndex = m_deviceIndex->GetValue();
    // The device's processor lookup takes no index it has not got.
    if (deviceIndex < 0 || deviceIndex >= CudaDeviceCount(services)) {
        NotifyError("device index out of range");
        return false;
    }
    m_hostInfo.reset(CloneInitInfo(services, input.GetInitInfo()));
    const auto& host = *CheckCastResult(dynamic_cast<IBaseImageInitInfo*>(m_hostInfo.get()));
    counted<ICUDAImageInitInfo> gpu =
        CreateDatatypeInitInfoAs<ICUDAImageInitInfo>(services, gpgpu_catalog::kCatalogID, "cuda_image");
    CheckCastResult(gpu.get());
    gpu->SetWidth(host.GetWidth());
    gpu->SetHeight(host.GetHeight());
    gpu->SetColorModel(host.GetColorModel());
    gpu->SetPixelModel(host.GetPixelModel());
    CheckCastResult(dynamic_cast<ICUDAProperties*>(gpu.get()))->SetDeviceIndex(deviceIndex);
    m_cudaInfo.reset(gpu.get());
    return true;
}

counted<IDatatype> CCudaHostToDevice::TransferJob(const counted<IDatatype>& staging)
{
    counted<IDatatype> gpu = TakeFromPool(false);
    CheckCastResult(dynamic_cast<IImageRoi*>(gpu.get()))->ResetRoi();
    auto& host = *CheckCastResult(dynamic_cast<IImage*>(staging.get()));
    CheckCastResult(dynamic_cast<IMemoryBuffer*>(gpu.get()))
        ->CopyFromBuffer(static_cast<IMemoryBuffer&>(host).GetBuffer(), static_cast<std::uint32_t>(host.GetStep()));
    ReturnToPool(true, staging);
    return gpu;
}

}  // namespace Qev
