#pragma once
// Within the library: the launchers' definition, and the kernel instances
// of one family, made known to the CUDA runtime layer
// when the library is loaded (one table entry each, under the kernel's name
// and its instance) and withdrawn when it is unloaded.
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "catalogs/cuda/kernels/catalogue.h"
#include "catalogs/cuda/kernels/launch.h"

namespace [[gnu::visibility("default")]] cuda {

template <class K, class... P>
cudaError_t LauncherOf<K, std::tuple<P...>>::Run(const int* launchSettings, P... parameters)
{
    return Launch<K>(launchSettings, parameters...);
}

// The name under which an instance is known: "threshold_op_GT<3, unsigned char>".
template <class T>
const char* ElementName()
{
    return std::is_same_v<T, u8> ? "unsigned char" : "float";
}

struct Instance {
    const void* entry;
    std::string name;
    Qev::cuda_runtime::CpuKernel cpu;
    const void* launcher;  // kept, so that the library holds each launcher
};

// An instance, its launcher made in the library.
template <class K>
Instance InstanceOf(std::string name)
{
    return {EntryOf<K>(), std::move(name), &RunOnCpu<K>, reinterpret_cast<const void*>(&LauncherOf<K>::Run)};
}

// The six instances N in {1, 3, 4} x T in {unsigned char, float} of a kernel.
template <template <int, class> class K>
void AddSix(std::vector<Instance>& to, const char* name)
{
    const auto add = [&]<int N, class T>() {
        to.push_back(InstanceOf<K<N, T>>(std::string(name) + "<" + std::to_string(N) + ", " + ElementName<T>() + ">"));
    };
    add.template operator()<1, u8>();
    add.template operator()<3, u8>();
    add.template operator()<4, u8>();
    add.template operator()<1, float>();
    add.template operator()<3, float>();
    add.template operator()<4, float>();
}

#define QEV_CUDA_ADD_SIX(NAME) AddSix<kernel::NAME>(instances, #NAME);

// A family's registration, for the life of the library.
class FamilyRegistration {
public:
    explicit FamilyRegistration(std::vector<Instance> instances);
    ~FamilyRegistration();
    FamilyRegistration(const FamilyRegistration&) = delete;
    FamilyRegistration& operator=(const FamilyRegistration&) = delete;

private:
    std::vector<Instance> m_instances;
};

}  // namespace cuda
