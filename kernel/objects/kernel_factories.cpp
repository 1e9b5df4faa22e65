#include "kernel/objects/kernel_factories.h"

namespace Qev {

const char* OutOfMemoryText(kernel_object_kind kind)
{
    switch (kind) {
    case kernel_object_kind::block:
        return "Failed to istantiate a block.\n";
    case kernel_object_kind::datatype:
        return "Failed to istantiate a datatype.\n";
    case kernel_object_kind::datatype_init_info:
        return "Failed to istantiate datatype init info.\n";
    case kernel_object_kind::datatype_domain:
        return "Failed to istantiate a datatype domain.\n";
    case kernel_object_kind::datatype_layout:
        return "Failed to istantiate a datatype layout.\n";
    case kernel_object_kind::datatype_converter:
        return "Failed to istantiate a datatype converter.\n";
    case kernel_object_kind::clock:
        return "Failed to istantiate a clock.\n";
    }
    return "Out of memory.\n";
}

}  // namespace Qev
