// The filtering kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/filtering.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    AddSix<kernel::filtering_convolution>(instances, "filtering_convolution");
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
