#pragma once
// Small helpers shared by the block base and the patch model.
#include <string>

#include "kernel/objects/exception_impl.h"
#include "qev/IKernelServices.h"
#include "qev/IPatchModelServices.h"

namespace Qev {

// The patch-model side of the kernel services; services without it throw the
// cast exception, null services the logic exception.
IPatchModelServices& PatchModelServices(IKernelServices* services);

// The kernel string-table text of a message number.
std::string MessageText(int stringID);

// A logic exception whose text is the kernel string-table text of the number.
CLogicExceptionImpl MessageException(int stringID);

// Null counts as the empty text.
inline const char* TextOrEmpty(const char* text) { return text ? text : ""; }
inline bool IsEmptyText(const char* text) { return !text || !*text; }

// The catalog id of a class ("" for a null class).
std::string CatalogIDOf(IKernelServices* services, const IObjectClass* objectClass);

// Same catalog id and same class id.
bool SameClass(IKernelServices* services, const IObjectClass* a, const IObjectClass* b);

// The class is ("kernel", "generic_datatype").
bool IsGenericClass(IKernelServices* services, const IObjectClass* objectClass);

// A new datatype of the class, initialised with the init info (reference count
// 0); a class that the services cannot make throws.
IDatatype* NewDatatypeOfClass(IKernelServices* services, const IObjectClass* datatypeClass,
                              IDatatypeInitInfo* initInfo);

// Copies the five times and the reliability.
void CopyTimesAndReliability(IDatatype* destination, const IDatatype* source);

}  // namespace Qev
