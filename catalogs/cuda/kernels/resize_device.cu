// The device code of the resize kernels.
#include "catalogs/cuda/kernels/resize.h"

#include "catalogs/cuda/kernels/device.cuh"

QEV_CUDA_RESIZE_KERNELS(QEV_CUDA_DEVICE_SIX)
