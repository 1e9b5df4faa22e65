#pragma once
// The class kinds that add data of their own to a signed class: composite
// datatypes, datatype converters, devices, and the category classes with their
// items.
#include <cstdint>

#include "qev/ILabelledCollection.h"
#include "qev/IObjectClass.h"

namespace Qev {

// A datatype made of other datatypes (the kernel's list and labelled set).
class QEV_EXPORT ICompositeDatatypeClass : public IDatatypeClass {
public:
    // The member datatype classes, lent without a reference.
    virtual ILabelledCollection<IDatatypeClass>* GetDatatypeClasses() = 0;
    virtual const ILabelledCollection<IDatatypeClass>* GetDatatypeClasses() const = 0;

protected:
    ~ICompositeDatatypeClass() = default;
};

// Which datatype converts into which. An empty source stands for any datatype.
class QEV_EXPORT IDatatypeConverterClass : public ISignedObjectClass {
public:
    virtual const char* GetSourceCatalogID() const = 0;
    virtual const char* GetSourceClassID() const = 0;
    virtual const char* GetDestCatalogID() const = 0;
    virtual const char* GetDestClassID() const = 0;
    // 0 loses nothing, 1 is lossy, 2 converts between time and double.
    virtual std::int32_t GetPrecisionDelta() const = 0;

protected:
    ~IDatatypeConverterClass() = default;
};

class QEV_EXPORT IDeviceClass : public ISignedObjectClass {
public:
    virtual bool IsShared() const = 0;

protected:
    ~IDeviceClass() = default;
};

// One item of a category; its id is its label in the category's collection.
class QEV_EXPORT ICategoryItem : public tqc::I_ReferenceCountedClass {
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetDescription() const = 0;

protected:
    ~ICategoryItem() = default;
};

class QEV_EXPORT ICategoryClass : public IObjectClass {
public:
    // The items by item id, lent without a reference for the class's life.
    virtual ILabelledCollection<ICategoryItem>* GetItems() const = 0;

protected:
    ~ICategoryClass() = default;
};

}  // namespace Qev
