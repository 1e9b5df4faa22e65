#include "kernel/blocks/subpatch/subpatch_pin_block.h"

#include "kernel/patch/block_signature_impl.h"

namespace Qev {

CPatchImpl* PatchOf(IBlock* block)
{
    auto* operations = dynamic_cast<IBlockOperations*>(block);
    auto* signature = operations ? dynamic_cast<CBlockSignatureImpl*>(operations->GetSignature()) : nullptr;
    return signature ? dynamic_cast<CPatchImpl*>(signature->GetPatch()) : nullptr;
}

std::string ClassIDOf(const IObject* object)
{
    return object && object->GetClass() ? TextOrEmpty(object->GetClass()->GetID()) : "";
}

namespace subpatch_pins {

pin_info DesignTimeParameter(const char* id, const char* classID, const char* name, const char* description)
{
    pin_info info(id);
    info.name(name).description(description).type_catalog_id(kKernelCatalogID).type_class_id(classID).run_time(false);
    return info;
}

}  // namespace subpatch_pins

}  // namespace Qev
