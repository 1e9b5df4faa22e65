// The filtering kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/filtering.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    QEV_CUDA_FILTERING_KERNELS(QEV_CUDA_ADD_SIX)
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
