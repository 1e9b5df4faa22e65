#pragma once
// The CUDA computing device (class "cuda_computing_device" of catalog
// "gpgpu"): Open counts the users; the first counts the CUDA devices and
// makes one processor for each, with the thread-block size and the OpenGL
// interoperability device read from the catalog's property set "gpgpu"
// ("cuda_threads_dim_0", "cuda_threads_dim_1", "cuda_threads_dim_2",
// "cuda_gl_interoperability_device", all 0 by default); the last Close
// releases them. A machine whose runtime counts no device opens with no
// processor; one whose runtime answers an error refuses the Open with
// "CUDA ERROR(<code>): <runtime's text>".
//
// One lock guards the list across Open's enumeration and Close's release, so
// that a second Open returns only once the processors exist. A failed Open
// releases the processors it made and does not count.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "catalogs/cuda_computing_device/cuda_computing_device.h"
#include "kernel/core/counted_ref.h"
#include "sdk/catalog_device.h"

namespace Qev {

class CCudaComputingDeviceImpl final : public CDeviceImpl<ICUDAComputingDevice> {
public:
    explicit CCudaComputingDeviceImpl(const OBJECT_CREATIONCTX* context);
    ~CCudaComputingDeviceImpl() override;
    CCudaComputingDeviceImpl(const CCudaComputingDeviceImpl&) = delete;
    CCudaComputingDeviceImpl& operator=(const CCudaComputingDeviceImpl&) = delete;

    std::int32_t GetProcessorCount() override;
    ICUDAProcessor* GetProcessor(std::int32_t index) override;
    void Open() override;
    void Close() override;

private:
    void MakeProcessors();
    void ReleaseProcessors();

    std::mutex m_lock;
    std::vector<counted_ref<ICUDAProcessor>> m_processors;
    std::atomic<std::int32_t> m_openCount{0};
};

}  // namespace Qev
