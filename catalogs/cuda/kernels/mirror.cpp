// The mirror kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/mirror.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    AddSix<kernel::mirror_horizontal_axis>(instances, "mirror_horizontal_axis");
    AddSix<kernel::mirror_vertical_axis>(instances, "mirror_vertical_axis");
    AddSix<kernel::mirror_both_axis>(instances, "mirror_both_axis");
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
