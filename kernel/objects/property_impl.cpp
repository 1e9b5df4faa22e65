#include "kernel/objects/property_impl.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

// The text forms of the numbers come from the character conversions, which no
// locale takes part in: a program that sets a locale with a decimal comma
// writes and reads the same texts. (The C-locale conversions of the common
// library would leave a locale object behind each module that unloads.)
template <class T>
std::string NumberText(T value)
{
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "1" : "0";
    } else {
        char buffer[40];
        std::to_chars_result result{};
        if constexpr (std::is_floating_point_v<T>)  // enough digits to read back the same value
            result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                   std::numeric_limits<T>::max_digits10);
        else
            result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }
}

// The whole text as one number of the type, else bad_lexical_cast: an optional
// sign and decimal digits for integers (bool takes 0 and 1); a decimal number,
// "inf", "infinity" or "nan" for floating-point types. Leading white space, a
// number beyond the type's range and trailing characters are refused.
template <class T>
T ReadNumber(const char* text)
{
    // A bool is one digit, signed or not: "1", "0", "+1", "+0" and "-0"
    // ("01" or "-00" are no bools, where an int's reading would take them).
    if constexpr (std::is_same_v<T, bool>) {
        const std::string_view digits = *text == '+' || *text == '-' ? text + 1 : text;
        if (digits == "0")
            return false;
        if (digits == "1" && *text != '-')
            return true;
        throw boost::bad_lexical_cast();
    }
    using Number = std::conditional_t<std::is_same_v<T, bool>, int, T>;
    // from_chars takes a '-' but no '+'; "+-1" stays refused.
    const char* digits = *text == '+' && text[1] != '-' ? text + 1 : text;
    const char* end = text + std::strlen(text);
    Number value = 0;
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<T>)
        result = std::from_chars(digits, end, value, std::chars_format::general);
    else
        result = std::from_chars(digits, end, value);
    if (result.ec != std::errc() || result.ptr != end)
        throw boost::bad_lexical_cast();
    if constexpr (std::is_same_v<T, bool>) {
        if (value != 0 && value != 1)
            throw boost::bad_lexical_cast();
        return value == 1;
    } else {
        return value;
    }
}

// strncpy semantics for `length` characters; returns the text length plus one.
std::int32_t CopyText(const char* text, std::size_t size, char* buffer, std::int32_t length)
{
    if (buffer && length > 0)
        std::strncpy(buffer, text, static_cast<std::size_t>(length));
    return static_cast<std::int32_t>(size) + 1;
}

std::int32_t CopyText(const std::string& text, char* buffer, std::int32_t length)
{
    return CopyText(text.c_str(), text.size(), buffer, length);
}

}  // namespace

namespace property_detail {

char* compact_text::HeapText() const noexcept
{
    if (!OnHeap())
        return nullptr;
    char* text = nullptr;
    std::memcpy(&text, m_bytes, sizeof text);
    return text;
}

std::size_t compact_text::size() const noexcept
{
    if (!OnHeap())
        return std::strlen(m_bytes);
    std::uint32_t size = 0;
    std::memcpy(&size, m_bytes + sizeof(char*), sizeof size);
    return size;
}

compact_text& compact_text::operator=(const char* text)
{
    const std::size_t size = std::strlen(text);
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("property text too long");
    char bytes[kBytes] = {};
    if (size < kBytes) {
        std::memcpy(bytes, text, size);
    } else {
        char* copy = new char[size + 1];
        std::memcpy(copy, text, size + 1);
        const auto length = static_cast<std::uint32_t>(size);
        std::memcpy(bytes, &copy, sizeof copy);
        std::memcpy(bytes + sizeof copy, &length, sizeof length);
        bytes[kBytes - 1] = kOnHeap;
    }
    delete[] HeapText();
    std::memcpy(m_bytes, bytes, kBytes);
    return *this;
}

bool pending_texts::Fits(const char* text) noexcept
{
    return text && std::strlen(text) < kSetMark;
}

std::size_t pending_texts::RecordBytes(std::size_t textLength) noexcept
{
    // The name, the mark, the text and its end.
    return sizeof(held_name) + 1 + textLength + 1;
}

pending_texts::held_name pending_texts::NameAt(std::size_t offset) const noexcept
{
    held_name name = nullptr;
    std::memcpy(&name, Bytes() + offset, sizeof name);
    return name;
}

pending_texts::Record pending_texts::At(std::size_t offset) const noexcept
{
    const auto mark = static_cast<unsigned char>(Bytes()[offset + sizeof(held_name)]);
    return {tqc::shared_text::c_str(NameAt(offset)), mark == kSetMark, Bytes() + offset + sizeof(held_name) + 1};
}

std::size_t pending_texts::Next(std::size_t offset) const noexcept
{
    const auto mark = static_cast<unsigned char>(Bytes()[offset + sizeof(held_name)]);
    return offset + RecordBytes(mark == kSetMark ? 0 : mark);
}

void pending_texts::Reserve(std::size_t bytes)
{
    void* const old = Storage();
    const std::size_t used = old ? Head().used : kHeader;
    const std::size_t capacity = old ? Head().capacity : 0;
    if (used + bytes <= capacity)
        return;
    // Exactly what the records need: the texts stay packed while the object
    // lives, and a patch file gives an object's few properties one after the
    // other, so the copies of a growth by one record are short. The slots
    // left behind are of the sizes that the next object's growth takes again.
    const std::size_t room = (used + bytes + 7) / 8 * 8;
    if (room > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many pending properties");
    char* storage = static_cast<char*>(detail::PoolAllocate(room));
    // The records are plain bytes (the names' references go with them).
    if (old)
        std::memcpy(storage + kHeader, Bytes() + kHeader, used - kHeader);
    ::new (storage) header{static_cast<std::uint32_t>(used), static_cast<std::uint32_t>(room),
                           old ? Head().lastSet : 0};
    if (old)
        detail::PoolFree(old, capacity);
    m_storage.store(storage, std::memory_order_release);
}

void pending_texts::Put(const tqc::shared_text& name, unsigned char mark, const char* text, std::size_t length) noexcept
{
    char* record = Bytes() + Head().used;
    held_name held = tqc::shared_text(name).release();
    std::memcpy(record, &held, sizeof held);
    record[sizeof held] = static_cast<char>(mark);
    std::memcpy(record + sizeof held + 1, text, length);
    record[sizeof held + 1 + length] = '\0';
    if (mark == kSetMark)
        Head().lastSet = Head().used;
    Head().used += static_cast<std::uint32_t>(RecordBytes(length));
}

void pending_texts::Append(const char* setName, const char* name, const char* text)
{
    const std::size_t length = std::strlen(text);
    const tqc::shared_text set(setName);
    const bool sameSet = Storage() && Head().lastSet != 0 && NameAt(Head().lastSet) == set.held();
    const tqc::shared_text property(name);
    Reserve((sameSet ? 0 : RecordBytes(0)) + RecordBytes(length));
    if (!sameSet)
        Put(set, kSetMark, "", 0);
    Put(property, static_cast<unsigned char>(length), text, length);
}

bool pending_texts::Contains(const char* setName, const char* name) const noexcept
{
    bool found = false;
    ForEach([&](const char* set, const char* property, const char*) {
        found = found || (detail::SameID(set, setName) && detail::SameID(property, name));
    });
    return found;
}

void pending_texts::Free() noexcept
{
    void* storage = Storage();
    if (!storage)
        return;
    for (std::size_t offset = kHeader; offset < Head().used; offset = Next(offset))
        tqc::shared_text::adopt(const_cast<tqc::shared_text::entry*>(NameAt(offset)));
    const std::size_t capacity = Head().capacity;
    m_storage.store(nullptr, std::memory_order_release);
    detail::PoolFree(storage, capacity);
}

detail::compact_spin_mutex& PendingTextsLock(const void* owner) noexcept
{
    static constinit detail::compact_spin_mutex locks[16];
    return locks[(reinterpret_cast<std::uintptr_t>(owner) >> 6) % 16];
}

}  // namespace property_detail

using property_detail::compact_text;

CPropertyImpl::CPropertyImpl(std::int32_t type) : CPropertyImpl(type, nullptr, nullptr) {}

CPropertyImpl::CPropertyImpl(std::int32_t type, const char* name, const char* text) : m_type(type), m_name(name)
{
    property_detail::VisitType(m_type, [&](auto tag) { ::new (static_cast<void*>(m_value)) typename decltype(tag)::type(); });
    try {
        SetValueFromText(text);
    } catch (...) {
        if (compact_text* held = Held<compact_text>())
            held->~compact_text();
        throw;
    }
}

CPropertyImpl::~CPropertyImpl()
{
    if (compact_text* text = Held<compact_text>())
        text->~compact_text();
}

std::int32_t CPropertyImpl::GetValueAsText(char* buffer, std::int32_t length) const
{
    return RethrowStdExceptions([&] {
        std::string text;
        property_detail::VisitType(m_type, [&](auto tag) {
            using T = typename decltype(tag)::type;
            const T& value = *Held<T>();
            if constexpr (std::is_same_v<T, compact_text>)
                text.assign(value.c_str(), value.size());
            else if constexpr (std::is_same_v<T, char>)
                text = std::string(1, value);
            else
                text = NumberText(value);
        });
        return CopyText(text, buffer, length);
    });
}

std::int32_t CPropertyImpl::GetString(char* buffer, std::int32_t length) const
{
    return RethrowStdExceptions([&] {
        const compact_text* text = Held<compact_text>();
        if (!text)
            throw boost::bad_any_cast();
        return CopyText(text->c_str(), text->size(), buffer, length);
    });
}

void CPropertyImpl::SetString(const char* text)
{
    compact_text* held = Held<compact_text>();
    if (!held)
        throw CStdExceptionImpl(boost::bad_any_cast());
    RethrowStdExceptions([&] { *held = text ? text : ""; });
}

void CPropertyImpl::SetValueFromText(const char* text)
{
    const char* source = text ? text : "";
    RethrowStdExceptions([&] {
        property_detail::VisitType(m_type, [&](auto tag) {
            using T = typename decltype(tag)::type;
            T& value = *Held<T>();
            if constexpr (std::is_same_v<T, compact_text>)
                value = source;
            else if constexpr (std::is_same_v<T, char>)
                value = source[0];
            else if (*source == '\0')
                value = T{};
            else
                value = ReadNumber<T>(source);
        });
    });
}

void CPropertyImpl::SetValue(const IProperty* other)
{
    if (!other)
        return;
    const std::int32_t size = other->GetValueAsText(nullptr, 0);
    std::vector<char> text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    other->GetValueAsText(text.data(), size);
    text.back() = '\0';
    SetValueFromText(text.data());
}

// ---- CPropertyCollectionImpl --------------------------------------------------
std::int32_t CPropertyCollectionImpl::Add(IProperty* property)
{
    return Locked([&] {
        if (Count() == 0)
            ReserveItems(kFirstRoom);
        return CCollectionImpl::Add(property);
    });
}

bool CPropertyCollectionImpl::Contains(const char* name)
{
    return Locked([&] { return Search(name) >= 0; });
}

IProperty* CPropertyCollectionImpl::GetProperty(const char* name)
{
    return Locked([&] { return ItemAt(IndexOf(name)); });
}

IProperty* CPropertyCollectionImpl::Find(const char* name) const
{
    return Locked([&]() -> IProperty* {
        const std::int32_t index = Search(name);
        return index >= 0 ? ItemAt(index) : nullptr;
    });
}

std::int32_t CPropertyCollectionImpl::IndexOf(const char* name)
{
    return Locked([&] {
        const std::int32_t index = Search(name);
        if (index < 0)
            throw CCollectionExceptionImpl(name ? name : "");
        return index;
    });
}

std::int32_t CPropertyCollectionImpl::Search(const char* name) const
{
    for (std::int32_t i = 0; i < Count(); ++i) {
        const IProperty* property = ItemAt(i);
        if (property && detail::SameID(property->GetName(), name))
            return i;
    }
    return -1;
}

template class CCollectionImpl<IPropertyCollection>;

}  // namespace Qev
