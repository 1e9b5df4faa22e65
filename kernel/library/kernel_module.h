#pragma once
// The kernel library's own state: its start-up (module record, string table)
// and the creation of kernels, shared by the library's exports and the
// programs that link the kernel's code directly. The XML library is started
// by the XML part when a path first needs it (common/files/xml_part.h).

#include "qev/IKernel.h"

namespace Qev {

inline constexpr const char* KERNEL_VERSION = "5.5.0";
inline constexpr const char* KERNEL_REVISION = "0";

// The kernel's one string table: the texts of every part of the kernel, English only.
const char* LookUpKernelString(unsigned id, std::uint16_t language);

// A new kernel with reference count 0.
IKernel* CreateKernel(const char* kernelFolder, bool flag);

}  // namespace Qev
