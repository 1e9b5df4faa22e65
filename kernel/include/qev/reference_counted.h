#pragma once
// Intrusive reference counting shared by every interface object of the system.
//
// Every object interface begins with Destroy, AddRef and Release. The three
// templates below give an implementation its counter, its way back to the heap
// and a Destroy that deletes at once. Whatever ends an object's life, the object
// is deleted through its virtual destructor, whose code (and operator delete)
// lies in the module that made the object.
#include <atomic>
#include <cstdint>

#include "common/base/export.h"

namespace tqc {

class QEV_EXPORT I_ReferenceCountedClass {
public:
    virtual void Destroy() = 0;
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;

protected:
    ~I_ReferenceCountedClass() = default;
};

// The counter. It starts at 0: a creator hands a new object out uncounted and the
// first holder adds the reference; the last Release deletes the object.
template <class I>
class reference_counted_class_impl : public I {
public:
    template <class... Args>
    explicit reference_counted_class_impl(Args&&... args) : I(static_cast<Args&&>(args)...)
    {
    }
    reference_counted_class_impl(const reference_counted_class_impl& other)
        : I(other), m_count(other.m_count.load(std::memory_order_relaxed))
    {
    }
    reference_counted_class_impl& operator=(const reference_counted_class_impl&) = delete;

    virtual ~reference_counted_class_impl() = default;

    virtual std::int32_t AddRef() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }

    virtual std::int32_t Release()
    {
        const std::int32_t count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            delete this;
        return count;
    }

private:
    std::atomic<std::int32_t> m_count{0};
};

// Frees the memory through the operator delete of the module that holds the
// object's code: the deleting destructor is emitted here, in the class's module.
template <class T>
class default_delete : public T {
public:
    using T::T;
    default_delete() = default;
    default_delete(const default_delete&) = default;
    default_delete& operator=(const default_delete&) = delete;
    virtual ~default_delete() = default;

    static void operator delete(void* p) { ::operator delete(p); }
};

// Destroy as plain deletion, whatever the count.
template <class T>
class default_destroy : public T {
public:
    using T::T;
    default_destroy() = default;
    default_destroy(const default_destroy&) = default;
    default_destroy& operator=(const default_destroy&) = delete;
    virtual ~default_destroy() = default;

    virtual void Destroy() { delete this; }
};

}  // namespace tqc
