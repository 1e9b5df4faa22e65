// Registers a catalog module in a kernel folder through the kernel's own module
// registration: the module's description cache and the folder's catalogs.qevl
// are written. Used by the build for its catalog modules.
//
//   qev_register_module <kernel folder> <module path>
#include <cstdio>
#include <filesystem>

#include "kernel/library/kernel_module.h"
#include "qev/IException.h"

namespace {

int Register(const char* kernelFolder, const char* modulePath)
{
    Qev::IKernel* kernel = Qev::CreateKernel(kernelFolder, false);
    kernel->AddRef();
    int status = 0;
    try {
        kernel->Initialize(nullptr, Qev::KERNEL_INIT_KEEP_DEVICE_MAP | Qev::KERNEL_INIT_NO_REMOTE_SERVER);
        const std::string path = std::filesystem::absolute(modulePath).lexically_normal().string();
        if (Qev::IError* error = kernel->RegisterModule(path.c_str())) {
            std::fprintf(stderr, "Cannot register %s:\n%s", path.c_str(), error->GetDescription());
            error->Release();
            status = 1;
        }
    } catch (const Qev::IException& e) {
        std::fprintf(stderr, "Cannot register %s: %s", modulePath, e.GetDescription());
        status = 1;
    }
    kernel->Deinitialize();
    kernel->Release();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <kernel folder> <module path>\n", argv[0]);
        return 2;
    }
    try {
        return Register(argv[1], argv[2]);
    } catch (const Qev::IException& e) {
        std::fprintf(stderr, "%s", e.GetDescription());
        return 1;
    }
}
