// The device code of the colour-model conversions.
#include "catalogs/cuda/kernels/convert.h"

#include "catalogs/cuda/kernels/device.cuh"

#define QEV_CUDA_DEVICE_TWO(NAME)                   \
    QEV_CUDA_DEVICE_ENTRY(cuda::kernel::NAME<cuda::u8>);        \
    QEV_CUDA_DEVICE_ENTRY(cuda::kernel::NAME<float>);
QEV_CUDA_CONVERT_KERNELS(QEV_CUDA_DEVICE_TWO)
