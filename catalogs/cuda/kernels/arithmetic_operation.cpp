// The arithmetic_operation kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/arithmetic_operation.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    AddSix<kernel::arithmetic_operation_add>(instances, "arithmetic_operation_add");
    AddSix<kernel::arithmetic_operation_subtract>(instances, "arithmetic_operation_subtract");
    AddSix<kernel::arithmetic_operation_subtract_absolute>(instances, "arithmetic_operation_subtract_absolute");
    AddSix<kernel::arithmetic_operation_multiply>(instances, "arithmetic_operation_multiply");
    AddSix<kernel::arithmetic_operation_divide>(instances, "arithmetic_operation_divide");
    AddSix<kernel::arithmetic_operation_max>(instances, "arithmetic_operation_max");
    AddSix<kernel::arithmetic_operation_min>(instances, "arithmetic_operation_min");
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
