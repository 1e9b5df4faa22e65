#pragma once
// A copyable counted reference to an object of the reference-counting family,
// also to a constant one (counting does not change what the object holds).
#include <utility>

#include "qev/reference_counted.h"

namespace Qev {

template <class T>
class counted_ref {
public:
    counted_ref() = default;
    // Adds a reference to the object (null holds nothing).
    explicit counted_ref(T* object) : m_object(object) { AddRef(); }
    counted_ref(const counted_ref& other) : m_object(other.m_object) { AddRef(); }
    counted_ref(counted_ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    counted_ref& operator=(counted_ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~counted_ref() { Release(); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    void AddRef() const
    {
        if (m_object)
            const_cast<std::remove_const_t<T>*>(m_object)->AddRef();
    }
    void Release() const
    {
        if (m_object)
            const_cast<std::remove_const_t<T>*>(m_object)->Release();
    }

    T* m_object = nullptr;
};

}  // namespace Qev
