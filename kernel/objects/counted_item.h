#pragma once
// An owning reference to a counted interface object.
#include "qev/reference_counted.h"

namespace Qev::detail {

// One reference on a counted item, released with the holder; movable, not
// copyable.
template <class T>
class counted_item {
public:
    explicit counted_item(T* item = nullptr) : m_item(item)
    {
        if (m_item)
            m_item->AddRef();
    }
    counted_item(const counted_item&) = delete;
    counted_item& operator=(const counted_item&) = delete;
    counted_item(counted_item&& other) noexcept : m_item(other.m_item) { other.m_item = nullptr; }
    counted_item& operator=(counted_item&& other) noexcept
    {
        if (this != &other) {
            T* old = m_item;
            m_item = other.m_item;
            other.m_item = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }
    ~counted_item()
    {
        if (m_item)
            m_item->Release();
    }

    T* get() const { return m_item; }

    // The new item gains its reference before the old one is released.
    void reset(T* item)
    {
        if (item)
            item->AddRef();
        T* old = m_item;
        m_item = item;
        if (old)
            old->Release();
    }

private:
    T* m_item;
};

}  // namespace Qev::detail
