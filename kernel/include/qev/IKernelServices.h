#pragma once
// The kernel services: the one object through which every module finds classes
// and makes objects by (catalog id, class id). Every object a catalog makes
// gets it in its creation context, so that catalog modules reach the kernel
// through this interface alone.
//
// Lookups of a class that is not registered throw the catalog collection's
// not-found exception, naming the id; block and datatype ids pass the kernel's
// class-id redirects first. Creators hand out new objects without a reference.
//
// The operations after the first group have default answers (null, false, no
// window) for services that hold no catalogs, such as the stand-ins of tests;
// the kernel's own services answer them all.
#include <cstdint>

#include "common/base/win32.h"
#include "qev/IBlock.h"
#include "qev/IClassKinds.h"
#include "qev/IClock.h"
#include "qev/ICollection.h"
#include "qev/IDatatype.h"
#include "qev/IDevice.h"
#include "qev/IPropertyContainer.h"

namespace Qev {

class ICatalog;
class IProfiler;

class QEV_EXPORT IKernelServices : public tqc::I_ReferenceCountedClass, public IPropertyContainer {
public:
    // A new identifier from one process-wide counter that starts at 1.
    virtual INST_ID NewInstanceID() = 0;
    // Ends the object through the catalog that made it.
    virtual void DestroyObject(IObject* object) = 0;
    // Creators: new objects with reference count 0, or null.
    virtual IDatatype* CreateDatatype(const char* catalogID, const char* classID) = 0;
    virtual IDatatypeInitInfo* CreateDatatypeInitInfo(const char* catalogID, const char* classID) = 0;
    virtual IDatatypeDomain* CreateDatatypeDomain(const char* catalogID, const char* classID) = 0;
    virtual IBlock* CreateBlock(const char* catalogID, const char* classID) = 0;
    virtual IBlockSignature* CreateBlockSignature(IBlock* block) = 0;
    virtual IBlockLayout* CreateBlockLayout(IBlock* block) = 0;
    // The window the host gave the kernel's Initialize, null when it gave none.
    virtual HWND GetHostWindow() const { return nullptr; }

    // ---- Classes ----------------------------------------------------------------
    // The kernel's own catalog ("kernel"), lent.
    virtual ICatalog* GetKernelCatalog() const { return nullptr; }
    virtual IBlockClass* GetBlockClass(const char* catalogID, const char* classID) { return nullptr; }
    virtual ISignedObjectClass* GetSubpatchClass(const char* catalogID, const char* classID) { return nullptr; }
    virtual IBlock* CreateSubpatch(const char* catalogID, const char* classID) { return nullptr; }
    // Whether the datatype class makes init infos.
    virtual bool DatatypeHasInitInfo(const char* catalogID, const char* classID) { return false; }
    virtual IDatatypeDomainClass* GetDatatypeDomainClass(const char* catalogID, const char* classID)
    {
        return nullptr;
    }
    virtual IDatatypeLayoutClass* GetDatatypeLayoutClass(const char* catalogID, const char* classID)
    {
        return nullptr;
    }
    virtual ISignedObjectClass* GetDatatypeInterfaceClass(const char* catalogID, const char* classID)
    {
        return nullptr;
    }
    virtual ICategoryClass* GetCategoryClass(const char* catalogID, const char* classID) { return nullptr; }

    // ---- Datatype conversion ------------------------------------------------------
    // The four ids (source catalog, source class, destination catalog,
    // destination class) must not be null. A destination ("kernel", "trigger")
    // is always reachable and leaves the precision class as it was; otherwise
    // it becomes the precision class of the answer (2, 1 or 0) or 3 for none.
    // Whether a chain of converters does the conversion:
    virtual bool FindConverter(const char* sourceCatalogID, const char* sourceClassID, const char* destCatalogID,
                               const char* destClassID, int* precision)
    {
        return false;
    }
    bool FindConverter(const char* sourceCatalogID, const char* sourceClassID, const char* destCatalogID,
                       const char* destClassID)
    {
        return FindConverter(sourceCatalogID, sourceClassID, destCatalogID, destClassID, nullptr);
    }
    // Whether one converter does it:
    virtual bool FindDirectConverter(const char* sourceCatalogID, const char* sourceClassID,
                                     const char* destCatalogID, const char* destClassID, int* precision)
    {
        return false;
    }
    bool FindDirectConverter(const char* sourceCatalogID, const char* sourceClassID, const char* destCatalogID,
                             const char* destClassID)
    {
        return FindDirectConverter(sourceCatalogID, sourceClassID, destCatalogID, destClassID, nullptr);
    }
    virtual IDatatypeConverterClass* GetDatatypeConverterClass(const char* catalogID, const char* classID)
    {
        return nullptr;
    }
    virtual IDatatypeConverter* CreateDatatypeConverter(const char* catalogID, const char* classID)
    {
        return nullptr;
    }
    // The converter chain of the conversion: its converters in order, each told
    // its ends, in a new collection; null when they cannot be made. No
    // conversion at all throws the logic exception "Cannot create a datatype
    // converter.\n".
    virtual ICollection<IDatatypeConverter>* CreateConverterCollection(const char* sourceCatalogID,
                                                                      const char* sourceClassID,
                                                                      const char* destCatalogID,
                                                                      const char* destClassID)
    {
        return nullptr;
    }
    // One converter that does the whole conversion, told its ends; none throws
    // as CreateConverterCollection does.
    virtual IDatatypeConverter* CreateDirectConverter(const char* sourceCatalogID, const char* sourceClassID,
                                                      const char* destCatalogID, const char* destClassID)
    {
        return nullptr;
    }

    // ---- Devices and clocks -------------------------------------------------------
    virtual IDeviceClass* GetDeviceClass(const char* catalogID, const char* classID) { return nullptr; }
    // The device that the virtual device id stands for: the device map turns
    // it into a physical device of the class (unmapped: the class's first
    // device), and a class whose devices are shared gives one device object
    // per physical device. Ids must not be null.
    virtual IDevice* CreateDevice(const char* catalogID, const char* classID, const char* virtualDeviceID)
    {
        return nullptr;
    }
    virtual IDeviceEnumerator* CreateDeviceEnumerator(const char* catalogID, const char* deviceClassID)
    {
        return nullptr;
    }
    virtual ISignedObjectClass* GetClockClass(const char* catalogID, const char* classID) { return nullptr; }
    virtual IClock* CreateClock(const char* catalogID, const char* classID) { return nullptr; }

    // ---- The host -----------------------------------------------------------------
    // The window the host gave the kernel, or the kernel's own hidden window.
    virtual HWND GetMainWindow() const { return nullptr; }
    // The flag the host created the kernel with; the services give it no meaning.
    virtual bool GetCreationFlag() const { return false; }
    // The kernel's profiler, lent without a reference; null when the kernel has none.
    virtual IProfiler* GetKernelProfiler() const { return nullptr; }

protected:
    ~IKernelServices() = default;
};

}  // namespace Qev
