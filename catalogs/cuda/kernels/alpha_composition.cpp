// The alpha_composition kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/alpha_composition.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    QEV_CUDA_ALPHA_COMPOSITION_KERNELS(QEV_CUDA_ADD_SIX)
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
