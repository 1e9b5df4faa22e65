#pragma once
// Ordered, locked lists of interface pointers shared across modules.
#include <cstdint>

#include "qev/reference_counted.h"
#include "qev/types.h"

namespace Qev {

// Size operations shared by every collection (a mix-in: no lifetime operations).
class QEV_EXPORT IContainer {
public:
    virtual std::int32_t GetCount() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual void Clear() = 0;

protected:
    ~IContainer() = default;
};

template <class T>
class ICollectionTypes {
public:
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;

protected:
    ~ICollectionTypes() = default;
};

template <class T>
class QEV_EXPORT ICollectionBase : public IContainer, public ICollectionTypes<T> {
public:
    virtual std::int32_t GetSize() const = 0;

protected:
    ~ICollectionBase() = default;
};

template <class T>
class QEV_EXPORT ICollection : public tqc::I_ReferenceCountedClass, public ICollectionBase<T> {
public:
    // Elements are lent: no reference is added for the caller.
    virtual T* GetAt(std::int32_t index) = 0;
    virtual const T* GetAt(std::int32_t index) const = 0;
    virtual bool Contains(T* item) = 0;
    virtual void Remove(T* item) = 0;
    virtual void RemoveAt(std::int32_t index) = 0;
    virtual std::int32_t Add(T* item) = 0;
    virtual void SetAt(std::int32_t index, T* item) = 0;

protected:
    ~ICollection() = default;
};

// A collection of classes, also searched by class id (byte for byte).
template <class T>
class QEV_EXPORT IObjectClassCollection : public ICollection<T> {
public:
    using ICollection<T>::Contains;
    virtual bool Contains(const char* classID) = 0;
    virtual T* GetByID(const char* classID) = 0;
    virtual std::int32_t IndexOf(const char* classID) = 0;

protected:
    ~IObjectClassCollection() = default;
};

// A collection of objects that is also searched by instance id.
template <class T>
class QEV_EXPORT IObjectCollection : public ICollection<T> {
public:
    using ICollection<T>::Contains;
    using ICollection<T>::Remove;
    virtual bool Contains(INST_ID id) const = 0;
    // Lent, without a reference; an unknown id throws the collection exception.
    virtual T* GetByInstID(INST_ID id) = 0;
    virtual std::int32_t IndexOf(INST_ID id) const = 0;
    virtual void Remove(INST_ID id) = 0;

protected:
    ~IObjectCollection() = default;
};

}  // namespace Qev
