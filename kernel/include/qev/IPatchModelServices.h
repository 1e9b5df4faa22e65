#pragma once
// What the block base and the patch model ask of the kernel services beyond the
// operations of qev/IKernelServices.h. The kernel services object implements
// both interfaces; PatchModelServices reaches this one from the other.
#include <cstdint>

#include "qev/IBlock.h"
#include "qev/IDatatype.h"
#include "qev/IEventDispatcher.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IKernelServices.h"
#include "qev/ILogger.h"
#include "qev/IObjectClass.h"
#include "qev/IProfiler.h"

namespace Qev {

class IBlockSchedulingInfo;
class IPatchStorage;
class IPatchStorageClass;

class QEV_EXPORT IPatchModelServices {
public:
    // May be null.
    virtual ILogger* GetLogger() = 0;
    // May be null.
    virtual IEventDispatcher* GetEventDispatcher() = 0;
    // The datatype class, or null when unknown.
    virtual IDatatypeClass* GetDatatypeClass(const char* catalogID, const char* classID) = 0;
    virtual IDatatypeLayout* CreateDatatypeLayout(const char* catalogID, const char* classID) = 0;
    virtual IBlockSchedulingInfo* CreateBlockSchedulingInfo(IBlock* block) = 0;
    // The block's label in the patch that holds it, or null.
    virtual const char* GetBlockLabel(IBlock* block) = 0;
    // The id of the catalog that holds the class ("" for none).
    virtual const char* GetClassCatalogID(const IObjectClass* objectClass) = 0;
    // Whether a chain of converters leads from the source class to the target class.
    virtual bool CanConvert(const char* sourceCatalogID, const char* sourceClassID, const char* targetCatalogID,
                            const char* targetClassID) = 0;

    // May be null.
    virtual IPatchModelProfiler* GetProfiler() = 0;
    // Patch storages: empty ids name the kernel's default storage class.
    virtual IPatchStorage* CreatePatchStorage(const char* catalogID, const char* classID) = 0;
    virtual IPatchStorageClass* GetPatchStorageClass(const char* catalogID, const char* classID) = 0;
    virtual IPatchStorageClass* GetDefaultPatchStorageClass() = 0;
    // The first storage of any catalog that can load the input, or null.
    virtual IPatchStorage* FindPatchStorageForFile(const char* pathname) = 0;
    virtual IPatchStorage* FindPatchStorageForText(const char* text) = 0;
    virtual IPatchStorage* FindPatchStorageForBinary(const void* buffer, std::int32_t size) = 0;
    // Every datatype class of every catalog, catalogs in load order and classes
    // in registration order.
    virtual std::int32_t GetDatatypeClassCount() = 0;
    virtual IDatatypeClass* GetDatatypeClassAt(std::int32_t index) = 0;
    // The class that a stored block of (catalog id, class id) is made of when
    // its stored signature holds the pin: an old id that two classes were
    // stored under, told apart by a pin of one of them. True with that
    // class's ids (texts of the kernel's, valid while it lives), false when
    // the pin tells nothing and the stored ids stand.
    virtual bool FindStoredBlockClass(const char* catalogID, const char* classID, const char* pinID,
                                      const char** newCatalogID, const char** newClassID)
    {
        static_cast<void>(catalogID), static_cast<void>(classID), static_cast<void>(pinID);
        static_cast<void>(newCatalogID), static_cast<void>(newClassID);
        return false;
    }
    // Whether some pin of a stored block of (catalog id, class id) may tell
    // another class (FindStoredBlockClass); false spares a reader asking pin
    // by pin. True when the services cannot say.
    virtual bool HasStoredBlockForms(const char* catalogID, const char* classID)
    {
        static_cast<void>(catalogID), static_cast<void>(classID);
        return true;
    }

protected:
    ~IPatchModelServices() = default;
};

}  // namespace Qev
