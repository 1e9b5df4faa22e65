#pragma once
// Class infos: what a catalog module declares about one of its classes (or one
// author, company, licence text or category) in one language. Texts are lent:
// owned by the info and valid until its Clear or its destruction.
#include <cstdint>

#include "qev/IObjectClassReference.h"
#include "qev/string_arrays.h"

namespace Qev {

class QEV_EXPORT IBaseObjectInfo : public tqc::I_ReferenceCountedClass {
public:
    virtual const char* GetID() const = 0;
    // Drops what the info holds beyond its id.
    virtual void Clear() = 0;

protected:
    ~IBaseObjectInfo() = default;
};

class QEV_EXPORT IObjectClassInfo : public IBaseObjectInfo {
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetDescription() const = 0;
    virtual const char* GetDetails() const = 0;
    virtual const char* GetNotes() const = 0;
    // Bitmap resource id in the module; 0 for none.
    virtual std::int32_t GetBitmap() const = 0;

protected:
    ~IObjectClassInfo() = default;
};

class QEV_EXPORT ISignedObjectClassInfo : public IObjectClassInfo {
public:
    virtual const STRING_ARRAY* GetAuthors() const = 0;
    virtual const char* GetCompany() const = 0;
    virtual const char* GetLicence() const = 0;
    // (category catalog id, category class id, item id) triples, or null.
    virtual const STRING_TRIPLE_ARRAY* GetCategories() const = 0;

protected:
    ~ISignedObjectClassInfo() = default;
};

class QEV_EXPORT ILibraryObjectClassInfo : public ISignedObjectClassInfo {
public:
    // Dotted path in the catalog tree, such as "Math.Matrix.Operations".
    virtual const char* GetLibrary() const = 0;

protected:
    ~ILibraryObjectClassInfo() = default;
};

class QEV_EXPORT IDatatypeClassInfo : public ISignedObjectClassInfo {
public:
    virtual bool HasInitInfo() const = 0;
    virtual IObjectClassReferenceCollection* GetInterfaces() = 0;

protected:
    ~IDatatypeClassInfo() = default;
};

class QEV_EXPORT IDatatypeConverterClassInfo : public ISignedObjectClassInfo {
public:
    virtual const char* GetSourceCatalogID() const = 0;
    virtual const char* GetSourceClassID() const = 0;
    virtual const char* GetDestCatalogID() const = 0;
    virtual const char* GetDestClassID() const = 0;
    virtual std::int32_t GetPrecisionDelta() const = 0;

protected:
    ~IDatatypeConverterClassInfo() = default;
};

class QEV_EXPORT IPatchStorageClassInfo : public ISignedObjectClassInfo {
public:
    virtual bool IsTextFormat() const = 0;
    virtual bool CanLoad() const = 0;
    virtual bool CanSave() const = 0;
    virtual const char* GetFileExtensions() const = 0;

protected:
    ~IPatchStorageClassInfo() = default;
};

class QEV_EXPORT ICategoryClassInfo : public IObjectClassInfo {
public:
    // A new array of (item id, name, description) triples; give it back with FreeItems.
    virtual STRING_TRIPLE_ARRAY* GetItems() const = 0;
    virtual void FreeItems(STRING_TRIPLE_ARRAY** items) const = 0;

protected:
    ~ICategoryClassInfo() = default;
};

class QEV_EXPORT IDeviceEnumeratorInfo : public IBaseObjectInfo {
public:
    // Recorded by the kernel as the "Shared" attribute of the device class.
    virtual bool GetFlag() const = 0;

protected:
    ~IDeviceEnumeratorInfo() = default;
};

}  // namespace Qev
