// The device code of the threshold op kernels.
#include "catalogs/cuda/kernels/threshold_op.h"

#include "catalogs/cuda/kernels/device.cuh"

QEV_CUDA_THRESHOLD_OP_KERNELS(QEV_CUDA_DEVICE_SIX)
