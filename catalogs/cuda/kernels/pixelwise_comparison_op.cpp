// The pixelwise_comparison_op kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/pixelwise_comparison_op.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    AddSix<kernel::pixelwise_comparison_op_greater_than>(instances, "pixelwise_comparison_op_greater_than");
    AddSix<kernel::pixelwise_comparison_op_greater_than_or_equal_to>(instances, "pixelwise_comparison_op_greater_than_or_equal_to");
    AddSix<kernel::pixelwise_comparison_op_equal_to>(instances, "pixelwise_comparison_op_equal_to");
    AddSix<kernel::pixelwise_comparison_op_different_from>(instances, "pixelwise_comparison_op_different_from");
    AddSix<kernel::pixelwise_comparison_op_less_than>(instances, "pixelwise_comparison_op_less_than");
    AddSix<kernel::pixelwise_comparison_op_less_than_or_equal_to>(instances, "pixelwise_comparison_op_less_than_or_equal_to");
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
