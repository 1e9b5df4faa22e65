// The device code of the monadic arithmetic op kernels.
#include "catalogs/cuda/kernels/monadic_arithmetic_op.h"

#include "catalogs/cuda/kernels/device.cuh"

QEV_CUDA_MONADIC_ARITHMETIC_OP_KERNELS(QEV_CUDA_DEVICE_SIX)
