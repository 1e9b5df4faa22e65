#include "kernel/core/generic_datatypes.h"

#include <cstring>

namespace Qev {

namespace {

bool SameID(const char* id, const char* expected) { return id && std::strcmp(id, expected) == 0; }

}  // namespace

bool IsKernelGenericDatatypeClass(const IDatatypeClass* datatypeClass)
{
    if (!datatypeClass || !SameID(datatypeClass->GetID(), "generic_datatype"))
        return false;
    const ICatalog* catalog = datatypeClass->GetCatalog();
    return catalog && SameID(catalog->GetID(), "kernel");
}

bool IsCatalogGenericDatatypeClass(const IDatatypeClass* datatypeClass)
{
    if (!datatypeClass)
        return false;
    ICatalog* catalog = datatypeClass->GetCatalog();
    return catalog && catalog->IsGenericDatatype(const_cast<IDatatypeClass*>(datatypeClass));
}

bool IsGenericDatatypeClass(const IDatatypeClass* datatypeClass)
{
    return IsKernelGenericDatatypeClass(datatypeClass) || IsCatalogGenericDatatypeClass(datatypeClass);
}

}  // namespace Qev
