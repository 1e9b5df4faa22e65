#pragma once
// Collections that map text labels to counted objects, one object per label, in
// byte-wise label order, and the counted iterators that walk them.
//
// An iterator is either mutable or constant: the non-const factories make
// mutable ones, the const factories constant ones, and each operation that
// belongs to one kind raises std::runtime_error ("Iterator constness mismatch")
// on the other. Iterators are new objects with reference count 0.
#include <cstdint>

#include "qev/ICollection.h"

namespace Qev {

class QEV_EXPORT IIteratorBase : public tqc::I_ReferenceCountedClass {
public:
    // Equal only to an iterator of the same implementation, of the same kind and
    // at the same position.
    virtual bool IsEqual(IIteratorBase* other) const = 0;
    // A new iterator of the same kind at the same position.
    virtual IIteratorBase* Clone() = 0;
    virtual IIteratorBase* Clone() const = 0;

protected:
    ~IIteratorBase() = default;
};

template <class T>
class QEV_EXPORT IInputIteratorBase : public IIteratorBase {
public:
    // The item at the position, lent without a reference.
    virtual T* Get() = 0;
    virtual const T* GetConst() const = 0;
    virtual void Next() = 0;

protected:
    ~IInputIteratorBase() = default;
};

template <class T>
class QEV_EXPORT IForwardIteratorBase : public IInputIteratorBase<T> {
protected:
    ~IForwardIteratorBase() = default;
};

template <class T>
class QEV_EXPORT IBidirectionalIteratorBase : public IForwardIteratorBase<T> {
public:
    virtual void Previous() = 0;

protected:
    ~IBidirectionalIteratorBase() = default;
};

template <class T>
class QEV_EXPORT ILabelledBidirectionalIteratorBase : public IBidirectionalIteratorBase<T> {
public:
    // The label at the position, owned by the collection.
    virtual const char* GetLabel() const = 0;

protected:
    ~ILabelledBidirectionalIteratorBase() = default;
};

template <class T>
class QEV_EXPORT ILabelledBidirectionalIterable {
public:
    using iterator_type = ILabelledBidirectionalIteratorBase<T>;

    virtual iterator_type* Begin() const = 0;
    virtual iterator_type* Begin() = 0;
    virtual iterator_type* End() const = 0;
    virtual iterator_type* End() = 0;

protected:
    ~ILabelledBidirectionalIterable() = default;
};

template <class T>
class QEV_EXPORT ILabelledCollectionConstVisitor : public ICollectionTypes<T> {
public:
    // Called once per label, in label order; the result is not used.
    virtual bool Visit(const char* label, T* item) = 0;

protected:
    ~ILabelledCollectionConstVisitor() = default;
};

template <class T>
class QEV_EXPORT ILabelledCollectionBase : public ICollectionBase<T>, public ILabelledBidirectionalIterable<T> {
public:
    using iterator_type = ILabelledBidirectionalIteratorBase<T>;
    using visitor_type = ILabelledCollectionConstVisitor<T>;

    virtual iterator_type* Find(const char* label) const = 0;
    virtual iterator_type* Find(const char* label) = 0;
    // The item of the label, lent; an absent label raises ILogicException.
    virtual T* GetItem(const char* label) = 0;
    virtual const T* GetItem(const char* label) const = 0;
    virtual bool Contains(const char* label) const = 0;
    // Stores the item under the label, replacing what was stored there.
    virtual void SetItem(T* item, const char* label) = 0;
    virtual void Remove(const char* label) = 0;
    // Removes [first, last) and returns a mutable iterator at the label that
    // follows last (End when last is End).
    virtual iterator_type* Erase(iterator_type* first, iterator_type* last) = 0;
    // Removes the item at the position and returns a mutable iterator at the next.
    virtual iterator_type* Erase(iterator_type* position) = 0;
    // Adds the item only when the label is absent; the iterator is at the label.
    virtual iterator_type* Insert(const char* label, T* item) = 0;
    virtual void EraseLabel(const char* label) = 0;
    virtual void Accept(visitor_type* visitor) = 0;
    virtual void Accept(visitor_type* visitor) const = 0;

protected:
    ~ILabelledCollectionBase() = default;
};

// Reference counting is reached through the second base.
template <class T>
class QEV_EXPORT ILabelledCollection : public ILabelledCollectionBase<T>, public tqc::I_ReferenceCountedClass {
protected:
    ~ILabelledCollection() = default;
};

}  // namespace Qev
