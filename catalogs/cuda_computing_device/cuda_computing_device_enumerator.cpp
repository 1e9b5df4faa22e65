#include "catalogs/cuda_computing_device/cuda_computing_device_enumerator.h"

#include "kernel/objects/exception_impl.h"

namespace Qev {

const char* CCudaComputingDeviceEnumeratorImpl::GetDeviceID(std::int32_t index)
{
    if (index != 0)
        throw CCollectionExceptionImpl();
    return kCudaDeviceID;
}

const char* CCudaComputingDeviceEnumeratorImpl::GetDeviceName(std::int32_t index)
{
    if (index != 0)
        throw CCollectionExceptionImpl();
    return kCudaDeviceName;
}

}  // namespace Qev
