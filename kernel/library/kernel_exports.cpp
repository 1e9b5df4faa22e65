// The exports of the kernel library, resolved by name by every host.
#include "common/base/export.h"
#include "kernel/library/kernel_module.h"
#include "kernel/objects/module.h"

extern "C" {

QEV_EXPORT Qev::IKernel* QevKernel_Create(const char* kernelFolder, bool flag)
{
    return Qev::CreateKernel(kernelFolder, flag);
}

QEV_EXPORT void QevKernel_Destroy(Qev::IKernel* kernel)
{
    if (kernel)
        kernel->Destroy();
}

QEV_EXPORT const char* QevKernel_GetVersion() { return Qev::KERNEL_VERSION; }

QEV_EXPORT const char* QevKernel_GetRevision() { return Qev::KERNEL_REVISION; }

QEV_EXPORT const char* QevKernel_GetDescription()
{
    return "Qevra Kernel\n"
           "------------\n"
           "The kernel of the Qevra dataflow environment.\n"
           "Made by the Qevra developers.";
}

QEV_EXPORT void QevKernel_SetLanguage(int languageID) { Qev::SetModuleLanguage(static_cast<Qev::LANGID>(languageID)); }

QEV_EXPORT unsigned short QevKernel_GetLanguage() { return Qev::GetModuleLanguage(); }
}
