#pragma once
// The block placeholder: stands in for a block whose class cannot be created
// (its catalog is missing, or no loaded catalog provides the class), so that
// the rest of the patch, the links to and from that block and its stored pins
// survive and the patch can be saved again.
//
// The placeholder declares no pins of its own: whatever signature and layout
// the patch loader installs with it (the stored inputs, outputs and parameters
// of the missing block) are accepted as they are. Which class it replaces is
// the patch storage's business. It can be edited (each parameter change posts
// an error and is accepted) but it never runs: Init and Execute post an error
// and fail.
//
// Create it as ("kernel", "block_placeholder") and hand the stored signature
// and layout to IBlock::InitInstance.
#include <string>

#include "kernel/blocks/kernel_block.h"

namespace Qev {

inline constexpr const char* kBlockPlaceholderClassID = "block_placeholder";

class CBlockPlaceHolderImpl final : public CKernelBlock {
public:
    CBlockPlaceHolderImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel) {}

    bool Execute() override;

protected:
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    bool OnInit() override;
};

}  // namespace Qev
