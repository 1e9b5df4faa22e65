#pragma once
// Properties (one named, typed value) and named, ordered sets of them.
#include <cstdint>
#include <string>

#include <boost/any.hpp>

#include "kernel/objects/collection_impl.h"
#include "qev/IProperty.h"

namespace Qev {

// The type is fixed by the code given at construction. Text forms: decimal
// integers, bool "1"/"0", doubles with 17 and floats with 9 significant digits
// and a decimal point whatever the locale, "inf"/"-inf"/"nan"/"-nan"; a text
// that is not wholly one value of the type is refused ("bad lexical cast").
// Codes 8 (int64) and 9 (time) hold the same type. A code outside the table
// holds no value.
class CPropertyImpl : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IProperty>>> {
public:
    explicit CPropertyImpl(std::int32_t type);
    CPropertyImpl(std::int32_t type, const char* name, const char* text);

    std::int32_t GetType() const override { return m_type; }
    const char* GetName() const override { return m_name.c_str(); }
    void SetName(const char* name) override { m_name = name ? name : ""; }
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
    void SetString(const char* text) override { Set(std::string(text ? text : "")); }
    char GetChar() const override { return Get<char>(); }
    void SetChar(char value) override { Set(value); }
    std::int16_t GetShort() const override { return Get<std::int16_t>(); }
    void SetShort(std::int16_t value) override { Set(value); }
    std::int64_t GetInt64() const override { return Get<std::int64_t>(); }
    void SetInt64(std::int64_t value) override { Set(value); }
    TIME GetTime() const override { return Get<TIME>(); }
    void SetTime(TIME value) override { Set(value); }

private:
    template <class T>
    T Get() const;
    template <class T>
    void Set(T value);

    std::int32_t m_type;
    std::string m_name;
    boost::any m_value;
};

class CPropertyCollectionImpl : public CCollectionImpl<IPropertyCollection> {
public:
    explicit CPropertyCollectionImpl(const char* name) : m_name(name ? name : "") {}

    using CCollectionImpl<IPropertyCollection>::Contains;
    const char* GetName() const override { return m_name.c_str(); }
    bool Contains(const char* name) override;
    IProperty* GetProperty(const char* name) override;
    std::int32_t IndexOf(const char* name) override;

private:
    // The index of the first property of that name, or -1.
    std::int32_t Search(const char* name) const;

    std::string m_name;
};

template <class T>
T CPropertyImpl::Get() const
{
    return RethrowStdExceptions([&] { return boost::any_cast<T>(m_value); });
}

// The held type is checked before the value is replaced.
template <class T>
void CPropertyImpl::Set(T value)
{
    if (m_value.type() != typeid(T))
        throw CStdExceptionImpl(boost::bad_any_cast());
    RethrowStdExceptions([&] { m_value = std::move(value); });
}

}  // namespace Qev
