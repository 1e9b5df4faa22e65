#pragma once
// The base of the GPGPU module's blocks that need the catalog's OpenGL codes
// (CGPGPUObjectImpl): the catalog block with its helpers, the codes read from the
// catalog of the block's class when the block is made. It adds no hook.
#include "catalogs/gpgpu/gpgpu_object.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CGPGPUBlockImpl : public CCatalogBlock, public CGPGPUObjectImpl {
public:
    explicit CGPGPUBlockImpl(const OBJECT_CREATIONCTX* context);
};

}  // namespace Qev
