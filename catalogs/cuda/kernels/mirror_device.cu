// The device code of the mirror kernels.
#include "catalogs/cuda/kernels/mirror.h"

#include "catalogs/cuda/kernels/device.cuh"

QEV_CUDA_MIRROR_KERNELS(QEV_CUDA_DEVICE_SIX)
