#pragma once
// Named property sets of an object. A typed setter makes the set and the
// property when they are missing; the getters expect both to exist. The sets
// guard their own contents; the vector of sets is not guarded. Most objects
// (pins above all) never have a set: the vector is made with the first.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kernel/objects/exception_impl.h"
#include "kernel/objects/property_impl.h"
#include "qev/IPropertyContainer.h"

namespace Qev {

template <class I>
class CPropertyContainerImpl : public I {
public:
    CPropertyContainerImpl() = default;
    CPropertyContainerImpl(const CPropertyContainerImpl&) = delete;
    CPropertyContainerImpl& operator=(const CPropertyContainerImpl&) = delete;
    virtual ~CPropertyContainerImpl() { ReleasePropertySets(); }

    void AddPropertySet(const char* setName) override
    {
        if (HasPropertySet(setName))
            return;
        try {
            if (!m_sets)
                m_sets = std::make_unique<Sets>();
            m_sets->reserve(m_sets->size() + 1);
            CPropertyCollectionImpl* set = new CPropertyCollectionImpl(setName);
            set->AddRef();
            m_sets->push_back(set);
        } catch (const std::bad_alloc&) {
            throw CLogicExceptionImpl("Out of memory.\n");
        }
    }

    std::int32_t GetPropertySetCount() const override { return static_cast<std::int32_t>(SetsOrNone().size()); }

    IPropertyCollection* GetPropertySet(const char* setName) override
    {
        return GetPropertySetAt(IndexOfPropertySet(setName));
    }

    IPropertyCollection* GetPropertySetAt(std::int32_t index) override
    {
        if (index < 0 || index >= GetPropertySetCount())
            throw CLogicExceptionImpl("Property set index is out of range.\n");
        return (*m_sets)[static_cast<std::size_t>(index)];
    }

    bool HasPropertySet(const char* setName) const override { return Search(setName) >= 0; }

    bool HasProperty(const char* setName, const char* name) const override
    {
        const std::int32_t index = Search(setName);
        return index >= 0 && (*m_sets)[static_cast<std::size_t>(index)]->Contains(name);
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
        GetOrAddProperty(SetForWriting(setName), property->GetName(), property->GetType())->SetValue(property);
    }

    void SetPropertyValueFromText(const char* setName, const char* name, const char* text) override
    {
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
        IPropertyCollection* set = GetPropertySet(setName);
        set->RemoveAt(set->IndexOf(name));
    }

    void ClearPropertySet(const char* setName) override { GetPropertySet(setName)->Clear(); }

    // The index of the set of that name (null counts as the empty name).
    std::int32_t IndexOfPropertySet(const char* setName) const
    {
        const std::int32_t index = Search(setName);
        if (index < 0)
            throw CLogicExceptionImpl("Property set index is out of range.\n");
        return index;
    }

    // The property of that name in the set, whatever its type; made when missing.
    // A null name is the empty name.
    IProperty* GetOrAddProperty(CPropertyCollectionImpl* set, const char* name, std::int32_t type)
    {
        return RethrowStdExceptions([&]() -> IProperty* {
            if (IProperty* property = set->Find(name))
                return property;
            IProperty* property = new CPropertyImpl(type);
            property->SetName(name);
            set->Add(property);
            return property;
        });
    }

    void ReleasePropertySets()
    {
        const std::unique_ptr<Sets> sets = std::move(m_sets);
        if (sets)
            for (IPropertyCollection* set : *sets)
                set->Release();
    }

private:
    std::int32_t Search(const char* setName) const
    {
        const Sets& sets = SetsOrNone();
        for (std::size_t i = 0; i < sets.size(); ++i)
            if (detail::SameID(sets[i]->GetName(), setName))
                return static_cast<std::int32_t>(i);
        return -1;
    }

    IProperty* Find(const char* setName, const char* name) { return GetPropertySet(setName)->GetProperty(name); }

    CPropertyCollectionImpl* SetForWriting(const char* setName)
    {
        AddPropertySet(setName);
        return (*m_sets)[static_cast<std::size_t>(IndexOfPropertySet(setName))];
    }

    IProperty* Write(const char* setName, const char* name, std::int32_t type)
    {
        return GetOrAddProperty(SetForWriting(setName), name, type);
    }

    // Every set is made by AddPropertySet.
    using Sets = std::vector<CPropertyCollectionImpl*>;

    const Sets& SetsOrNone() const
    {
        static const Sets none;
        return m_sets ? *m_sets : none;
    }

    std::unique_ptr<Sets> m_sets;
};

}  // namespace Qev
