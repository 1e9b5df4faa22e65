#include "catalogs/gpgpu/gpgpu_block.h"

#include "qev/ICatalog.h"
#include "qev/IObjectClass.h"

namespace Qev {

CGPGPUBlockImpl::CGPGPUBlockImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ReadProperties(GetClass()->GetCatalog());
}

}  // namespace Qev
