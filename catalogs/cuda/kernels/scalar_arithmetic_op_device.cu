// The device code of the scalar arithmetic op kernels.
#include "catalogs/cuda/kernels/scalar_arithmetic_op.h"

#include "catalogs/cuda/kernels/device.cuh"

QEV_CUDA_SCALAR_ARITHMETIC_OP_KERNELS(QEV_CUDA_DEVICE_SIX)
