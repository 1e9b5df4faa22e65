#pragma once
// Named, typed values and named sets of them.
#include <cstdint>

#include "qev/ICollection.h"
#include "qev/types.h"

namespace Qev {

// Type codes of a property; 6 is not assigned.
enum PropertyType : std::int32_t {
    PROPERTY_TYPE_INT = 0,
    PROPERTY_TYPE_BOOL = 1,
    PROPERTY_TYPE_DOUBLE = 2,
    PROPERTY_TYPE_FLOAT = 3,
    PROPERTY_TYPE_STRING = 4,
    PROPERTY_TYPE_CHAR = 5,
    PROPERTY_TYPE_SHORT = 7,
    PROPERTY_TYPE_INT64 = 8,
    PROPERTY_TYPE_TIME = 9,
};

class QEV_EXPORT IProperty : public tqc::I_ReferenceCountedClass {
public:
    virtual std::int32_t GetType() const = 0;
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;
    // Length of the text form plus one; copies with strncpy semantics when
    // buffer is not null.
    virtual std::int32_t GetValueAsText(char* buffer, std::int32_t length) const = 0;
    virtual void SetValue(const IProperty* other) = 0;
    virtual void SetValueFromText(const char* text) = 0;
    virtual std::int32_t GetInt() const = 0;
    virtual void SetInt(std::int32_t value) = 0;
    virtual bool GetBool() const = 0;
    virtual void SetBool(bool value) = 0;
    virtual double GetDouble() const = 0;
    virtual void SetDouble(double value) = 0;
    virtual float GetFloat() const = 0;
    virtual void SetFloat(float value) = 0;
    virtual std::int32_t GetString(char* buffer, std::int32_t length) const = 0;
    virtual void SetString(const char* text) = 0;
    virtual char GetChar() const = 0;
    virtual void SetChar(char value) = 0;
    virtual std::int16_t GetShort() const = 0;
    virtual void SetShort(std::int16_t value) = 0;
    virtual std::int64_t GetInt64() const = 0;
    virtual void SetInt64(std::int64_t value) = 0;
    virtual TIME GetTime() const = 0;
    virtual void SetTime(TIME value) = 0;

protected:
    ~IProperty() = default;
};

class QEV_EXPORT IPropertyCollection : public ICollection<IProperty> {
public:
    using ICollection<IProperty>::Contains;
    virtual const char* GetName() const = 0;
    virtual bool Contains(const char* name) = 0;
    // The first property of that name, lent.
    virtual IProperty* GetProperty(const char* name) = 0;
    virtual std::int32_t IndexOf(const char* name) = 0;

protected:
    ~IPropertyCollection() = default;
};

}  // namespace Qev
