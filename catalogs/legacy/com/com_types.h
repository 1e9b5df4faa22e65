#pragma once
// The component object layer the legacy catalog talks to the previous
// generation's components through: GUIDs in their braced upper-case text,
// HRESULT results, reference-counted interfaces asked for by interface id, and
// class factories. Interfaces are C++ classes whose virtual functions stand in
// their vtable slots in declaration order (slot 0 QueryInterface, 1 AddRef, 2
// Release), which is the layout a component library implements.
//
// Apartments do not exist here: initialising and uninitialising the layer on a
// thread does nothing but answer S_OK.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/base/win32.h"
#include "common/text/guid.h"

namespace Qev::legacy::com {

using CLSID = GUID;
using IID = GUID;

inline constexpr GUID kNullGuid{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

inline bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsNullGuid(const GUID& guid) { return SameGuid(guid, kNullGuid); }

// The braced upper-case text of a GUID, and the GUID of such a text (false
// for any other text, the GUID then unchanged).
inline std::string GuidText(const GUID& guid) { return static_cast<const char*>(tqc::GuidToString(guid)); }
inline bool GuidFromText(const std::string& text, GUID& guid) { return tqc::StringToGuid(text.c_str(), guid); }

// Results of the layer beyond the common library's.
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);

inline constexpr bool Failed(HRESULT hr) { return hr < 0; }
inline constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    virtual HRESULT LockServer(std::int32_t lock) = 0;

protected:
    ~IClassFactory() = default;
};

// What a component library exports, with C linkage, for the layer to find.
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";

// The execution context of in-process creation, the only one the layer serves.
inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr std::uint32_t COINIT_MULTITHREADED = 0x0;

inline HRESULT CoInitialize(void*) { return S_OK; }
inline HRESULT CoInitializeEx(void*, std::uint32_t) { return S_OK; }
inline void CoUninitialize() {}

// Releases the interface it holds (one reference) when it goes.
// A callback a component asks its host to run on the GUI thread, with its
// user value.
using LegacyGUICallback = void (*)(std::int32_t user);

template <class I>
class com_ptr {
public:
    com_ptr() = default;
    explicit com_ptr(I* held) : m_held(held) {}
    com_ptr(const com_ptr&) = delete;
    com_ptr& operator=(const com_ptr&) = delete;
    com_ptr(com_ptr&& other) noexcept : m_held(other.m_held) { other.m_held = nullptr; }
    com_ptr& operator=(com_ptr&&) = delete;
    ~com_ptr() { reset(); }

    void reset()
    {
        if (m_held)
            m_held->Release();
        m_held = nullptr;
    }
    // Lets go of the interface without releasing it.
    void abandon() { m_held = nullptr; }
    I* get() const { return m_held; }
    I* operator->() const { return m_held; }
    explicit operator bool() const { return m_held != nullptr; }
    // The place a creation call writes the new interface to.
    void** out()
    {
        reset();
        return reinterpret_cast<void**>(&m_held);
    }

private:
    I* m_held = nullptr;
};

}  // namespace Qev::legacy::com
