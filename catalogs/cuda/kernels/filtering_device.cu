// The device code of the filtering kernels.
#include "catalogs/cuda/kernels/filtering.h"

#include "catalogs/cuda/kernels/device.cuh"

QEV_CUDA_FILTERING_KERNELS(QEV_CUDA_DEVICE_SIX)
