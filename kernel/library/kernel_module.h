#pragma once
// The kernel library's own state: its start-up (module record, string table,
// XML parser) and the creation of kernels, shared by the library's exports and
// the programs that link the kernel's code directly.
#include <string>

#include "qev/IKernel.h"

namespace Qev {

inline constexpr const char* KERNEL_VERSION = "5.5.0";
inline constexpr const char* KERNEL_REVISION = "0";

// The kernel's one string table: the texts of every part of the kernel, English only.
const char* LookUpKernelString(unsigned id, std::uint16_t language);

// What the start-up achieved: the XML parser is usable, or the reason it is not.
struct KernelModuleStart {
    bool xmlReady = false;
    std::string xmlError;
};
const KernelModuleStart& GetKernelModuleStart();

// A new kernel with reference count 0. Fails with a logic exception when the
// XML parser could not be started, before anything is built.
IKernel* CreateKernel(const char* kernelFolder, bool flag, const KernelModuleStart& start = GetKernelModuleStart());

}  // namespace Qev
