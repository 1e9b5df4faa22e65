#pragma once
// The converter classes of the kernel catalog: which kernel datatype converts
// into which, and how much precision the conversion loses.
#include <cstdint>
#include <span>

#include "kernel/objects/class_kinds_impl.h"

namespace Qev {

struct kernel_converter_class {
    const char* classID;
    const char* sourceClassID;  // empty: any datatype
    const char* destClassID;
    std::int32_t precisionDelta;
};

// All in the catalog "kernel".
std::span<const kernel_converter_class> KernelConverterClasses();

// The class object of a row, with its display texts.
CDatatypeConverterClassImpl* MakeKernelConverterClass(ICatalog* catalog, const kernel_converter_class& row,
                                                      const char* name, const char* description);

}  // namespace Qev
