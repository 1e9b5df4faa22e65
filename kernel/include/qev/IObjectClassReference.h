#pragma once
// Unresolved references to classes, named by (catalog id, class id), and sets of
// them without duplicates.
#include <cstdint>

#include "qev/reference_counted.h"

namespace Qev {

class QEV_EXPORT IObjectClassReference : public tqc::I_ReferenceCountedClass {
public:
    virtual const char* GetCatalogID() const = 0;
    virtual void SetCatalogID(const char* id) = 0;
    virtual const char* GetClassID() const = 0;
    virtual void SetClassID(const char* id) = 0;

protected:
    ~IObjectClassReference() = default;
};

// An item of a category class; the catalog and class ids name the category class.
class QEV_EXPORT ICategoryItemReference : public IObjectClassReference {
public:
    virtual const char* GetItemID() const = 0;
    virtual void SetItemID(const char* id) = 0;

protected:
    ~ICategoryItemReference() = default;
};

class QEV_EXPORT IObjectClassReferenceCollection : public tqc::I_ReferenceCountedClass {
public:
    virtual std::int32_t GetCount() const = 0;
    virtual void Add(const char* catalogID, const char* classID) = 0;
    virtual void AddAll(const IObjectClassReferenceCollection* other) = 0;
    virtual void Remove(const char* catalogID, const char* classID) = 0;
    virtual bool Contains(const char* catalogID, const char* classID) const = 0;
    // Lent, without a reference.
    virtual IObjectClassReference* Find(const char* catalogID, const char* classID) const = 0;
    virtual IObjectClassReference* GetAt(std::int32_t index) const = 0;
    virtual bool ContainsAll(const IObjectClassReferenceCollection* other) const = 0;
    virtual void Clear() = 0;

protected:
    ~IObjectClassReferenceCollection() = default;
};

}  // namespace Qev
