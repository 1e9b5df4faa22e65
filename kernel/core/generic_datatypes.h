#pragma once
// Whether a datatype class is a generic datatype: a design-time placeholder for
// the datatype of a pin. The kernel catalog registers one ("kernel",
// "generic_datatype"); every other catalog is asked whether it counts a class of
// its own as generic. A null class is never generic.
#include "qev/ICatalog.h"

namespace Qev {

// The class ("kernel", "generic_datatype"), ids compared exactly.
bool IsKernelGenericDatatypeClass(const IDatatypeClass* datatypeClass);
// The class's own catalog reports it as generic.
bool IsCatalogGenericDatatypeClass(const IDatatypeClass* datatypeClass);
// The kernel test, else the catalog's answer.
bool IsGenericDatatypeClass(const IDatatypeClass* datatypeClass);

}  // namespace Qev
