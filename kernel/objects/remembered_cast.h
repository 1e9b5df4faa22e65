#pragma once
// A dynamic cast that remembers its answer per dynamic type.
//
// The kernel's objects are cast between the interfaces they implement at
// every turn of loading and linking a patch. Across shared libraries the
// runtime's cast compares type names character by character at every base
// class it passes, which makes a cast cost as much as the work it serves.
// Where the cast goes from a pointer to an object to one of its interfaces
// depends only on the object's dynamic type and on which base subobject the
// pointer designates: that offset is remembered in slots of the cast, and the
// next object of the same type is cast by an addition.
//
// Only types whose type information lies in the module of the cast itself are
// remembered: a type of another module could be unloaded and its address
// taken by another type. Casts of other types go through the runtime, as
// before, each time.
#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace Qev {

namespace detail {

// One remembered answer, read without a lock (a sequence count tells a slot
// being written).
struct RememberedCastSlot {
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<const std::type_info*> type{nullptr};
    std::atomic<std::ptrdiff_t> from{0};  // the source subobject, from the start of the object
    std::atomic<std::ptrdiff_t> to{0};    // the result, from the start of the object
};
inline constexpr std::ptrdiff_t kCastFails = PTRDIFF_MIN;     // the cast gives null
inline constexpr std::ptrdiff_t kNotRemembered = PTRDIFF_MAX;  // the type is another module's
// Slots per cast; a type takes the slot of its hash or the next one.
inline constexpr std::size_t kRememberedCastSlots = 32;

inline std::size_t SlotOf(const std::type_info* type, std::ptrdiff_t offset)
{
    const auto key = reinterpret_cast<std::uintptr_t>(type) ^ static_cast<std::uintptr_t>(offset);
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 58) % kRememberedCastSlots;
}

// True when the type information lies in the module of the address. (The
// loader's object search, not dladdr, which also looks for the nearest symbol
// through the module's whole symbol table, at each new slot of each cast.)
inline bool SameModule(const void* type, const void* here)
{
    dl_find_object typeObject{};
    dl_find_object hereObject{};
    return ::_dl_find_object(const_cast<void*>(type), &typeObject) == 0 &&
           ::_dl_find_object(const_cast<void*>(here), &hereObject) == 0 &&
           typeObject.dlfo_link_map == hereObject.dlfo_link_map;
}

}  // namespace detail

template <class To, class From>
To* remembered_cast(From* from)
{
    static_assert(std::is_polymorphic_v<From> && std::is_pointer_v<To*>);
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    if (!from)
        return nullptr;
    static detail::RememberedCastSlot table[detail::kRememberedCastSlots];

    Byte* top = static_cast<Byte*>(dynamic_cast<std::conditional_t<std::is_const_v<From>, const void*, void*>>(from));
    const std::type_info* type = &typeid(*from);
    const std::ptrdiff_t offset = reinterpret_cast<Byte*>(from) - top;
    const std::size_t first = detail::SlotOf(type, offset);
    for (std::size_t probe = 0; probe < 2; ++probe) {
        detail::RememberedCastSlot& slot = table[(first + probe) % detail::kRememberedCastSlots];
        const std::uint32_t sequence = slot.sequence.load(std::memory_order_acquire);
        if ((sequence & 1) != 0 || slot.type.load(std::memory_order_relaxed) != type ||
            slot.from.load(std::memory_order_relaxed) != offset)
            continue;
        const std::ptrdiff_t to = slot.to.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.sequence.load(std::memory_order_relaxed) != sequence)
            continue;
        if (to == detail::kNotRemembered)
            return dynamic_cast<To*>(from);
        return to == detail::kCastFails ? nullptr : reinterpret_cast<To*>(top + to);
    }
    To* result = dynamic_cast<To*>(from);
    std::ptrdiff_t to = detail::kNotRemembered;
    if (detail::SameModule(type, &table))
        to = result ? reinterpret_cast<const char*>(result) - static_cast<const char*>(top) : detail::kCastFails;
    // The free slot of the two, else the first.
    detail::RememberedCastSlot* slot = &table[first];
    if (slot->type.load(std::memory_order_relaxed) != nullptr)
        if (detail::RememberedCastSlot& second = table[(first + 1) % detail::kRememberedCastSlots];
            second.type.load(std::memory_order_relaxed) == nullptr)
            slot = &second;
    std::uint32_t sequence = slot->sequence.load(std::memory_order_relaxed);
    if ((sequence & 1) == 0 &&
        slot->sequence.compare_exchange_strong(sequence, sequence + 1, std::memory_order_relaxed)) {
        std::atomic_thread_fence(std::memory_order_release);
        slot->type.store(type, std::memory_order_relaxed);
        slot->from.store(offset, std::memory_order_relaxed);
        slot->to.store(to, std::memory_order_relaxed);
        slot->sequence.store(sequence + 2, std::memory_order_release);
    }
    return result;
}

// The same answer remembered for the objects of one loop only, whatever
// module their types come from: while the loop holds them, no type of theirs
// can be unloaded. A loop over many objects of one class (the items of a
// set) casts the first through the runtime and the others by an addition.
template <class To, class From>
class cast_memo {
public:
    To* operator()(From* from)
    {
        using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
        if (!from)
            return nullptr;
        Byte* top =
            static_cast<Byte*>(dynamic_cast<std::conditional_t<std::is_const_v<From>, const void*, void*>>(from));
        const std::type_info* type = &typeid(*from);
        const std::ptrdiff_t offset = reinterpret_cast<Byte*>(from) - top;
        if (type == m_type && offset == m_from)
            return m_to == detail::kCastFails ? nullptr : reinterpret_cast<To*>(top + m_to);
        To* result = dynamic_cast<To*>(from);
        m_type = type;
        m_from = offset;
        m_to = result ? reinterpret_cast<const char*>(result) - static_cast<const char*>(top) : detail::kCastFails;
        return result;
    }

private:
    const std::type_info* m_type = nullptr;
    std::ptrdiff_t m_from = 0;
    std::ptrdiff_t m_to = 0;
};

}  // namespace Qev
