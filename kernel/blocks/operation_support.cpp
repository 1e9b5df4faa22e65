#include "kernel/blocks/operation_support.h"

#include <vector>

#include "kernel/blocks/kernel_block.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"

namespace Qev {

pin_info KernelPin(const char* id, const char* name, const char* description, const char* classID)
{
    pin_info info(id);
    info.name(name).description(description).type_catalog_id(kKernelCatalogID).type_class_id(classID);
    return info;
}

pin_info ComboPin(const char* id, const char* name, const char* description, const std::vector<std::string>& items)
{
    pin_info info(id);
    info.name(name).description(description).combo(items, true, true);
    return info;
}

IInt* ComboDatatype(IParameterPinSignature* parameter, int count)
{
    SetOperationDomain(parameter, count);
    return interface_cast<IInt>(parameter->GetDatatype());
}

pin_info OperationParameter(const char* id, const char* name, const char* description,
                            std::span<const operation_item> items)
{
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const operation_item& item : items)
        texts.emplace_back(item.text);
    return ComboPin(id, name, description, texts);
}

void SetOperationDomain(IParameterPinSignature* parameter, int count)
{
    interface_cast<IIntDomain>(parameter->GetDomain())
        ->SetBounds(0, DOMAIN_BOUND_INCLUSIVE, count - 1, DOMAIN_BOUND_INCLUSIVE);
}

void RequireComboItems(IBlockLayout* layout, const char* parameterID, int count)
{
    auto* operations = dynamic_cast<IBlockLayoutOperations*>(layout);
    if (!operations)
        throw CLogicExceptionImpl();
    auto* combo = interface_cast<IComboDatatypeLayout>(operations->GetParameterLayout(parameterID));
    if (combo->GetItemCount() != count)
        throw CLogicExceptionImpl();
}

void RequireInterface(IInputPinSignature* input, const char* interfaceID)
{
    if (!input->GetRequiredInterfaces()->Find(kKernelCatalogID, interfaceID))
        throw CCollectionExceptionImpl(interfaceID);
}

}  // namespace Qev
