#pragma once
// Catalogs: the kernel's record of one group of classes (the kernel's own, or
// those of the catalog modules that declare one catalog id). A catalog is a
// class object whose id is the catalog id and a property container; it keeps
// its classes by kind, files its block and subpatch classes into a library
// tree and makes instances of its classes.
#include <cstdint>

#include "qev/IBlock.h"
#include "qev/IClassKinds.h"
#include "qev/IClock.h"
#include "qev/IDatatype.h"
#include "qev/IDevice.h"
#include "qev/IObjectClass.h"
#include "qev/IPatchStorage.h"
#include "qev/IPropertyContainer.h"

namespace Qev {

class QEV_EXPORT ICatalog : public IObjectClass, public IPropertyContainer {
public:
    virtual bool IsKernelCatalog() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;

    // The class collections, lent without a reference for the catalog's life.
    virtual IObjectClassCollection<IBlockClass>* GetBlockClasses() = 0;
    virtual IObjectClassCollection<ISignedObjectClass>* GetSubpatchClasses() = 0;
    virtual IObjectClassCollection<IDatatypeClass>* GetDatatypeClasses() = 0;
    virtual IObjectClassCollection<IDatatypeDomainClass>* GetDatatypeDomainClasses() = 0;
    virtual IObjectClassCollection<IDatatypeLayoutClass>* GetDatatypeLayoutClasses() = 0;
    virtual IObjectClassCollection<ISignedObjectClass>* GetDatatypeInterfaceClasses() = 0;
    virtual IObjectClassCollection<IDatatypeConverterClass>* GetDatatypeConverterClasses() = 0;
    virtual IObjectClassCollection<IDeviceClass>* GetDeviceClasses() = 0;
    virtual IObjectClassCollection<ISignedObjectClass>* GetClockClasses() = 0;
    virtual IObjectClassCollection<IObjectClass>* GetAuthorClasses() = 0;
    virtual IObjectClassCollection<IObjectClass>* GetCompanyClasses() = 0;
    virtual IObjectClassCollection<IObjectClass>* GetLicenceClasses() = 0;
    virtual IObjectClassCollection<ICategoryClass>* GetCategoryClasses() = 0;
    virtual IObjectClassCollection<IPatchStorageClass>* GetPatchStorageClasses() = 0;
    // The root of the library tree (no id, no parent).
    virtual ILibrary* GetLibrary() = 0;

    // Ends an object in the code of the module that made it; null does nothing.
    virtual void DestroyObject(IObject* object) = 0;

    // Creators: new objects without a reference. A disabled catalog refuses
    // (logic exception); an object that could not be made is a memory exception.
    virtual IBlock* CreateBlock(IBlockClass* blockClass) = 0;
    virtual IBlock* CreateSubpatch(ISignedObjectClass* subpatchClass) = 0;
    virtual IDatatype* CreateDatatype(IDatatypeClass* datatypeClass) = 0;
    virtual bool DatatypeHasInitInfo(IDatatypeClass* datatypeClass) = 0;
    virtual IDatatypeInitInfo* CreateDatatypeInitInfo(IDatatypeClass* datatypeClass) = 0;
    virtual IDatatypeDomain* CreateDatatypeDomain(IDatatypeDomainClass* domainClass) = 0;
    virtual IDatatypeLayout* CreateDatatypeLayout(IDatatypeLayoutClass* layoutClass) = 0;
    virtual IDatatypeConverter* CreateDatatypeConverter(IDatatypeConverterClass* converterClass) = 0;
    virtual IDevice* CreateDevice(IDeviceClass* deviceClass, const char* deviceID) = 0;
    virtual IDeviceEnumerator* CreateDeviceEnumerator(IDeviceClass* deviceClass) = 0;
    virtual IClock* CreateClock(ISignedObjectClass* clockClass) = 0;
    virtual IPatchStorage* CreatePatchStorage(IPatchStorageClass* storageClass) = 0;
    virtual bool IsGenericDatatype(IDatatypeClass* datatypeClass) = 0;

protected:
    ~ICatalog() = default;
};

// What a catalog module of the older kind exports instead of signatures: it
// makes the module's catalogs itself, and the catalogs make their instances.
class QEV_EXPORT ICatalogFactory {
public:
    // The factory lives as long as its module: nothing for the kernel to end.
    virtual void Destroy() = 0;
    virtual std::int32_t GetCatalogCount() = 0;
    virtual const char* GetCatalogID(std::int32_t index) = 0;
    // The index of a catalog id; a factory that has no such catalog throws.
    virtual std::int32_t GetCatalogIndex(const char* catalogID) = 0;
    // A new catalog without a reference, or null.
    virtual ICatalog* CreateCatalog(std::int32_t index, IKernelServices* services) = 0;

protected:
    ~ICatalogFactory() = default;
};

}  // namespace Qev
