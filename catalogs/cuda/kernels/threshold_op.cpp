// The threshold_op kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/threshold_op.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    AddSix<kernel::threshold_op_GT>(instances, "threshold_op_GT");
    AddSix<kernel::threshold_op_LT>(instances, "threshold_op_LT");
    AddSix<kernel::threshold_op_LTGT>(instances, "threshold_op_LTGT");
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
