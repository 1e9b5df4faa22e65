#pragma once
// Locked, ordered collections of counted interface pointers.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/objects/compact_recursive_mutex.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/small_object_pool.h"
#include "qev/ICollection.h"

namespace Qev {

namespace detail {

// The elements of a collection, smaller than a vector: most collections of
// a patch (a pin's links, a block's inputs or outputs) hold one element,
// which lies in place; more lie in an array apart, from the pools of small
// objects. T is a pointer. Not movable.
template <class T>
class item_list {
    static_assert(std::is_pointer_v<T>);

public:
    item_list() noexcept = default;
    item_list(const item_list&) = delete;
    item_list& operator=(const item_list&) = delete;
    ~item_list() { Free(); }

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    T& operator[](std::size_t index) noexcept { return Data()[index]; }
    const T& operator[](std::size_t index) const noexcept { return Data()[index]; }
    T* begin() noexcept { return Data(); }
    T* end() noexcept { return Data() + m_size; }
    const T* begin() const noexcept { return Data(); }
    const T* end() const noexcept { return Data() + m_size; }

    // Room for count elements; a failed allocation changes nothing.
    void reserve(std::size_t count)
    {
        if (count <= m_capacity)
            return;
        T* items = static_cast<T*>(PoolAllocate(count * sizeof(T)));
        std::copy(begin(), end(), items);
        if (m_capacity != 1)
            PoolFree(m_heap, m_capacity * sizeof(T));
        m_heap = items;
        m_capacity = static_cast<std::uint32_t>(count);
    }
    void push_back(T item)
    {
        if (m_size == m_capacity)
            reserve(2 * std::size_t{m_capacity});
        Data()[m_size++] = item;
    }
    void erase(std::size_t index) noexcept
    {
        std::copy(begin() + index + 1, end(), begin() + index);
        --m_size;
    }
    // Takes the other's elements, leaving it empty; this list must be empty.
    void take(item_list& other) noexcept
    {
        Free();
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 1);
        if (m_capacity == 1)
            m_first = other.m_first;
        else
            m_heap = other.m_heap;
        other.m_first = T{};
    }

private:
    T* Data() noexcept { return m_capacity == 1 ? &m_first : m_heap; }
    const T* Data() const noexcept { return m_capacity == 1 ? &m_first : m_heap; }
    void Free() noexcept
    {
        if (m_capacity != 1)
            PoolFree(m_heap, m_capacity * sizeof(T));
        m_capacity = 1;
        m_size = 0;
    }

    union {
        T m_first{};
        T* m_heap;
    };
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 1;
};

}  // namespace detail

// Every element holds one reference. Operations lock the collection (the lock is
// recursive, so an operation may call another; a compact one, as a patch holds
// thousands of collections) and report standard failures as CStdExceptionImpl.
template <class I>
class CCollectionImpl : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<I>>> {
public:
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
    using T = typename I::value_type;
    // The interface's lookups by id stay visible beside those by element.
    using I::Contains;
    using I::Remove;

    CCollectionImpl() = default;
    CCollectionImpl(const CCollectionImpl&) = delete;
    CCollectionImpl& operator=(const CCollectionImpl&) = delete;
    virtual ~CCollectionImpl()
    {
        for (T* item : m_items)
            if (item)
                item->Release();
    }

    std::int32_t GetCount() const override
    {
        const std::lock_guard guard(m_lock);
        return Count();
    }
    bool IsEmpty() const override { return m_items.empty(); }
    std::int32_t GetSize() const override { return Count(); }

    void Clear() override
    {
        Locked([&] {
            detail::item_list<T*> items;
            items.take(m_items);
            for (T* item : items)
                if (item)
                    item->Release();
        });
    }

    T* GetAt(std::int32_t index) override
    {
        return Locked([&] {
            CheckIndex(index);
            return m_items[static_cast<std::size_t>(index)];
        });
    }
    const T* GetAt(std::int32_t index) const override
    {
        return const_cast<CCollectionImpl*>(this)->GetAt(index);
    }

    bool Contains(T* item) override
    {
        return Locked([&] {
            for (std::int32_t i = 0; i < Count(); ++i) {
                if (m_items[static_cast<std::size_t>(i)] == item) {
                    SetCachedIndex(i);
                    return true;
                }
            }
            return false;
        });
    }

    void Remove(T* item) override
    {
        Locked([&] {
            const std::int32_t cached = GetCachedIndex();
            if (m_items[static_cast<std::size_t>(cached)] == item) {
                RemoveAt(cached);
                return;
            }
            for (std::int32_t i = 0; i < Count(); ++i) {
                if (i != cached && m_items[static_cast<std::size_t>(i)] == item) {
                    RemoveAt(i);
                    return;
                }
            }
            throw CCollectionExceptionImpl(static_cast<const void*>(item));
        });
    }

    void RemoveAt(std::int32_t index) override
    {
        Locked([&] {
            CheckIndex(index);
            T* removed = m_items[static_cast<std::size_t>(index)];
            m_items.erase(static_cast<std::size_t>(index));
            if (removed)
                removed->Release();
        });
    }

    std::int32_t Add(T* item) override
    {
        return Locked([&] {
            m_items.push_back(item);
            if (item)
                item->AddRef();
            return Count() - 1;
        });
    }

    void SetAt(std::int32_t index, T* item) override
    {
        Locked([&] {
            CheckIndex(index);
            if (item)
                item->AddRef();
            T*& slot = m_items[static_cast<std::size_t>(index)];
            T* old = slot;
            slot = item;
            if (old)
                old->Release();
        });
    }

protected:
    virtual void SetCachedIndex(std::int32_t index) { m_cachedIndex = index; }

    // The cached index clamped into the valid range; an empty collection throws
    // the range exception.
    virtual std::int32_t GetCachedIndex()
    {
        std::int32_t value = m_cachedIndex;
        if (value > Count() - 1)
            value = Count() - 1;
        if (value < 0)
            value = 0;
        m_cachedIndex = value;
        CheckIndex(value);
        return value;
    }

    virtual void CheckIndex(std::int32_t index) const
    {
        if (index < 0 || index >= Count())
            throw CCollectionExceptionImpl(index, 0, Count() - 1);
    }

    // Runs f under the lock; standard failures leave as CStdExceptionImpl.
    template <class F>
    decltype(auto) Locked(F&& f) const
    {
        const std::lock_guard guard(m_lock);
        return RethrowStdExceptions(static_cast<F&&>(f));
    }

    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    T* ItemAt(std::int32_t index) const { return m_items[static_cast<std::size_t>(index)]; }
    // Room for count elements, under the lock.
    void ReserveItems(std::size_t count)
    {
        Locked([&] { m_items.reserve(count); });
    }

private:
    // First: it fills the room that the reference count leaves before the
    // lock's alignment.
    std::int32_t m_cachedIndex = 0;
    mutable detail::compact_recursive_mutex m_lock;
    detail::item_list<T*> m_items;
};

namespace detail {
// Ids compare byte for byte; a null or empty id matches only the empty id.
inline bool SameID(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }
}  // namespace detail

// Adds the lookup by class id (the elements' GetID).
template <class I>
class CObjectClassCollectionImpl : public CCollectionImpl<I> {
public:
    using Base = CCollectionImpl<I>;
    using Base::Contains;

    bool Contains(const char* classID) override
    {
        return this->Locked([&] {
            for (std::int32_t i = 0; i < this->Count(); ++i) {
                if (Matches(i, classID)) {
                    this->SetCachedIndex(i);
                    return true;
                }
            }
            return false;
        });
    }

    std::int32_t IndexOf(const char* classID) override
    {
        return this->Locked([&] {
            const std::int32_t cached = this->GetCachedIndex();
            if (Matches(cached, classID))
                return cached;
            for (std::int32_t i = 0; i < this->Count(); ++i)
                if (i != cached && Matches(i, classID))
                    return i;
            throw CCollectionExceptionImpl(classID ? classID : "");
        });
    }

    typename Base::T* GetByID(const char* classID) override { return this->GetAt(IndexOf(classID)); }

private:
    bool Matches(std::int32_t index, const char* classID) const
    {
        const auto* item = this->ItemAt(index);
        return item && detail::SameID(item->GetID(), classID);
    }
};

// A collection of objects, also searched by instance id.
template <class T>
class CObjectCollectionImpl : public CCollectionImpl<IObjectCollection<T>> {
public:
    using Base = CCollectionImpl<IObjectCollection<T>>;
    using Base::Contains;
    using Base::Remove;

    bool Contains(INST_ID id) const override { return Find(id) >= 0; }
    T* GetByInstID(INST_ID id) override { return this->GetAt(IndexOf(id)); }
    std::int32_t IndexOf(INST_ID id) const override
    {
        const std::int32_t index = Find(id);
        if (index < 0)
            throw CCollectionExceptionImpl(id);
        return index;
    }
    void Remove(INST_ID id) override
    {
        this->Locked([&] { this->RemoveAt(IndexOf(id)); });
    }

private:
    std::int32_t Find(INST_ID id) const
    {
        return this->Locked([&] {
            for (std::int32_t i = 0; i < this->Count(); ++i)
                if (const T* item = this->ItemAt(i); item && item->GetInstanceID() == id)
                    return i;
            return std::int32_t{-1};
        });
    }
};

}  // namespace Qev
