#include "catalogs/cuda/kernels/registration.h"

#include <mutex>

namespace cuda {

namespace {

std::mutex& NamesLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& Names()
{
    static std::vector<std::string> names;
    return names;
}

}  // namespace

FamilyRegistration::FamilyRegistration(std::vector<Instance> instances) : m_instances(std::move(instances))
{
    const std::lock_guard lock(NamesLock());
    for (const Instance& instance : m_instances) {
        Qev::cuda_runtime::cudaRegisterKernel({instance.entry, instance.name.c_str(), instance.cpu});
        Names().push_back(instance.name);
    }
}

FamilyRegistration::~FamilyRegistration()
{
    for (const Instance& instance : m_instances)
        Qev::cuda_runtime::cudaUnregisterKernel(instance.entry);
}

std::vector<std::string> RegisteredKernelNames()
{
    const std::lock_guard lock(NamesLock());
    return Names();
}

}  // namespace cuda
