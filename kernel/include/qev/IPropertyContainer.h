#pragma once
// Named property sets carried by an object (a mix-in: the object that includes
// it supplies the lifetime operations).
#include <cstdint>

#include "qev/IProperty.h"

namespace Qev {

class QEV_EXPORT IPropertyContainer {
public:
    virtual void AddPropertySet(const char* setName) = 0;
    virtual std::int32_t GetPropertySetCount() const = 0;
    virtual IPropertyCollection* GetPropertySet(const char* setName) = 0;
    virtual IPropertyCollection* GetPropertySetAt(std::int32_t index) = 0;
    virtual bool HasPropertySet(const char* setName) const = 0;
    virtual bool HasProperty(const char* setName, const char* name) const = 0;
    virtual std::int32_t GetPropertyValueAsText(const char* setName, const char* name, char* buffer,
                                                std::int32_t length) = 0;
    virtual void SetProperty(const char* setName, const IProperty* property) = 0;
    virtual void SetPropertyValueFromText(const char* setName, const char* name, const char* text) = 0;
    virtual std::int32_t GetPropertyInt(const char* setName, const char* name) = 0;
    virtual void SetPropertyInt(const char* setName, const char* name, std::int32_t value) = 0;
    virtual bool GetPropertyBool(const char* setName, const char* name) = 0;
    virtual void SetPropertyBool(const char* setName, const char* name, bool value) = 0;
    virtual double GetPropertyDouble(const char* setName, const char* name) = 0;
    virtual void SetPropertyDouble(const char* setName, const char* name, double value) = 0;
    virtual float GetPropertyFloat(const char* setName, const char* name) = 0;
    virtual void SetPropertyFloat(const char* setName, const char* name, float value) = 0;
    virtual std::int32_t GetPropertyString(const char* setName, const char* name, char* buffer,
                                           std::int32_t length) = 0;
    virtual void SetPropertyString(const char* setName, const char* name, const char* value) = 0;
    virtual char GetPropertyChar(const char* setName, const char* name) = 0;
    virtual void SetPropertyChar(const char* setName, const char* name, char value) = 0;
    virtual std::int16_t GetPropertyShort(const char* setName, const char* name) = 0;
    virtual void SetPropertyShort(const char* setName, const char* name, std::int16_t value) = 0;
    virtual std::int64_t GetPropertyInt64(const char* setName, const char* name) = 0;
    virtual void SetPropertyInt64(const char* setName, const char* name, std::int64_t value) = 0;
    virtual TIME GetPropertyTime(const char* setName, const char* name) = 0;
    virtual void SetPropertyTime(const char* setName, const char* name, TIME value) = 0;
    virtual void RemoveProperty(const char* setName, const char* name) = 0;
    virtual void ClearPropertySet(const char* setName) = 0;

protected:
    ~IPropertyContainer() = default;
};

}  // namespace Qev
