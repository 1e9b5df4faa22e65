// The pixel-model conversion kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/pixel_model_converter.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    const auto add = [&]<int N>() {
        const std::string n = std::to_string(N);
        instances.push_back(InstanceOf<kernel::pixel_model_converter_convert<N, float, u8>>(
            "pixel_model_converter_convert<" + n + ", float, unsigned char>"));
        instances.push_back(InstanceOf<kernel::pixel_model_converter_convert<N, u8, float>>(
            "pixel_model_converter_convert<" + n + ", unsigned char, float>"));
    };
    add.template operator()<1>();
    add.template operator()<3>();
    add.template operator()<4>();
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
