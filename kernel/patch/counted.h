#pragma once
// A holder of one counted reference, for the patch model's members.
#include <utility>

namespace Qev {

template <class T>
class counted {
public:
    counted() = default;
    // Takes a new reference on the object.
    explicit counted(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    counted(const counted& other) : counted(other.m_object) {}
    counted(counted&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    counted& operator=(counted other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~counted() { reset(); }

    // References the new object first, then releases the old one.
    void reset(T* object = nullptr)
    {
        if (object)
            object->AddRef();
        T* old = std::exchange(m_object, object);
        if (old)
            old->Release();
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

}  // namespace Qev
