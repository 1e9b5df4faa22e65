#include "kernel/blocks/kernel_block.h"

namespace Qev {

template class CBlockInterfaces<IKernelBlock>;
template class CPropertyContainerImpl<CBlockInterfaces<IKernelBlock>>;
template class CObjectImpl<CPropertyContainerImpl<CBlockInterfaces<IKernelBlock>>, IBlockClass>;
template class CSignedObjectImpl<CPropertyContainerImpl<CBlockInterfaces<IKernelBlock>>, IBlockClass>;
template class CBlockImplBase<IKernelBlock>;
template class CKernelBlockImplBase<IKernelBlock>;

}  // namespace Qev
