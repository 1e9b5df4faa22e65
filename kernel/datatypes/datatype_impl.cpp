#include "kernel/datatypes/datatype_impl.h"

#include <cstring>

namespace Qev {

namespace {

const char* ClassID(const IObjectClass* objectClass)
{
    const char* id = objectClass ? objectClass->GetID() : nullptr;
    return id ? id : "";
}

// Catalogs are compared by id; a kernel also holds one catalog object per id, so
// classes of one catalog object always match.
bool SameCatalog(const IObjectClass* a, const IObjectClass* b)
{
    const ICatalog* catalogA = a ? a->GetCatalog() : nullptr;
    const ICatalog* catalogB = b ? b->GetCatalog() : nullptr;
    if (catalogA == catalogB)
        return true;
    const char* idA = GetObjectClassCatalogID(a);
    const char* idB = GetObjectClassCatalogID(b);
    return *idA && *idB && std::strcmp(idA, idB) == 0;
}

}  // namespace

void CheckDatatypesCompatible(const IDatatype* self, const IDatatype* other)
{
    if (!other)
        throw CLogicExceptionImpl("Null pointer to datatype.\n");
    const IObjectClass* mine = self->GetClass();
    const IObjectClass* theirs = other->GetClass();
    if (!SameCatalog(mine, theirs))
        throw CLogicExceptionImpl("Datatypes are not compatible as they belong to different catalogs.\n");
    if (std::strcmp(ClassID(mine), ClassID(theirs)) != 0)
        throw CLogicExceptionImpl("Datatypes are not compatible as they have different ClassIDs.\n");
}

IDatatype* CreateInitialisedDatatype(IKernelServices* services, const char* catalogID, const char* classID,
                                     IDatatypeInitInfo* initInfo)
{
    if (!services)
        throw CLogicExceptionImpl("Null pointer to kernel services.\n");
    IDatatype* datatype = services->CreateDatatype(catalogID, classID);
    if (!datatype)
        return nullptr;
    try {
        datatype->Init(initInfo);
    } catch (...) {
        datatype->Destroy();
        throw;
    }
    return datatype;
}

IDatatype* CloneDatatypeWithInitInfo(IKernelServices* services, IDatatype* source)
{
    const IObjectClass* sourceClass = source->GetClass();
    return CreateInitialisedDatatype(services, GetObjectClassCatalogID(sourceClass), ClassID(sourceClass),
                                     source->GetInitInfo());
}

}  // namespace Qev
