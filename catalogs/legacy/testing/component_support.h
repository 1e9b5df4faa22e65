#pragma once
// What every test component library shares: a reference-counted object base
// answering QueryInterface for IUnknown and its own interfaces, and the class
// factory that DllGetClassObject hands out for the library's one class.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "catalogs/legacy/com/com_types.h"
#include "catalogs/legacy/com/legacy_interfaces.h"

namespace Qev::legacy::testing {

// A getter's answer: the value through its out-pointer, E_POINTER without one.
template <class T>
HRESULT Answer(T* out, T value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// The three words after an init data block's length; false when it is
// shorter.
inline bool ReadThreeInitWords(const void* initData, std::uint32_t (&words)[3])
{
    std::uint32_t length = 0;
    std::memcpy(&length, initData, 4);
    if (length < sizeof words)
        return false;
    std::memcpy(words, static_cast<const std::uint8_t*>(initData) + 4, sizeof words);
    return true;
}

// T derives from the interface I; the object deletes itself with its last reference.
template <class T, class I>
class ComponentObject : public I {
public:
    HRESULT QueryInterface(const com::IID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (com::SameGuid(iid, com::IID_IUnknown) || static_cast<T*>(this)->Answers(iid)) {
            *object = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++m_references; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_references;
        if (left == 0)
            delete static_cast<T*>(this);
        return left;
    }

protected:
    ~ComponentObject() = default;

private:
    std::atomic<std::uint32_t> m_references{0};
};

// A datatype component of the class kClsid whose value is T::value (a type
// with ==, {} its reset value) and whose default init data is T::kInitData
// of T::kInitDataSize bytes (none when T has no kInitData). T gives Serialize,
// Unserialize and GetSerializedSize, and Init when it has init data.
template <class T, const com::CLSID& kClsid>
class DatatypeComponent : public ComponentObject<T, com::ILegacyCOMDatatype> {
public:
    bool Answers(const com::IID& iid) const { return com::SameGuid(iid, com::IID_ILegacyCOMDatatype); }

    // A component without init data starts from its reset value.
    HRESULT Init(const void*) override { return Reset(); }
    HRESULT Deinit() override { return Reset(); }
    HRESULT Reset() override
    {
        Self().value = {};
        return S_OK;
    }
    HRESULT CopyFrom(com::ILegacyCOMDatatype* source) override
    {
        T* other = SameClass(source);
        if (!other)
            return E_INVALIDARG;
        Self().value = other->value;
        return S_OK;
    }
    HRESULT GetClassID(com::CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = kClsid;
        return S_OK;
    }
    HRESULT IsEqual(com::ILegacyCOMDatatype* other) override
    {
        T* same = SameClass(other);
        return same && same->value == Self().value ? S_OK : S_FALSE;
    }
    HRESULT GetDefaultInitData(const void** initData) override
    {
        if (!initData)
            return E_POINTER;
        if constexpr (requires { T::kInitData; })
            *initData = T::kInitData;
        else
            *initData = nullptr;
        return S_OK;
    }
    HRESULT GetInitDataSize(std::int32_t* size) override
    {
        if (!size)
            return E_POINTER;
        if constexpr (requires { T::kInitDataSize; })
            *size = T::kInitDataSize;
        else
            *size = 0;
        return S_OK;
    }

protected:
    ~DatatypeComponent() = default;

    // QueryInterface for a component with one more interface I, its member part.
    template <class I, class P>
    HRESULT QueryWithPart(const com::IID& iid, void** object, const com::IID& partIID, P& part)
    {
        if (object && com::SameGuid(iid, partIID)) {
            *object = static_cast<I*>(&part);
            this->AddRef();
            return S_OK;
        }
        return DatatypeComponent::QueryInterface(iid, object);
    }

private:
    T& Self() { return *static_cast<T*>(this); }
    // The other value when it is of this class.
    static T* SameClass(com::ILegacyCOMDatatype* other)
    {
        com::CLSID clsid{};
        if (!other || com::Failed(other->GetClassID(&clsid)) || !com::SameGuid(clsid, kClsid))
            return nullptr;
        return static_cast<T*>(other);
    }
};

// One more interface of the component Owner (a member of it): IUnknown's
// calls go to the owner, whose QueryInterface hands this part out.
template <class I, class Owner>
class ComponentPart : public I {
public:
    explicit ComponentPart(Owner& owner) : m_owner(owner) {}

    HRESULT QueryInterface(const com::IID& iid, void** object) override { return m_owner.QueryInterface(iid, object); }
    std::uint32_t AddRef() override { return m_owner.AddRef(); }
    std::uint32_t Release() override { return m_owner.Release(); }

protected:
    ~ComponentPart() = default;
    Owner& m_owner;
};

template <class T>
class ComponentFactory final : public com::IClassFactory {
public:
    HRESULT QueryInterface(const com::IID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!com::SameGuid(iid, com::IID_IUnknown) && !com::SameGuid(iid, com::IID_IClassFactory))
            return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    // The factory is static: it is never freed.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    HRESULT CreateInstance(com::IUnknown* outer, const com::IID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return com::CLASS_E_NOAGGREGATION;
        T* made = new T();
        made->AddRef();
        const HRESULT hr = made->QueryInterface(iid, object);
        made->Release();
        return hr;
    }
    HRESULT LockServer(std::int32_t) override { return S_OK; }
};

// The body of a library's DllGetClassObject for its one class.
template <class T>
HRESULT GetClassObject(const com::CLSID& served, const com::CLSID& clsid, const com::IID& iid, void** object)
{
    static ComponentFactory<T> factory;
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!com::SameGuid(clsid, served))
        return com::CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, object);
}

}  // namespace Qev::legacy::testing
