// The scalar_arithmetic_op kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/scalar_arithmetic_op.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    AddSix<kernel::scalar_arithmetic_op_add>(instances, "scalar_arithmetic_op_add");
    AddSix<kernel::scalar_arithmetic_op_subtract>(instances, "scalar_arithmetic_op_subtract");
    AddSix<kernel::scalar_arithmetic_op_subtract_inverse>(instances, "scalar_arithmetic_op_subtract_inverse");
    AddSix<kernel::scalar_arithmetic_op_multiply>(instances, "scalar_arithmetic_op_multiply");
    AddSix<kernel::scalar_arithmetic_op_divide>(instances, "scalar_arithmetic_op_divide");
    AddSix<kernel::scalar_arithmetic_op_divide_inverse>(instances, "scalar_arithmetic_op_divide_inverse");
    AddSix<kernel::scalar_arithmetic_op_max>(instances, "scalar_arithmetic_op_max");
    AddSix<kernel::scalar_arithmetic_op_min>(instances, "scalar_arithmetic_op_min");
    AddSix<kernel::scalar_arithmetic_op_set>(instances, "scalar_arithmetic_op_set");
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
