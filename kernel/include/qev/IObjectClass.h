#pragma once
// Class objects: what a catalog offers, described at run time.
#include "qev/ICollection.h"
#include "qev/types.h"

namespace Qev {

class ICatalog;
class ICategoryItemReference;
class IObjectClassReferenceCollection;

class QEV_EXPORT IObjectClass : public tqc::I_ReferenceCountedClass {
public:
    virtual const char* GetID() const = 0;
    virtual const char* GetName() const = 0;
    virtual const char* GetDescription() const = 0;
    virtual HBITMAP GetBitmap() const = 0;
    virtual ICatalog* GetCatalog() const = 0;
    virtual const char* GetDetails() const = 0;
    virtual const char* GetNotes() const = 0;

protected:
    ~IObjectClass() = default;
};

class QEV_EXPORT ISignedObjectClass : public IObjectClass {
public:
    virtual IObjectClassCollection<IObjectClass>* GetAuthors() = 0;
    virtual IObjectClass* GetCompany() = 0;
    virtual IObjectClass* GetLicence() = 0;
    virtual ICollection<ICategoryItemReference>* GetCategories() = 0;

protected:
    ~ISignedObjectClass() = default;
};

class QEV_EXPORT IDatatypeClass : public ISignedObjectClass {
public:
    virtual IObjectClassReferenceCollection* GetInterfaces() = 0;
    virtual const IObjectClassReferenceCollection* GetInterfaces() const = 0;

protected:
    ~IDatatypeClass() = default;
};

class QEV_EXPORT IDatatypeDomainClass : public ISignedObjectClass {
protected:
    ~IDatatypeDomainClass() = default;
};

class QEV_EXPORT IDatatypeLayoutClass : public ISignedObjectClass {
protected:
    ~IDatatypeLayoutClass() = default;
};

// The class of a block kind. Besides the class texts it keeps the names and
// descriptions of the block's pins by pin id, for block signatures whose pin
// texts belong to the class. A pin-text getter answers null for an id without
// entry.
class QEV_EXPORT IBlockClass : public ISignedObjectClass {
public:
    virtual void SetName(const char* text) = 0;
    virtual void SetDescription(const char* text) = 0;
    virtual void SetDetails(const char* text) = 0;
    virtual void SetNotes(const char* text) = 0;
    // Stores a copy of the bitmap (the caller keeps its own) and returns the copy.
    virtual HBITMAP SetBitmap(HBITMAP bitmap) = 0;

    virtual void SetInputName(const char* pinID, const char* text) = 0;
    virtual const char* GetInputName(const char* pinID) const = 0;
    virtual void SetInputDescription(const char* pinID, const char* text) = 0;
    virtual const char* GetInputDescription(const char* pinID) const = 0;
    virtual void SetOutputName(const char* pinID, const char* text) = 0;
    virtual const char* GetOutputName(const char* pinID) const = 0;
    virtual void SetOutputDescription(const char* pinID, const char* text) = 0;
    virtual const char* GetOutputDescription(const char* pinID) const = 0;
    virtual void SetParameterName(const char* pinID, const char* text) = 0;
    virtual const char* GetParameterName(const char* pinID) const = 0;
    virtual void SetParameterDescription(const char* pinID, const char* text) = 0;
    virtual const char* GetParameterDescription(const char* pinID) const = 0;

protected:
    ~IBlockClass() = default;
};

// A node of the tree into which a catalog sorts its classes. The collections are
// lent, without a reference.
class QEV_EXPORT ILibrary : public tqc::I_ReferenceCountedClass {
public:
    // The id, or null for the root library (empty id).
    virtual const char* GetID() const = 0;
    virtual ILibrary* GetParent() const = 0;
    virtual ICollection<ILibrary>* GetLibraries() const = 0;
    virtual IObjectClassCollection<IBlockClass>* GetBlockClasses() const = 0;
    virtual IObjectClassCollection<ISignedObjectClass>* GetClasses() const = 0;

protected:
    ~ILibrary() = default;
};

}  // namespace Qev
