// The draw_rect kernels, registered when the library is loaded.
#include "catalogs/cuda/kernels/draw_rect.h"
#include "catalogs/cuda/kernels/registration.h"

namespace cuda {
namespace {

std::vector<Instance> Instances()
{
    std::vector<Instance> instances;
    AddSix<kernel::draw_rect_fill_rect_int>(instances, "draw_rect_fill_rect_int");
    return instances;
}

const FamilyRegistration registration(Instances());

}  // namespace
}  // namespace cuda
