// The device code of the pixelwise comparison op kernels.
#include "catalogs/cuda/kernels/pixelwise_comparison_op.h"

#include "catalogs/cuda/kernels/device.cuh"

QEV_CUDA_PIXELWISE_COMPARISON_OP_KERNELS(QEV_CUDA_DEVICE_SIX)
