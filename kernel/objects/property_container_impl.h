#pragma once
// Named property sets of an object. A typed setter makes the set and the
// property when they are missing; the getters expect both to exist. The sets
// guard their own contents; the list of sets is not guarded. Most objects
// (pins above all) never have a set, and a block or a link has one: the list
// is one allocation, made with the first set.
//
// Texts set on an object without sets (a patch file's editor properties) wait
// packed in one allocation (property_detail::pending_texts) and become sets
// and properties, in the order given, when anything else is asked of the
// container; whether one of them is there is answered from the packed form.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#include "kernel/objects/exception_impl.h"
#include "kernel/objects/property_impl.h"
#include "qev/IPropertyContainer.h"

namespace Qev {

namespace detail {

// The property sets of an object in one allocation from the pools of small
// objects: their count and room, then the sets. Holds no reference itself.
class property_set_list {
public:
    property_set_list() = default;
    property_set_list(const property_set_list&) = delete;
    property_set_list& operator=(const property_set_list&) = delete;
    ~property_set_list() { Free(); }

    std::size_t size() const noexcept { return m_storage ? Head().count : 0; }
    CPropertyCollectionImpl* operator[](std::size_t index) const noexcept { return Items()[index]; }
    // Room for one more set; a failed allocation leaves the list as it was.
    void reserve_one()
    {
        const std::size_t count = size();
        if (m_storage && count < Head().capacity)
            return;
        const std::size_t capacity = count == 0 ? 1 : 2 * count;
        void* storage = PoolAllocate(Bytes(capacity));
        ::new (storage) header{static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(capacity)};
        if (count != 0)
            std::memcpy(static_cast<header*>(storage) + 1, Items(), count * sizeof(CPropertyCollectionImpl*));
        Free();
        m_storage = storage;
    }
    // After reserve_one.
    void push_back(CPropertyCollectionImpl* set) noexcept { Items()[Head().count++] = set; }
    // Leaves the list empty; the caller takes the sets.
    void swap(property_set_list& other) noexcept { std::swap(m_storage, other.m_storage); }

private:
    struct header {
        std::uint32_t count;
        std::uint32_t capacity;
    };
    static_assert(sizeof(header) % alignof(CPropertyCollectionImpl*) == 0);
    static std::size_t Bytes(std::size_t capacity) noexcept
    {
        return sizeof(header) + capacity * sizeof(CPropertyCollectionImpl*);
    }
    void Free() noexcept
    {
        if (m_storage)
            PoolFree(m_storage, Bytes(Head().capacity));
    }
    header& Head() const noexcept { return *static_cast<header*>(m_storage); }
    CPropertyCollectionImpl** Items() const noexcept
    {
        return reinterpret_cast<CPropertyCollectionImpl**>(static_cast<header*>(m_storage) + 1);
    }

    void* m_storage = nullptr;
};

// In place of the pending texts for objects that never get a patch file's
// editor properties (pins): nothing waits, and it takes no room.
struct no_pending_texts {
    static bool Fits(const char*) noexcept { return false; }
    bool empty() const noexcept { return true; }
    void Append(const char*, const char*, const char*) noexcept {}
    bool Contains(const char*, const char*) const noexcept { return false; }
    template <class F>
    void ForEach(F&&) const noexcept
    {
    }
    void Free() noexcept {}
};

}  // namespace detail

// PendingTexts: whether texts given before any set wait packed (see above).
template <class I, bool PendingTexts = true>
class CPropertyContainerImpl : public I {
public:
    CPropertyContainerImpl() = default;
    CPropertyContainerImpl(const CPropertyContainerImpl&) = delete;
    CPropertyContainerImpl& operator=(const CPropertyContainerImpl&) = delete;
    virtual ~CPropertyContainerImpl() { ReleasePropertySets(); }

    void AddPropertySet(const char* setName) override
    {
        MakePendingSets();
        if (Search(m_sets, setName) < 0)
            AddSet(m_sets, setName);
    }

    std::int32_t GetPropertySetCount() const override
    {
        MakePendingSets();
        return static_cast<std::int32_t>(m_sets.size());
    }

    IPropertyCollection* GetPropertySet(const char* setName) override
    {
        return GetPropertySetAt(IndexOfPropertySet(setName));
    }

    IPropertyCollection* GetPropertySetAt(std::int32_t index) override
    {
        MakePendingSets();
        if (index < 0 || index >= GetPropertySetCount())
            throw CLogicExceptionImpl("Property set index is out of range.\n");
        return m_sets[static_cast<std::size_t>(index)];
    }

    bool HasPropertySet(const char* setName) const override
    {
        MakePendingSets();
        return Search(m_sets, setName) >= 0;
    }

    bool HasProperty(const char* setName, const char* name) const override
    {
        if (!m_pending.empty()) {
            const std::lock_guard guard(property_detail::PendingTextsLock(this));
            if (!m_pending.empty())
                return m_pending.Contains(setName, name);
        }
        const std::int32_t index = Search(m_sets, setName);
        return index >= 0 && m_sets[static_cast<std::size_t>(index)]->Contains(name);
    }

    std::int32_t GetPropertyValueAsText(const char* setName, const char* name, char* buffer,
                                        std::int32_t length) override
    {
        return Find(setName, name)->GetValueAsText(buffer, length);
    }

    void SetProperty(const char* setName, const IProperty* property) override
    {
        if (!property)
            throw CLogicExceptionImpl("Null pointer to property.\n");
        Write(setName, property->GetName(), property->GetType())->SetValue(property);
    }

    void SetPropertyValueFromText(const char* setName, const char* name, const char* text) override
    {
        if (Pending::Fits(text)) {
            const std::lock_guard guard(property_detail::PendingTextsLock(this));
            if (!m_pending.empty() || m_sets.size() == 0) {
                try {
                    m_pending.Append(setName, name, text);
                } catch (const std::bad_alloc&) {
                    throw CLogicExceptionImpl("Out of memory.\n");
                }
                return;
            }
        }
        Write(setName, name, PROPERTY_TYPE_STRING)->SetValueFromText(text);
    }

    std::int32_t GetPropertyInt(const char* setName, const char* name) override { return Find(setName, name)->GetInt(); }
    void SetPropertyInt(const char* setName, const char* name, std::int32_t value) override
    {
        Write(setName, name, PROPERTY_TYPE_INT)->SetInt(value);
    }
    bool GetPropertyBool(const char* setName, const char* name) override { return Find(setName, name)->GetBool(); }
    void SetPropertyBool(const char* setName, const char* name, bool value) override
    {
        Write(setName, name, PROPERTY_TYPE_BOOL)->SetBool(value);
    }
    double GetPropertyDouble(const char* setName, const char* name) override
    {
        return Find(setName, name)->GetDouble();
    }
    void SetPropertyDouble(const char* setName, const char* name, double value) override
    {
        Write(setName, name, PROPERTY_TYPE_DOUBLE)->SetDouble(value);
    }
    float GetPropertyFloat(const char* setName, const char* name) override { return Find(setName, name)->GetFloat(); }
    void SetPropertyFloat(const char* setName, const char* name, float value) override
    {
        Write(setName, name, PROPERTY_TYPE_FLOAT)->SetFloat(value);
    }
    std::int32_t GetPropertyString(const char* setName, const char* name, char* buffer,
                                   std::int32_t length) override
    {
        return Find(setName, name)->GetString(buffer, length);
    }
    void SetPropertyString(const char* setName, const char* name, const char* value) override
    {
        Write(setName, name, PROPERTY_TYPE_STRING)->SetString(value);
    }
    char GetPropertyChar(const char* setName, const char* name) override { return Find(setName, name)->GetChar(); }
    void SetPropertyChar(const char* setName, const char* name, char value) override
    {
        Write(setName, name, PROPERTY_TYPE_CHAR)->SetChar(value);
    }
    std::int16_t GetPropertyShort(const char* setName, const char* name) override
    {
        return Find(setName, name)->GetShort();
    }
    void SetPropertyShort(const char* setName, const char* name, std::int16_t value) override
    {
        Write(setName, name, PROPERTY_TYPE_SHORT)->SetShort(value);
    }
    std::int64_t GetPropertyInt64(const char* setName, const char* name) override
    {
        return Find(setName, name)->GetInt64();
    }
    void SetPropertyInt64(const char* setName, const char* name, std::int64_t value) override
    {
        Write(setName, name, PROPERTY_TYPE_INT64)->SetInt64(value);
    }
    TIME GetPropertyTime(const char* setName, const char* name) override { return Find(setName, name)->GetTime(); }
    void SetPropertyTime(const char* setName, const char* name, TIME value) override
    {
        Write(setName, name, PROPERTY_TYPE_TIME)->SetTime(value);
    }

    void RemoveProperty(const char* setName, const char* name) override
    {
        MakePendingSets();
        IPropertyCollection* set = GetPropertySet(setName);
        set->RemoveAt(set->IndexOf(name));
    }

    void ClearPropertySet(const char* setName) override { GetPropertySet(setName)->Clear(); }

    // The index of the set of that name (null counts as the empty name).
    std::int32_t IndexOfPropertySet(const char* setName) const
    {
        MakePendingSets();
        const std::int32_t index = Search(m_sets, setName);
        if (index < 0)
            throw CLogicExceptionImpl("Property set index is out of range.\n");
        return index;
    }

    // The property of that name in the set, whatever its type; made when missing.
    // A null name is the empty name.
    static IProperty* GetOrAddProperty(CPropertyCollectionImpl* set, const char* name, std::int32_t type)
    {
        return RethrowStdExceptions([&]() -> IProperty* {
            if (IProperty* property = set->Find(name))
                return property;
            IProperty* property = new CPropertyImpl(type, name, nullptr);
            set->Add(property);
            return property;
        });
    }

    void ReleasePropertySets()
    {
        if (!m_pending.empty()) {
            const std::lock_guard guard(property_detail::PendingTextsLock(this));
            m_pending.Free();
        }
        detail::property_set_list sets;
        sets.swap(m_sets);
        ReleaseAll(sets);
    }

private:
    static std::int32_t Search(const detail::property_set_list& sets, const char* setName)
    {
        for (std::size_t i = 0; i < sets.size(); ++i)
            if (detail::SameID(sets[i]->GetName(), setName))
                return static_cast<std::int32_t>(i);
        return -1;
    }

    static void ReleaseAll(const detail::property_set_list& sets) noexcept
    {
        for (std::size_t i = 0; i < sets.size(); ++i)
            sets[i]->Release();
    }

    // A new set at the end of the list.
    static void AddSet(detail::property_set_list& sets, const char* setName)
    {
        try {
            sets.reserve_one();
            CPropertyCollectionImpl* set = new CPropertyCollectionImpl(setName);
            set->AddRef();
            sets.push_back(set);
        } catch (const std::bad_alloc&) {
            throw CLogicExceptionImpl("Out of memory.\n");
        }
    }

    // The set of that name in the list, made when missing: one search when it is there.
    static CPropertyCollectionImpl* SetForWriting(detail::property_set_list& sets, const char* setName)
    {
        std::int32_t index = Search(sets, setName);
        if (index < 0) {
            AddSet(sets, setName);
            index = static_cast<std::int32_t>(sets.size()) - 1;
        }
        return sets[static_cast<std::size_t>(index)];
    }

    IProperty* Find(const char* setName, const char* name) { return GetPropertySet(setName)->GetProperty(name); }

    IProperty* Write(const char* setName, const char* name, std::int32_t type)
    {
        MakePendingSets();
        return GetOrAddProperty(SetForWriting(m_sets, setName), name, type);
    }

    // The pending texts made into sets and properties, as if each had been set
    // in turn. The sets are made aside and take the place of the empty list at
    // once, so that another thread sees either the pending texts or all the
    // sets. A failure leaves the texts pending.
    void MakePendingSets() const
    {
        if (m_pending.empty())
            return;
        const std::lock_guard guard(property_detail::PendingTextsLock(this));
        if (m_pending.empty())
            return;
        detail::property_set_list sets;
        try {
            m_pending.ForEach([&](const char* setName, const char* name, const char* text) {
                GetOrAddProperty(SetForWriting(sets, setName), name, PROPERTY_TYPE_STRING)->SetValueFromText(text);
            });
        } catch (...) {
            ReleaseAll(sets);
            throw;
        }
        m_sets.swap(sets);
        m_pending.Free();
    }

    // Every set is made by AddSet; both are changed by a const reader making
    // the pending texts into sets.
    mutable detail::property_set_list m_sets;
    using Pending = std::conditional_t<PendingTexts, property_detail::pending_texts, detail::no_pending_texts>;
    [[no_unique_address]] mutable Pending m_pending;
};

}  // namespace Qev
