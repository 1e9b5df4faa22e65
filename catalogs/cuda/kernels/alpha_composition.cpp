// The alpha_composition kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/alpha_composition.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    AddSix<kernel::alpha_composition_compose>(instances, "alpha_composition_compose");
    AddSix<kernel::alpha_composition_compose_with_mask>(instances, "alpha_composition_compose_with_mask");
    AddSix<kernel::alpha_composition_compose_with_image_mask>(instances, "alpha_composition_compose_with_image_mask");
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
