#pragma once
// The subpatch block: groups blocks into one. Each execution takes the new
// values of its inputs into the inner patch, arms the activation pin blocks,
// runs the inner patch once and hands the captured values to its outputs.
#include "kernel/blocks/subpatch/subpatch_block_base.h"

namespace Qev {

class CSubpatchBlockImpl : public CSubpatchBlockBaseImpl {
public:
    using CSubpatchBlockBaseImpl::CSubpatchBlockBaseImpl;

    bool Execute() override;
};

}  // namespace Qev
