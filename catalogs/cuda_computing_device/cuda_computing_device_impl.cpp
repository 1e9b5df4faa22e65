#include "catalogs/cuda_computing_device/cuda_computing_device_impl.h"

#include "catalogs/cuda_computing_device/processor.h"
#include "kernel/objects/exception_impl.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "qev/ICatalog.h"
#include "qev/IObjectClass.h"
#include "sdk/gpgpu_catalog_records.h"

namespace Qev {

namespace rt = cuda_runtime;

CCudaComputingDeviceImpl::CCudaComputingDeviceImpl(const OBJECT_CREATIONCTX* context)
    : CDeviceImpl<ICUDAComputingDevice>(context)
{
}

CCudaComputingDeviceImpl::~CCudaComputingDeviceImpl()
{
    const std::lock_guard lock(m_lock);
    ReleaseProcessors();
}

std::int32_t CCudaComputingDeviceImpl::GetProcessorCount()
{
    const std::lock_guard lock(m_lock);
    return static_cast<std::int32_t>(m_processors.size());
}

ICUDAProcessor* CCudaComputingDeviceImpl::GetProcessor(std::int32_t index)
{
    const std::lock_guard lock(m_lock);
    if (index < 0 || static_cast<std::size_t>(index) >= m_processors.size())
        throw CLogicExceptionImpl("device index out of range");
    return m_processors[static_cast<std::size_t>(index)].get();
}

void CCudaComputingDeviceImpl::Open()
{
    const std::lock_guard lock(m_lock);
    if (m_openCount.fetch_add(1) + 1 != 1)
        return;
    try {
        MakeProcessors();
    } catch (...) {
        // The call did not open the device: nothing of it stays.
        ReleaseProcessors();
        m_openCount.fetch_sub(1);
        throw;
    }
}

void CCudaComputingDeviceImpl::Close()
{
    const std::lock_guard lock(m_lock);
    // A Close without its Open leaves the count at 0, where the next Open
    // still makes the processors.
    if (m_openCount.load() == 0 || m_openCount.fetch_sub(1) - 1 != 0)
        return;
    ReleaseProcessors();
}

void CCudaComputingDeviceImpl::MakeProcessors()
{
    int count = 0;
    const rt::cudaError_t status = rt::cudaGetDeviceCount(&count);
    if (status != rt::cudaSuccess)
        throw CLogicExceptionImpl("CUDA ERROR(%d): %s", status, rt::cudaGetErrorString(status));
    if (count <= 0)
        return;
    ICatalog* catalog = GetClass()->GetCatalog();
    using namespace gpgpu_catalog;
    const std::int32_t x = catalog->GetPropertyInt(kPropertySet, kCudaThreadsDim0);
    const std::int32_t y = catalog->GetPropertyInt(kPropertySet, kCudaThreadsDim1);
    const std::int32_t z = catalog->GetPropertyInt(kPropertySet, kCudaThreadsDim2);
    const std::int32_t glDevice = catalog->GetPropertyInt(kPropertySet, kCudaGLInteroperabilityDevice);
    for (std::int32_t ordinal = 0; ordinal < count; ++ordinal)
        m_processors.emplace_back(new CProcessorImpl(ordinal, x, y, z, glDevice));
}

void CCudaComputingDeviceImpl::ReleaseProcessors()
{
    // In list order, each after the work already queued on it.
    for (counted_ref<ICUDAProcessor>& processor : m_processors)
        processor = counted_ref<ICUDAProcessor>();
    m_processors.clear();
}

}  // namespace Qev
