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
#define QEV_ADD(NAME) AddTwo<kernel::NAME>(instances, #NAME)
    QEV_ADD(convert_bgr_to_bw);
    QEV_ADD(convert_bgra_to_bw);
    QEV_ADD(convert_rgba_to_bw);
    QEV_ADD(convert_rgb_to_bw);
    QEV_ADD(convert_bw_to_bgra);
    QEV_ADD(convert_bgr_to_bgra);
    QEV_ADD(convert_rgba_to_bgra);
    QEV_ADD(convert_rgb_to_bgra);
    QEV_ADD(convert_rgb_to_rgba);
    QEV_ADD(convert_bw_to_rgba);
    QEV_ADD(convert_bgra_to_rgba);
    QEV_ADD(convert_bgr_to_rgba);
    QEV_ADD(convert_bw_to_bgr);
    QEV_ADD(convert_bgra_to_bgr);
    QEV_ADD(convert_rgba_to_bgr);
    QEV_ADD(convert_rgb_to_bgr);
    QEV_ADD(convert_rgba_to_rgb);
    QEV_ADD(convert_bw_to_rgb);
    QEV_ADD(convert_bgra_to_rgb);
    QEV_ADD(convert_bgr_to_rgb);
#undef QEV_ADD
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
