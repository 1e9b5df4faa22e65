// The device code of the pixel-model conversions.
#include "catalogs/cuda/kernels/pixel_model_converter.h"

#include "catalogs/cuda/kernels/device.cuh"

QEV_CUDA_DEVICE_ENTRY(cuda::kernel::pixel_model_converter_convert<1, float, cuda::u8>);
QEV_CUDA_DEVICE_ENTRY(cuda::kernel::pixel_model_converter_convert<3, float, cuda::u8>);
QEV_CUDA_DEVICE_ENTRY(cuda::kernel::pixel_model_converter_convert<4, float, cuda::u8>);
QEV_CUDA_DEVICE_ENTRY(cuda::kernel::pixel_model_converter_convert<1, cuda::u8, float>);
QEV_CUDA_DEVICE_ENTRY(cuda::kernel::pixel_model_converter_convert<3, cuda::u8, float>);
QEV_CUDA_DEVICE_ENTRY(cuda::kernel::pixel_model_converter_convert<4, cuda::u8, float>);
