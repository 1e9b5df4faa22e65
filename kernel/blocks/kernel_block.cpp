#include "kernel/blocks/kernel_block.h"

namespace Qev {

QEV_BLOCK_BASE_INSTANCES(, IKernelBlock);
template class CKernelBlockImplBase<IKernelBlock>;

}  // namespace Qev
