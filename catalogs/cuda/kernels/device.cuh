#pragma once
// The device code of the kernels (compiled by nvcc): one thread per pixel
// (x, y) of the grid, the first along z; K::Pixel leaves alone the threads
// outside the region. Each device unit makes the host entry of its family's
// instances, which the family's registration and launchers take.
#include <tuple>

#include "catalogs/cuda/kernels/launch.h"

namespace [[gnu::visibility("default")]] cuda {

template <class K, class... P>
__global__ void RunOnDevice(P... parameters)
{
    const int x = static_cast<int>(blockIdx.x * blockDim.x + threadIdx.x);
    const int y = static_cast<int>(blockIdx.y * blockDim.y + threadIdx.y);
    if (threadIdx.z == 0)
        K::Pixel(x, y, parameters...);
}

template <class K, class Params = typename K::Params>
struct DeviceCodeOf;
template <class K, class... P>
struct DeviceCodeOf<K, std::tuple<P...>> {
    static const void* Entry() { return reinterpret_cast<const void*>(&RunOnDevice<K, P...>); }
};

template <class K>
const void* DeviceEntryOf()
{
    return DeviceCodeOf<K>::Entry();
}

}  // namespace cuda

// The host entry of one instance (a parenthesised type where it has commas).
#define QEV_CUDA_DEVICE_ENTRY(...) template const void* cuda::DeviceEntryOf<__VA_ARGS__>()
#define QEV_CUDA_DEVICE_SIX(NAME)                                        \
    QEV_CUDA_DEVICE_ENTRY(cuda::kernel::NAME<1, cuda::u8>);              \
    QEV_CUDA_DEVICE_ENTRY(cuda::kernel::NAME<3, cuda::u8>);              \
    QEV_CUDA_DEVICE_ENTRY(cuda::kernel::NAME<4, cuda::u8>);              \
    QEV_CUDA_DEVICE_ENTRY(cuda::kernel::NAME<1, float>);                 \
    QEV_CUDA_DEVICE_ENTRY(cuda::kernel::NAME<3, float>);                 \
    QEV_CUDA_DEVICE_ENTRY(cuda::kernel::NAME<4, float>);
