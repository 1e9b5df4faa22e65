#pragma once
// The host interfaces a legacy block component calls its block through,
// IQevraManager and IQevraManager1, as the vtables of our component layer,
// and the one implementation behind them, which relays each call to the
// block (CLegacyBlockHost). Components may call from any thread. Every method
// takes first a 32-bit value the block ignores; no exception leaves a method:
// its message is posted and the call gives E_FAIL where a failure is stated.
#include <atomic>
#include <cstdint>
#include <string>

#include "catalogs/legacy/com/com_types.h"

namespace Qev::legacy {

namespace com {

// {2553D7E2-3947-11D4-A28A-97AD26084D74}
inline constexpr IID IID_IQevraScheduler{0x2553D7E2, 0x3947, 0x11D4, {0xA2, 0x8A, 0x97, 0xAD, 0x26, 0x08, 0x4D, 0x74}};
// {2553D7E4-3947-11D4-A28A-97AD26084D74}
inline constexpr IID IID_IQevraManager{0x2553D7E4, 0x3947, 0x11D4, {0xA2, 0x8A, 0x97, 0xAD, 0x26, 0x08, 0x4D, 0x74}};
// {26902205-9C9F-44F8-AAE0-2A2E5C1B1510}
inline constexpr IID IID_IQevraManager1{0x26902205, 0x9C9F, 0x44F8, {0xAA, 0xE0, 0x2A, 0x2E, 0x5C, 0x1B, 0x15, 0x10}};

class IQevraManager : public IUnknown {
public:
    virtual HRESULT PostMessage(std::int32_t, const char* text, std::int32_t type) = 0;           // 3
    virtual HRESULT SetIcon(std::int32_t, std::int32_t index) = 0;                                // 4
    virtual HRESULT GetBlockLabel(std::int32_t, char* buffer, std::int32_t length) = 0;           // 5
    virtual HRESULT GetMainWindow(std::int32_t, void** window) = 0;                               // 6
    virtual HRESULT Redraw(std::int32_t) = 0;                                                     // 7
    virtual HRESULT RefreshParameter(std::int32_t, std::int32_t index) = 0;                       // 8
    virtual HRESULT PrivateDataChanged(std::int32_t) = 0;                                         // 9
    virtual HRESULT RefreshSignature(std::int32_t) = 0;                                           // 10
    virtual HRESULT SettingsModified(std::int32_t) = 0;                                           // 11
    virtual HRESULT EnableParameter(std::int32_t, std::int32_t index, std::int32_t enable) = 0;   // 12
    virtual HRESULT Reserved13(std::int32_t) = 0;                                                 // 13
    virtual HRESULT Reserved14(std::int32_t) = 0;                                                 // 14
    virtual HRESULT Reserved15(std::int32_t, std::int32_t) = 0;                                   // 15

protected:
    ~IQevraManager() = default;
};

class IQevraManager1 : public IUnknown {
public:
    virtual HRESULT SetActive(std::int32_t, std::int32_t value) = 0;                              // 3
    virtual HRESULT IsActive(std::int32_t, std::int32_t* active) = 0;                             // 4
    virtual HRESULT IsParameterEnabled(std::int32_t, std::int32_t index, std::int32_t* enabled) = 0;  // 5

protected:
    ~IQevraManager1() = default;
};

}  // namespace com

// What the block does for its component. Message levels are the kernel's
// (1 message, 2 warning, 3 error, 4 critical error, 0 debug).
class CLegacyBlockHost {
public:
    virtual void PostBlockMessage(std::int32_t level, const std::string& text) = 0;
    virtual std::string GetBlockLabel() = 0;
    virtual void* GetMainWindow() = 0;
    virtual std::int32_t GetIconCount() = 0;
    virtual void SetIconIndex(std::int32_t index) = 0;  // and redraws the block's bitmap
    virtual void RedrawOwnerDrawnArea() = 0;
    virtual std::int32_t GetParameterCount() = 0;
    // Reads one parameter again from the component; false when it failed.
    virtual bool RefreshParameter(std::int32_t index) = 0;
    virtual void RefreshSignature() = 0;
    virtual void ReadPrivateData() = 0;
    // Enables the custom dialog's Apply button when the dialog is open with one.
    virtual void EnableApplyButton() = 0;
    virtual bool IsParameterEnabled(std::int32_t index) = 0;
    // Changes the flag; the block tells the kernel when its signature is ready.
    virtual void SetParameterEnabled(std::int32_t index, bool enabled) = 0;
    virtual bool IsActive() = 0;
    // Changes the flag, with what follows when it changed.
    virtual void SetActive(bool active) = 0;

protected:
    ~CLegacyBlockHost() = default;
};

// The block's IQevraManager and IQevraManager1 sub-objects. Reference
// counting is the block's own count and never deletes: the block's lifetime
// is the kernel's.
class CLegacyManager {
public:
    explicit CLegacyManager(CLegacyBlockHost& host) : m_manager(*this), m_manager1(*this), m_host(host) {}
    CLegacyManager(const CLegacyManager&) = delete;
    CLegacyManager& operator=(const CLegacyManager&) = delete;

    com::IQevraManager* Manager() { return &m_manager; }
    // The block's IQevraScheduler, which IUnknown and its own IID then give.
    void SetScheduler(com::IUnknown* scheduler) { m_scheduler = scheduler; }
    // QueryInterface, AddRef and Release of every part of the block.
    HRESULT Query(const com::IID& iid, void** object) { return QueryInterface(iid, object); }
    std::uint32_t Reference() { return AddRef(); }
    std::uint32_t Unreference() { return Release(); }
    com::IQevraManager1* Manager1() { return &m_manager1; }
    std::uint32_t GetReferenceCount() const { return m_references; }

    // The label copied into the buffer of the length, always ending with a
    // zero (a label that would fill the buffer loses its last character).
    static void CopyLabel(const std::string& label, char* buffer, std::int32_t length);

private:
    HRESULT QueryInterface(const com::IID& iid, void** object);
    std::uint32_t AddRef() { return ++m_references; }
    std::uint32_t Release() { return --m_references; }

    // Runs f, posting the message of an exception it throws at the level and
    // giving the result on failure.
    template <class F>
    HRESULT Guarded(std::int32_t level, HRESULT onFailure, F&& f);

    class ManagerPart final : public com::IQevraManager {
    public:
        explicit ManagerPart(CLegacyManager& owner) : m_owner(owner) {}
        HRESULT QueryInterface(const com::IID& iid, void** object) override { return m_owner.QueryInterface(iid, object); }
        std::uint32_t AddRef() override { return m_owner.AddRef(); }
        std::uint32_t Release() override { return m_owner.Release(); }
        HRESULT PostMessage(std::int32_t, const char* text, std::int32_t type) override;
        HRESULT SetIcon(std::int32_t, std::int32_t index) override;
        HRESULT GetBlockLabel(std::int32_t, char* buffer, std::int32_t length) override;
        HRESULT GetMainWindow(std::int32_t, void** window) override;
        HRESULT Redraw(std::int32_t) override;
        HRESULT RefreshParameter(std::int32_t, std::int32_t index) override;
        HRESULT PrivateDataChanged(std::int32_t) override;
        HRESULT RefreshSignature(std::int32_t) override;
        HRESULT SettingsModified(std::int32_t) override;
        HRESULT EnableParameter(std::int32_t, std::int32_t index, std::int32_t enable) override;
        HRESULT Reserved13(std::int32_t) override { return E_NOTIMPL; }
        HRESULT Reserved14(std::int32_t) override { return E_NOTIMPL; }
        HRESULT Reserved15(std::int32_t, std::int32_t) override { return E_NOTIMPL; }

    private:
        CLegacyManager& m_owner;
    };

    class Manager1Part final : public com::IQevraManager1 {
    public:
        explicit Manager1Part(CLegacyManager& owner) : m_owner(owner) {}
        HRESULT QueryInterface(const com::IID& iid, void** object) override { return m_owner.QueryInterface(iid, object); }
        std::uint32_t AddRef() override { return m_owner.AddRef(); }
        std::uint32_t Release() override { return m_owner.Release(); }
        HRESULT SetActive(std::int32_t, std::int32_t value) override;
        HRESULT IsActive(std::int32_t, std::int32_t* active) override;
        HRESULT IsParameterEnabled(std::int32_t, std::int32_t index, std::int32_t* enabled) override;

    private:
        CLegacyManager& m_owner;
    };

    ManagerPart m_manager;
    Manager1Part m_manager1;
    CLegacyBlockHost& m_host;
    com::IUnknown* m_scheduler = nullptr;
    std::atomic<std::uint32_t> m_references{0};
};

}  // namespace Qev::legacy
