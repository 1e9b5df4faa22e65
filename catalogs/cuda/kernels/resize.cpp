// The linear resize kernels, registered when the library is loaded, and
// their launcher.
#include "catalogs/cuda/kernels/resize.h"

#include "catalogs/cuda/kernels/registration.h"

namespace cuda {

template <int N, class T>
cudaError_t resize_linear(const int* launchSettings, T* dst, int dstPitch, int dstWidth, int dstHeight, const T* src,
                          int srcPitch, int srcWidth, int srcHeight)
{
    const float xRatio = static_cast<float>(srcWidth) / static_cast<float>(dstWidth);
    const float yRatio = static_cast<float>(srcHeight) / static_cast<float>(dstHeight);
    return Launch<kernel::resize_linear<N, T>>(launchSettings, dst, dstPitch, dstWidth, dstHeight, src, srcPitch,
                                               srcWidth, srcHeight, xRatio, yRatio);
}

template cudaError_t resize_linear<1, u8>(const int*, u8*, int, int, int, const u8*, int, int, int);
template cudaError_t resize_linear<3, u8>(const int*, u8*, int, int, int, const u8*, int, int, int);
template cudaError_t resize_linear<4, u8>(const int*, u8*, int, int, int, const u8*, int, int, int);
template cudaError_t resize_linear<1, float>(const int*, float*, int, int, int, const float*, int, int, int);
template cudaError_t resize_linear<3, float>(const int*, float*, int, int, int, const float*, int, int, int);
template cudaError_t resize_linear<4, float>(const int*, float*, int, int, int, const float*, int, int, int);

namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    QEV_CUDA_RESIZE_KERNELS(QEV_CUDA_ADD_SIX)
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
