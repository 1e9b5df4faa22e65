#pragma once
// Properties (one named, typed value) and named, ordered sets of them.
#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

#include <boost/any.hpp>

#include "common/text/shared_text.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/compact_spin_mutex.h"
#include "kernel/objects/small_object_pool.h"
#include "qev/IProperty.h"

namespace Qev {

namespace property_detail {

// A string property's value in 16 bytes: a text of up to 15 characters (an
// editor's position, size or flag) in place, a longer one on the heap. Texts
// come in as C strings, so they hold no zero byte.
class compact_text {
public:
    compact_text() noexcept : m_bytes{} {}
    compact_text(const compact_text&) = delete;
    compact_text& operator=(const compact_text&) = delete;
    ~compact_text() { delete[] HeapText(); }

    const char* c_str() const noexcept { return OnHeap() ? HeapText() : m_bytes; }
    std::size_t size() const noexcept;
    // A failed allocation leaves the old text.
    compact_text& operator=(const char* text);

private:
    // In place: the characters and their end. On the heap: the text's address,
    // then its length, and kOnHeap in the last byte.
    static constexpr std::size_t kBytes = 16;
    static constexpr char kOnHeap = 1;
    bool OnHeap() const noexcept { return m_bytes[kBytes - 1] == kOnHeap; }
    char* HeapText() const noexcept;

    char m_bytes[kBytes];
};
static_assert(sizeof(compact_text) == 16);

template <class T>
struct type_tag {
    using type = T;
};

// Calls f with the tag of the value type of a type code; false for a code
// outside the table.
template <class F>
bool VisitType(std::int32_t code, F&& f)
{
    switch (code) {
    case PROPERTY_TYPE_INT:
        f(type_tag<std::int32_t>{});
        return true;
    case PROPERTY_TYPE_BOOL:
        f(type_tag<bool>{});
        return true;
    case PROPERTY_TYPE_DOUBLE:
        f(type_tag<double>{});
        return true;
    case PROPERTY_TYPE_FLOAT:
        f(type_tag<float>{});
        return true;
    case PROPERTY_TYPE_STRING:
        f(type_tag<compact_text>{});
        return true;
    case PROPERTY_TYPE_CHAR:
        f(type_tag<char>{});
        return true;
    case PROPERTY_TYPE_SHORT:
        f(type_tag<std::int16_t>{});
        return true;
    case PROPERTY_TYPE_INT64:
    case PROPERTY_TYPE_TIME:
        f(type_tag<std::int64_t>{});
        return true;
    default:
        return false;
    }
}

// Text properties given to an object that has no property set yet, as a patch
// file gives a block's and a link's editor properties, packed in one
// allocation until something asks for the sets: of thousands of blocks
// running, only those the editor or the remote looks at ever make objects of
// them. Records in order, one right after the other: a shared name's held
// pointer (tqc::shared_text::release), then a byte of 0xFF for the start of a
// set (the name is the set's) or the text's length, then the text and its
// end. Holds nothing while empty.
class pending_texts {
public:
    pending_texts() = default;
    pending_texts(const pending_texts&) = delete;
    pending_texts& operator=(const pending_texts&) = delete;
    ~pending_texts() { Free(); }

    // Acquires what was written before the texts were made into sets.
    bool empty() const noexcept { return m_storage.load(std::memory_order_acquire) == nullptr; }
    // Whether the text fits a record (not null, shorter than 255 characters).
    static bool Fits(const char* text) noexcept;
    // After the ones before; a failed allocation leaves the list as it was.
    void Append(const char* setName, const char* name, const char* text);
    // Whether a property of that name was given in a set of that name.
    bool Contains(const char* setName, const char* name) const noexcept;
    // f(set, name, text) for each property, in the order given.
    template <class F>
    void ForEach(F&& f) const
    {
        const char* set = "";
        for (std::size_t offset = kHeader; Storage() && offset < Head().used; offset = Next(offset)) {
            const Record record = At(offset);
            if (record.set)
                set = record.name;
            else
                f(set, record.name, record.text);
        }
    }
    void Free() noexcept;

private:
    struct header {
        std::uint32_t used;      // bytes, the header's included
        std::uint32_t capacity;  // bytes
        std::uint32_t lastSet;   // the offset of the last set's record, 0 before the first
    };
    struct Record {
        const char* name;
        bool set;
        const char* text;
    };
    static constexpr std::size_t kHeader = sizeof(header);
    static constexpr unsigned char kSetMark = 0xFF;
    using held_name = const tqc::shared_text::entry*;
    static std::size_t RecordBytes(std::size_t textLength) noexcept;
    void* Storage() const noexcept { return m_storage.load(std::memory_order_relaxed); }
    header& Head() const noexcept { return *static_cast<header*>(Storage()); }
    char* Bytes() const noexcept { return static_cast<char*>(Storage()); }
    Record At(std::size_t offset) const noexcept;
    std::size_t Next(std::size_t offset) const noexcept;
    // Room for `bytes` more; a failed allocation leaves the list as it was.
    void Reserve(std::size_t bytes);
    void Put(const tqc::shared_text& name, unsigned char mark, const char* text, std::size_t length) noexcept;
    held_name NameAt(std::size_t offset) const noexcept;

    std::atomic<void*> m_storage{nullptr};
};

// The lock that orders the pending texts of an object and the making of its
// sets from them: one of a few shared by every object.
detail::compact_spin_mutex& PendingTextsLock(const void* owner) noexcept;

}  // namespace property_detail

// The type is fixed by the code given at construction. Text forms: decimal
// integers, bool "1"/"0", doubles with 17 and floats with 9 significant digits
// and a decimal point whatever the locale, "inf"/"-inf"/"nan"/"-nan"; a text
// that is not wholly one value of the type is refused ("bad lexical cast").
// Codes 8 (int64) and 9 (time) hold the same type. A code outside the table
// holds no value.
//
// Every block and link of a patch carries the editor's properties, a dozen or
// so each: a property is one allocation of 40 bytes, its name shared with
// every property of the same name, its value held in place (a string's up to
// 15 characters).
class CPropertyImpl : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IProperty>>> {
public:
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
    explicit CPropertyImpl(std::int32_t type);
    CPropertyImpl(std::int32_t type, const char* name, const char* text);
    CPropertyImpl(const CPropertyImpl&) = delete;
    CPropertyImpl& operator=(const CPropertyImpl&) = delete;
    ~CPropertyImpl() override;

    std::int32_t GetType() const override { return m_type; }
    const char* GetName() const override { return m_name.c_str(); }
    void SetName(const char* name) override { m_name = tqc::shared_text(name); }
    std::int32_t GetValueAsText(char* buffer, std::int32_t length) const override;
    void SetValue(const IProperty* other) override;
    void SetValueFromText(const char* text) override;
    std::int32_t GetInt() const override { return Get<std::int32_t>(); }
    void SetInt(std::int32_t value) override { Set(value); }
    bool GetBool() const override { return Get<bool>(); }
    void SetBool(bool value) override { Set(value); }
    double GetDouble() const override { return Get<double>(); }
    void SetDouble(double value) override { Set(value); }
    float GetFloat() const override { return Get<float>(); }
    void SetFloat(float value) override { Set(value); }
    std::int32_t GetString(char* buffer, std::int32_t length) const override;
    void SetString(const char* text) override;
    char GetChar() const override { return Get<char>(); }
    void SetChar(char value) override { Set(value); }
    std::int16_t GetShort() const override { return Get<std::int16_t>(); }
    void SetShort(std::int16_t value) override { Set(value); }
    std::int64_t GetInt64() const override { return Get<std::int64_t>(); }
    void SetInt64(std::int64_t value) override { Set(value); }
    TIME GetTime() const override { return Get<TIME>(); }
    void SetTime(TIME value) override { Set(value); }

private:
    // The value when the type's code holds a T, else null.
    template <class T>
    const T* Held() const;
    template <class T>
    T* Held()
    {
        return const_cast<T*>(static_cast<const CPropertyImpl*>(this)->Held<T>());
    }
    template <class T>
    T Get() const;
    template <class T>
    void Set(T value);

    std::int32_t m_type;
    tqc::shared_text m_name;
    // The value of the type's code, made with the property; nothing for a
    // code outside the table.
    alignas(property_detail::compact_text) alignas(std::int64_t) alignas(double) unsigned char
        m_value[sizeof(property_detail::compact_text)];
};

// Compiled once, in property_impl.cpp.
extern template class CCollectionImpl<IPropertyCollection>;

class CPropertyCollectionImpl : public CCollectionImpl<IPropertyCollection> {
public:
    explicit CPropertyCollectionImpl(const char* name) : m_name(name) {}

    using CCollectionImpl<IPropertyCollection>::Contains;
    const char* GetName() const override { return m_name.c_str(); }
    // The first property makes room for an editor's set (about eight), so
    // that no smaller lists are made and left behind between a patch's
    // objects as the set grows.
    std::int32_t Add(IProperty* property) override;
    bool Contains(const char* name) override;
    IProperty* GetProperty(const char* name) override;
    std::int32_t IndexOf(const char* name) override;
    // The first property of that name, null when there is none: one look
    // under the lock, where a walk by index takes it for every property.
    IProperty* Find(const char* name) const;

private:
    static constexpr std::size_t kFirstRoom = 8;
    // The index of the first property of that name, or -1.
    std::int32_t Search(const char* name) const;

    tqc::shared_text m_name;  // the same few set names in every block and link
};

template <class T>
const T* CPropertyImpl::Held() const
{
    bool held = false;
    property_detail::VisitType(m_type, [&](auto tag) { held = std::is_same_v<typename decltype(tag)::type, T>; });
    return held ? std::launder(reinterpret_cast<const T*>(m_value)) : nullptr;
}

// A code outside the table, or a type other than the code's, is refused as
// a failed cast of the value.
template <class T>
T CPropertyImpl::Get() const
{
    return RethrowStdExceptions([&]() -> T {
        if (const T* value = Held<T>())
            return *value;
        throw boost::bad_any_cast();
    });
}

// The held type is checked before the value is replaced.
template <class T>
void CPropertyImpl::Set(T value)
{
    T* held = Held<T>();
    if (!held)
        throw CStdExceptionImpl(boost::bad_any_cast());
    RethrowStdExceptions([&] { *held = std::move(value); });
}

}  // namespace Qev
