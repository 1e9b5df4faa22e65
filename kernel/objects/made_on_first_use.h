#pragma once
// An object that its holder makes when it is first asked for: many holders are
// never asked, and their objects are then never made.
#include <atomic>

namespace Qev::detail {

// Holds one reference on the object once made. Two first readers at once make
// one object each: one wins and the other is given back.
template <class T>
class made_on_first_use {
public:
    made_on_first_use() = default;
    made_on_first_use(const made_on_first_use&) = delete;
    made_on_first_use& operator=(const made_on_first_use&) = delete;
    ~made_on_first_use()
    {
        if (T* object = m_object.exchange(nullptr))
            object->Release();
    }

    // The object, null while it has not been made.
    T* made() const { return m_object.load(std::memory_order_acquire); }

    // The object, made by make() (a new object with no reference yet) if need be.
    template <class Make>
    T* get(Make&& make) const
    {
        T* object = m_object.load(std::memory_order_acquire);
        if (object)
            return object;
        T* created = make();
        created->AddRef();
        if (m_object.compare_exchange_strong(object, created, std::memory_order_acq_rel))
            return created;
        created->Release();
        return object;
    }

private:
    mutable std::atomic<T*> m_object{nullptr};
};

// The same for an object that the holder owns alone (not counted): made with
// new T when first asked for, deleted with the holder.
template <class T>
class owned_on_first_use {
public:
    owned_on_first_use() = default;
    owned_on_first_use(const owned_on_first_use&) = delete;
    owned_on_first_use& operator=(const owned_on_first_use&) = delete;
    ~owned_on_first_use() { delete m_object.load(std::memory_order_acquire); }

    // The object, null while it has not been made.
    T* made() const { return m_object.load(std::memory_order_acquire); }

    T& get() const
    {
        T* object = m_object.load(std::memory_order_acquire);
        if (object)
            return *object;
        T* created = new T;
        if (m_object.compare_exchange_strong(object, created, std::memory_order_acq_rel))
            return *created;
        delete created;
        return *object;
    }

private:
    mutable std::atomic<T*> m_object{nullptr};
};

}  // namespace Qev::detail
