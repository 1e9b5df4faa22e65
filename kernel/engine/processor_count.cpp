#include "kernel/engine/processor_count.h"

#include <unistd.h>

namespace tqc {

int GetProcessorCount()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace tqc
