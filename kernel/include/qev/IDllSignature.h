#pragma once
// How a catalog module describes itself to the kernel: one signature per
// language, owned by the module. A signature is a property container (the
// catalog properties), carries the catalog's identity and fifteen collections of
// class infos, and creates instances of the module's classes by class id.
#include <cstdint>

#include "qev/IBlock.h"
#include "qev/IClassInfo.h"
#include "qev/IClock.h"
#include "qev/ICollection.h"
#include "qev/IDatatype.h"
#include "qev/IDevice.h"
#include "qev/IPatchStorage.h"
#include "qev/IPropertyContainer.h"

namespace Qev {

class QEV_EXPORT IDllSignature : public IPropertyContainer {
public:
    virtual void Destroy() = 0;
    virtual void ClearClassInfos() = 0;
    // The module catalog identifier, or null when no catalog info was ever set.
    virtual const char* GetCatalogID() const = 0;
    virtual LANGID GetLanguageID() const = 0;
    // Catalog name, catalog description and catalog bitmap id.
    virtual const char* GetText1() const = 0;
    virtual const char* GetText2() const = 0;
    virtual std::int32_t GetValue() const = 0;

    // The collections are lent, without a reference.
    virtual IObjectClassCollection<ILibraryObjectClassInfo>* GetBlockClassInfos() = 0;
    virtual IObjectClassCollection<ILibraryObjectClassInfo>* GetSubpatchClassInfos() = 0;
    virtual IObjectClassCollection<IDatatypeClassInfo>* GetDatatypeClassInfos() = 0;
    virtual IObjectClassCollection<ISignedObjectClassInfo>* GetDatatypeDomainClassInfos() = 0;
    virtual IObjectClassCollection<ISignedObjectClassInfo>* GetDatatypeLayoutClassInfos() = 0;
    virtual IObjectClassCollection<ISignedObjectClassInfo>* GetDatatypeInterfaceClassInfos() = 0;
    virtual IObjectClassCollection<IDatatypeConverterClassInfo>* GetDatatypeConverterClassInfos() = 0;
    virtual IObjectClassCollection<ISignedObjectClassInfo>* GetDeviceClassInfos() = 0;
    virtual IObjectClassCollection<IDeviceEnumeratorInfo>* GetDeviceEnumeratorInfos() = 0;
    virtual IObjectClassCollection<ISignedObjectClassInfo>* GetClockClassInfos() = 0;
    virtual IObjectClassCollection<IObjectClassInfo>* GetCompanyInfos() = 0;
    virtual IObjectClassCollection<IObjectClassInfo>* GetAuthorInfos() = 0;
    virtual IObjectClassCollection<IObjectClassInfo>* GetLicenceInfos() = 0;
    virtual IObjectClassCollection<ICategoryClassInfo>* GetCategoryClassInfos() = 0;
    virtual IObjectClassCollection<IPatchStorageClassInfo>* GetPatchStorageClassInfos() = 0;

    // New objects with the reference count their factory gave them; null for an
    // unknown class id or an object of another kind.
    virtual IBlock* CreateBlock(const char* classID, const OBJECT_CREATIONCTX* context) = 0;
    virtual IDatatype* CreateDatatype(const char* classID, const OBJECT_CREATIONCTX* context) = 0;
    virtual bool DatatypeHasInitInfo(const char* classID) = 0;
    virtual IDatatypeInitInfo* CreateDatatypeInitInfo(const char* classID, const OBJECT_CREATIONCTX* context) = 0;
    virtual IDatatypeDomain* CreateDatatypeDomain(const char* classID, const OBJECT_CREATIONCTX* context) = 0;
    virtual IDatatypeLayout* CreateDatatypeLayout(const char* classID, const OBJECT_CREATIONCTX* context) = 0;
    virtual IDatatypeConverter* CreateDatatypeConverter(const char* classID, const OBJECT_CREATIONCTX* context) = 0;
    virtual IDevice* CreateDevice(const char* classID, const OBJECT_CREATIONCTX* context) = 0;
    virtual IDeviceEnumerator* CreateDeviceEnumerator(const char* classID, const OBJECT_CREATIONCTX* context) = 0;
    virtual IClock* CreateClock(const char* classID, const OBJECT_CREATIONCTX* context) = 0;
    virtual ISubpatchBlock* CreateSubpatch(const char* classID, const OBJECT_CREATIONCTX* context) = 0;
    virtual IPatchStorage* CreatePatchStorage(const char* classID, const OBJECT_CREATIONCTX* context) = 0;

protected:
    ~IDllSignature() = default;
};

// The catalog module exports (each module defines them over its own signatures).
using QevUserDll_GetDllSignature_t = IDllSignature* (*)(std::int32_t language);
using QevUserDll_GetDllLanguageIDCount_t = std::int32_t (*)();
using QevUserDll_GetDllLanguageID_t = std::int32_t (*)(std::int32_t index);

}  // namespace Qev
