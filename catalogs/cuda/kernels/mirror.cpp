// The mirror kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/mirror.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    QEV_CUDA_MIRROR_KERNELS(QEV_CUDA_ADD_SIX)
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
