#include "kernel/objects/property_impl.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include <boost/lexical_cast.hpp>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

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
        f(type_tag<std::string>{});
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

// strncpy semantics for `length` characters; returns the text length plus one.
std::int32_t CopyText(const std::string& text, char* buffer, std::int32_t length)
{
    if (buffer && length > 0)
        std::strncpy(buffer, text.c_str(), static_cast<std::size_t>(length));
    return static_cast<std::int32_t>(text.size()) + 1;
}

}  // namespace

CPropertyImpl::CPropertyImpl(std::int32_t type) : CPropertyImpl(type, nullptr, nullptr) {}

CPropertyImpl::CPropertyImpl(std::int32_t type, const char* name, const char* text)
    : m_type(type), m_name(name ? name : "")
{
    SetValueFromText(text);
}

std::int32_t CPropertyImpl::GetValueAsText(char* buffer, std::int32_t length) const
{
    return RethrowStdExceptions([&] {
        std::string text;
        VisitType(m_type, [&](auto tag) {
            using T = typename decltype(tag)::type;
            text = boost::lexical_cast<std::string>(boost::any_cast<const T&>(m_value));
        });
        return CopyText(text, buffer, length);
    });
}

std::int32_t CPropertyImpl::GetString(char* buffer, std::int32_t length) const
{
    return RethrowStdExceptions([&] { return CopyText(boost::any_cast<const std::string&>(m_value), buffer, length); });
}

void CPropertyImpl::SetValueFromText(const char* text)
{
    const char* source = text ? text : "";
    RethrowStdExceptions([&] {
        VisitType(m_type, [&](auto tag) {
            using T = typename decltype(tag)::type;
            if constexpr (std::is_same_v<T, std::string>)
                m_value = std::string(source);
            else if constexpr (std::is_same_v<T, char>)
                m_value = source[0];
            else if (*source == '\0')
                m_value = T{};
            else
                m_value = boost::lexical_cast<T>(source);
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
bool CPropertyCollectionImpl::Contains(const char* name)
{
    return Locked([&] { return Search(name) >= 0; });
}

IProperty* CPropertyCollectionImpl::GetProperty(const char* name)
{
    return Locked([&] { return ItemAt(IndexOf(name)); });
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

}  // namespace Qev
