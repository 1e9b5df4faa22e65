#pragma once
// The kernel catalog's list datatype: an ordered sequence of datatypes of one
// element class, named by the list's init info. Operations that add an element
// come as a clone-storing form and a reference-storing (Ref) form. Positions are
// list iterators; iterators returned are new objects with reference count 0.
#include <cstdint>

#include "qev/ICollection.h"
#include "qev/IDatatype.h"
#include "qev/ILabelledCollection.h"

namespace Qev {

// A datatype made of other datatypes.
class QEV_EXPORT ICompositeDatatype : public IDatatype {
protected:
    ~ICompositeDatatype() = default;
};

// The element class of a list and the init info its elements get.
class QEV_EXPORT IListInitInfo : public IDatatypeInitInfo {
public:
    virtual void SetCatalogID(const char* id) = 0;
    virtual const char* GetCatalogID() const = 0;
    virtual void SetClassID(const char* id) = 0;
    virtual const char* GetClassID() const = 0;
    // Stores a copy; null stores none.
    virtual void SetInitInfo(IDatatypeInitInfo* initInfo) = 0;
    // The stored copy, lent without a reference, or null.
    virtual IDatatypeInitInfo* GetInitInfo() = 0;

protected:
    ~IListInitInfo() = default;
};

class QEV_EXPORT IList : public ICompositeDatatype, public IContainer {
public:
    using iterator = IBidirectionalIteratorBase<IDatatype>;

    virtual void Assign(std::int32_t count, IDatatype* value) = 0;
    virtual void Assign(iterator* first, iterator* last) = 0;
    virtual void AssignRef(std::int32_t count, IDatatype* item) = 0;
    virtual void AssignRef(iterator* first, iterator* last) = 0;
    virtual IDatatype* Front() = 0;
    virtual const IDatatype* Front() const = 0;
    virtual IDatatype* Back() = 0;
    virtual const IDatatype* Back() const = 0;
    virtual iterator* Begin() const = 0;
    virtual iterator* Begin() = 0;
    virtual iterator* End() const = 0;
    virtual iterator* End() = 0;
    virtual iterator* RBegin() const = 0;
    virtual iterator* RBegin() = 0;
    virtual iterator* REnd() const = 0;
    virtual iterator* REnd() = 0;
    virtual iterator* Erase(iterator* first, iterator* last) = 0;
    virtual iterator* Erase(iterator* position) = 0;
    virtual void Insert(iterator* position, iterator* first, iterator* last) = 0;
    virtual void Insert(iterator* position, std::int32_t count, IDatatype* value) = 0;
    virtual iterator* Insert(iterator* position, IDatatype* value) = 0;
    virtual void InsertRef(iterator* position, iterator* first, iterator* last) = 0;
    virtual void InsertRef(iterator* position, std::int32_t count, IDatatype* item) = 0;
    virtual iterator* InsertRef(iterator* position, IDatatype* item) = 0;
    virtual void Splice(iterator* position, IList* other, iterator* first, iterator* last) = 0;
    virtual void Splice(iterator* position, IList* other, iterator* element) = 0;
    virtual void Splice(iterator* position, IList* other) = 0;
    virtual void Merge(IList* other) = 0;
    virtual void PopBack() = 0;
    virtual void PopFront() = 0;
    virtual void PushBack(IDatatype* value) = 0;
    virtual void PushBackRef(IDatatype* item) = 0;
    virtual void PushFront(IDatatype* value) = 0;
    virtual void PushFrontRef(IDatatype* item) = 0;
    // Has no effect.
    virtual void RemoveIf(void* predicate) = 0;
    // Removes every element that is this very object.
    virtual void Remove(IDatatype* item) = 0;
    virtual void Resize(std::int32_t count, IDatatype* value) = 0;
    virtual void Resize(std::int32_t count) = 0;
    virtual void ResizeRef(std::int32_t count, IDatatype* item) = 0;
    virtual void Reverse() = 0;
    virtual void Sort() = 0;
    virtual void Unique() = 0;

protected:
    ~IList() = default;
};

}  // namespace Qev
