// The device code of the draw rect kernels.
#include "catalogs/cuda/kernels/draw_rect.h"

#include "catalogs/cuda/kernels/device.cuh"

QEV_CUDA_DRAW_RECT_KERNELS(QEV_CUDA_DEVICE_SIX)
