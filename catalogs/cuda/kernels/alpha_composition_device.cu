// The device code of the alpha composition kernels.
#include "catalogs/cuda/kernels/alpha_composition.h"

#include "catalogs/cuda/kernels/device.cuh"

QEV_CUDA_ALPHA_COMPOSITION_KERNELS(QEV_CUDA_DEVICE_SIX)
