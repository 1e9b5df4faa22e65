#include "catalogs/imaging/reference_walk/walk_declarations.h"

#include "kernel/objects/datatype_helpers.h"
#include "qev/IBlockOperations.h"
#include "qev/ICatalog.h"
#include "qev/IPatchModelServices.h"

namespace Qev::walk {

std::vector<ImageClass> AcceptedImageClasses(IKernelServices* services, IInputPinSignature* input)
{
    std::vector<ImageClass> accepted;
    IObjectClass* type = input->GetDatatypeClass();
    if (!type)
        return accepted;
    auto* model = dynamic_cast<IPatchModelServices*>(services);
    const char* catalog = model ? model->GetClassCatalogID(type) : nullptr;
    if (const ImageClass* named = FindImageClass(catalog ? catalog : "", type->GetID())) {
        accepted.push_back(*named);
        return accepted;
    }
    if (std::string(type->GetID()) != "generic_datatype")
        return accepted;
    const IObjectClassReferenceCollection* required = input->GetRequiredInterfaces();
    if (!required || required->GetCount() == 0)
        return accepted;
    datatype_interface_set interfaces;
    for (std::int32_t i = 0; i < required->GetCount(); ++i)
        interfaces.emplace(required->GetAt(i)->GetCatalogID(), required->GetAt(i)->GetClassID());
    for (const auto& found : FindDatatypeClassesImplementing(services, interfaces)) {
        const ICatalog* catalogClass = found.get()->GetCatalog();
        if (const ImageClass* image = FindImageClass(catalogClass ? catalogClass->GetID() : "", found.get()->GetID()))
            accepted.push_back(*image);
    }
    return accepted;
}

std::vector<ImageInput> ImageInputs(IKernelServices* services, IBlock* block)
{
    std::vector<ImageInput> inputs;
    auto& signature =
        dynamic_cast<IBlockSignatureOperations&>(*dynamic_cast<IBlockOperations&>(*block).GetSignature());
    IPinSignatureCollection<IInputPinSignature>* all = signature.GetInputs();
    for (std::int32_t i = 0; all && i < all->GetCount(); ++i) {
        IInputPinSignature* input = all->GetAt(i);
        std::vector<ImageClass> classes = AcceptedImageClasses(services, input);
        if (!classes.empty())
            inputs.push_back({input->GetID(), std::move(classes)});
    }
    return inputs;
}

}  // namespace Qev::walk
