// The texts a fatal signal's report names a block by (kernel/core/block_in_hand.h).
#include "kernel/core/block_in_hand.h"

#include <exception>

#include "kernel/objects/remembered_cast.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IBlock.h"
#include "qev/IBlockCalls.h"
#include "qev/IException.h"
#include "qev/IObjectClass.h"
#include "qev/IPatchModelServices.h"

namespace Qev {

BlockHand DescribeBlockHand(IKernelServices* services, IBlock* block, const IObjectClass* blockClass)
{
    BlockHand hand;
    try {
        if (block) {
            services = block->GetKernelServices();
            blockClass = block->GetClass();
            hand.label = TextOrEmpty(PatchModelServices(services).GetBlockLabel(block));
        }
        if (blockClass) {
            hand.catalogID = CatalogIDOf(services, blockClass);
            hand.classID = TextOrEmpty(blockClass->GetID());
            if (const auto* library = remembered_cast<const IThirdPartyLibraryClass>(blockClass))
                hand.library = TextOrEmpty(library->GetThirdPartyLibrary());
        }
    } catch (const std::exception&) {
        // What cannot be told stays empty.
    } catch (const IException&) {
    }
    return hand;
}

}  // namespace Qev
