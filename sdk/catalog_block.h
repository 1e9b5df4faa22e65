#pragma once
// The base of every block that a catalog module contributes. It is the block
// base of the kernel's own blocks (kernel/patch/block_impl_base.h), compiled
// into the module: the same life-cycle wrappers, traces, error guards, repeat
// filter, parameter registration and changes, commands, display hooks and
// property sets. A catalog block derives from CCatalogBlockImplBase, declares
// its pins in InitSignature and overrides the hooks it needs:
//
//   class CScaleBlock : public Qev::CCatalogBlockImplBase {
//   public:
//       explicit CScaleBlock(const Qev::OBJECT_CREATIONCTX* context)
//           : Qev::CCatalogBlockImplBase(context) {}
//   protected:
//       void InitSignature() override;
//       bool OnExecute() override;
//   };
//
// The life hooks are OnInit, OnCheck, OnStart, OnExecute, OnStop and OnDone.
#include "kernel/patch/block_impl_base.h"
#include "qev/IBlockOperations.h"
#include "sdk/typed_access.h"

namespace Qev {

using CCatalogBlockImplBase = CBlockImplBase<IBlockOperations>;

}  // namespace Qev
