// The device code of the arithmetic operation kernels.
#include "catalogs/cuda/kernels/arithmetic_operation.h"

#include "catalogs/cuda/kernels/device.cuh"

QEV_CUDA_ARITHMETIC_OPERATION_KERNELS(QEV_CUDA_DEVICE_SIX)
