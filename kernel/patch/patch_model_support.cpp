#include "kernel/patch/patch_model_support.h"

#include <cstring>

#include "kernel/objects/remembered_cast.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/patch_messages.h"

namespace Qev {

IPatchModelServices& PatchModelServices(IKernelServices* services)
{
    if (!services)
        throw CLogicExceptionImpl("Null pointer to kernel services.\n");
    return *CheckCastResult(remembered_cast<IPatchModelServices>(services));
}

std::string MessageText(int stringID) { return LoadResourceString(stringID); }

CLogicExceptionImpl MessageException(int stringID) { return CLogicExceptionImpl("%s", MessageText(stringID).c_str()); }

std::string CatalogIDOf(IKernelServices* services, const IObjectClass* objectClass)
{
    if (!objectClass)
        return {};
    return TextOrEmpty(PatchModelServices(services).GetClassCatalogID(objectClass));
}

bool SameClass(IKernelServices* services, const IObjectClass* a, const IObjectClass* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return std::strcmp(TextOrEmpty(a->GetID()), TextOrEmpty(b->GetID())) == 0 &&
           CatalogIDOf(services, a) == CatalogIDOf(services, b);
}

bool IsGenericClass(IKernelServices* services, const IObjectClass* objectClass)
{
    return objectClass && std::strcmp(TextOrEmpty(objectClass->GetID()), "generic_datatype") == 0 &&
           CatalogIDOf(services, objectClass) == "kernel";
}

namespace {

// The default init info of a class that takes one (matrices, lists), or null.
IDatatypeInitInfo* DefaultInitInfo(IKernelServices* services, const IObjectClass* datatypeClass)
{
    try {
        return services->CreateDatatypeInitInfo(CatalogIDOf(services, datatypeClass).c_str(), datatypeClass->GetID());
    } catch (const IException&) {
        return nullptr;
    }
}

}  // namespace

IDatatype* NewDatatypeOfClass(IKernelServices* services, const IObjectClass* datatypeClass,
                              IDatatypeInitInfo* initInfo)
{
    if (!datatypeClass)
        throw MessageException(patch_messages::kDatatypeClassNotFound);
    IDatatype* datatype =
        services->CreateDatatype(CatalogIDOf(services, datatypeClass).c_str(), datatypeClass->GetID());
    if (!datatype)
        throw MessageException(patch_messages::kDatatypeClassNotFound);
    try {
        try {
            datatype->Init(initInfo);
        } catch (const IException&) {
            // A class that cannot start without an init info (matrices, lists)
            // starts from its default one when none is given.
            const counted<IDatatypeInitInfo> defaults(initInfo ? nullptr : DefaultInitInfo(services, datatypeClass));
            if (!defaults)
                throw;
            datatype->Init(defaults.get());
        }
    } catch (...) {
        datatype->Destroy();
        throw;
    }
    return datatype;
}

void CopyTimesAndReliability(IDatatype* destination, const IDatatype* source)
{
    destination->SetCreationTime(source->GetCreationTime());
    destination->SetPresentationTime(source->GetPresentationTime());
    destination->SetMediaTime(source->GetMediaTime());
    destination->SetDuration(source->GetDuration());
    destination->SetMediaDuration(source->GetMediaDuration());
    destination->SetReliability(source->GetReliability());
}

}  // namespace Qev
