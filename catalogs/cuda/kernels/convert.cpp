// The colour-model conversion kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/convert.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

template <template <class> class K>
void AddTwo(std::vector<Instance>& to, const char* name)
{
    to.push_back(InstanceOf<K<u8>>(std::string(name) + "<unsigned char>"));
    to.push_back(InstanceOf<K<float>>(std::string(name) + "<float>"));
}

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
#define QEV_ADD(NAME) AddTwo<kernel::NAME>(instances, #NAME);
    QEV_CUDA_CONVERT_KERNELS(QEV_ADD)
#undef QEV_ADD
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
