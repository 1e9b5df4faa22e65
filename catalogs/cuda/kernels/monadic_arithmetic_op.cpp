// The monadic_arithmetic_op kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/monadic_arithmetic_op.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    AddSix<kernel::monadic_arithmetic_op_sqrt>(instances, "monadic_arithmetic_op_sqrt");
    AddSix<kernel::monadic_arithmetic_op_sqr>(instances, "monadic_arithmetic_op_sqr");
    AddSix<kernel::monadic_arithmetic_op_abs>(instances, "monadic_arithmetic_op_abs");
    AddSix<kernel::monadic_arithmetic_op_exp>(instances, "monadic_arithmetic_op_exp");
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
